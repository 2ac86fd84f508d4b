#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/codecs/dib.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/png.h"

// A Windows icon file: a directory of images, of which the one closest to the standard icon size of
// 32 x 32 is decoded.
//
// "Closest" is the smallest |width - 32| + |height - 32|, with the width and height of the
// directory entry (0 meaning 256). Ties go to the entry with more bits per pixel (taken from the
// entry's own header, since writers often leave the directory's field 0), then to the entry that
// comes first in the directory. Cursor files (type 2) share the layout and are read the same way.
//
// An entry whose data does not start inside the file (after the directory) is skipped; bitmap data
// running past the end of the file is cut at the end (the bitmap decoder then treats missing mask
// rows as opaque, and refuses missing colour rows). The chosen entry must decode, or the file
// fails: no other size is tried.
//
// Bitmap entries are decoded by DecodeDib in its icon mode (AND mask as Alpha::kKey, 32-bit alpha
// as Alpha::kStraight); entries that start with the PNG signature go to DecodePng.

namespace pixtrel::imaging {

namespace {

constexpr int kStandardSize = 32;
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kEntrySize = 16;

bool IsPng(Bytes entry) {
  return entry.size() >= kPngSignature.size() &&
         std::memcmp(entry.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

// Bits per pixel from the entry's own header, 0 when it cannot be read.
int EntryBitsPerPixel(Bytes entry) {
  if (IsPng(entry)) {
    // IHDR follows the signature: length, type, width, height, bit depth, colour type.
    if (entry.size() < 26) return 0;
    const int depth = entry[24];
    switch (entry[25]) {
      case 0:
      case 3:
        return depth;
      case 2:
        return depth * 3;
      case 4:
        return depth * 2;
      case 6:
        return depth * 4;
      default:
        return 0;
    }
  }
  if (entry.size() < 12) return 0;
  const ByteReader header(entry);
  if (header.U32(0) == 12) return header.U16(10);
  if (entry.size() < 16) return 0;
  return header.U16(14);
}

struct Candidate {
  Bytes data;
  int distance = 0;
  int bits = 0;
};

}  // namespace

RasterImage DecodeIco(Bytes data) {
  if (data.size() < kDirectoryHeader) throw ImageError("ICO file is too short for its header");
  const ByteReader file(data);
  const std::uint16_t reserved = file.U16(0);
  const std::uint16_t type = file.U16(2);
  const std::uint16_t count = file.U16(4);
  if (reserved != 0 || (type != 1 && type != 2)) {
    char start[32];
    std::snprintf(start, sizeof start, "0x%02X 0x%02X 0x%02X 0x%02X", data[0], data[1], data[2],
                  data[3]);
    throw ImageError(std::string("Not an ICO file: starts with ") + start);
  }
  if (count == 0) throw ImageError("ICO file has no images");
  const std::size_t directory_end = kDirectoryHeader + kEntrySize * count;
  if (directory_end > data.size()) {
    throw ImageError("ICO directory of " + std::to_string(count) + " entries is truncated");
  }

  bool found = false;
  Candidate best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryHeader + kEntrySize * i;
    const int width = data[at] == 0 ? 256 : data[at];
    const int height = data[at + 1] == 0 ? 256 : data[at + 1];
    const std::uint32_t size = file.U32(at + 8);
    const std::uint32_t offset = file.U32(at + 12);
    if (offset < directory_end || offset >= data.size() || size == 0) continue;
    const std::size_t length = std::min<std::size_t>(size, data.size() - offset);
    Candidate c{data.subspan(offset, length),
                std::abs(width - kStandardSize) + std::abs(height - kStandardSize), 0};
    c.bits = EntryBitsPerPixel(c.data);
    if (!found || c.distance < best.distance ||
        (c.distance == best.distance && c.bits > best.bits)) {
      best = c;
      found = true;
    }
  }
  if (!found) throw ImageError("ICO file has no image whose data lies inside the file");

  // PNG data knows its own end, and some writers store a size that leaves out the closing chunk, so
  // a PNG entry gets everything from its start to the end of the file.
  if (IsPng(best.data)) {
    const auto start = static_cast<std::size_t>(best.data.data() - data.data());
    return DecodePng(data.subspan(start));
  }
  DibOptions options;
  options.icon = true;
  options.format = "ICO";
  return DecodeDib(best.data, options);
}

namespace {

constexpr std::uint64_t kIconDirSize = kDirectoryHeader + kEntrySize;

std::uint32_t Rgb(const std::uint8_t* pixel) {
  return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
}

}  // namespace

IconImage BitmapToIcon(const Bitmap& canvas) {
  if (canvas.Empty()) {
    throw ImageError("ICO: the canvas has no pixels", ImageErrorKind::kUnsupported);
  }
  const int width = canvas.Width();
  const int height = canvas.Height();
  // The colour key is the bottom-left pixel, whatever else the picture holds.
  const std::uint32_t key = Rgb(canvas.Pixel(0, height - 1));

  IconImage icon;
  icon.color = canvas;
  icon.mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  std::uint8_t* mask = icon.mask.data();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = icon.color.Row(y);
    for (int x = 0; x < width; ++x, p += 4, ++mask) {
      if (Rgb(p) == key) {
        std::memset(p, 0, 4);
        *mask = 1;
      } else {
        p[3] = 0xFF;
      }
    }
  }
  return icon;
}

namespace {

// The image of an icon as an icon file stores it: the info header (its height counting the colour
// and the mask rows), the colour rows bottom-up, the mask rows bottom-up.
ByteBuffer IconDib(const IconImage& icon) {
  const Bitmap& color = icon.color;
  if (color.Empty()) throw ImageError("ICO: the icon has no pixels", ImageErrorKind::kUnsupported);
  const std::uint64_t width = static_cast<std::uint64_t>(color.Width());
  const std::uint64_t height = static_cast<std::uint64_t>(color.Height());
  if (icon.mask.size() != width * height) {
    throw ImageError("ICO: the mask does not match the colour image", ImageErrorKind::kUnsupported);
  }
  const std::uint64_t color_stride = width * 4;
  const std::uint64_t color_bytes = color_stride * height;
  const std::uint64_t mask_stride = (width + 31) / 32 * 4;
  const std::uint64_t mask_bytes = mask_stride * height;
  const std::uint64_t image_bytes = kDibInfoHeaderSize + color_bytes + mask_bytes;
  // The stored height (colour rows plus mask rows) is a signed 32-bit field.
  if (kIconDirSize + image_bytes > std::numeric_limits<std::uint32_t>::max() ||
      2 * height > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw ImageError("ICO: the icon is too large for an icon file", ImageErrorKind::kTooLarge);
  }

  ByteBuffer out;
  out.reserve(image_bytes);
  PutDibInfoHeader(out, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height),
                   static_cast<std::uint32_t>(color_bytes));
  const std::size_t color_start = out.size();
  out.resize(image_bytes, 0);
  std::uint8_t* dst = out.data() + color_start;
  for (int y = color.Height() - 1; y >= 0; --y, dst += color_stride) {
    std::memcpy(dst, color.Row(y), color_stride);
  }
  // The mask: one bit a pixel, leftmost pixel in the top bit; the padding bits stay 0.
  for (int y = color.Height() - 1; y >= 0; --y, dst += mask_stride) {
    const std::uint8_t* bits = icon.mask.data() + static_cast<std::size_t>(y) * width;
    for (std::uint64_t x = 0; x < width; ++x) {
      if (bits[x] != 0) dst[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  return out;
}

}  // namespace

ByteBuffer EncodeIco(const IconImage& icon) {
  const ByteBuffer image = IconDib(icon);
  ByteBuffer out;
  out.reserve(kIconDirSize + image.size());
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon
  PutLe16(out, 1);  // one image
  out.push_back(static_cast<std::uint8_t>(icon.color.Width() % 256));
  out.push_back(static_cast<std::uint8_t>(icon.color.Height() % 256));
  // Where the usual layout has a colour count and a reserved byte, these files carry one word,
  // planes times bits per pixel, followed by two zero words.
  PutLe16(out, 1 * 32);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe32(out, static_cast<std::uint32_t>(image.size()));
  PutLe32(out, static_cast<std::uint32_t>(kIconDirSize));
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

ByteBuffer EncodeIcoSizes(const Bitmap& canvas, std::span<const int> sizes, Sampling sampling) {
  if (canvas.Empty())
    throw ImageError("ICO: the canvas has no pixels", ImageErrorKind::kUnsupported);
  if (sizes.empty() || sizes.size() > kMaxIconImages) {
    throw ImageError("ICO: an icon file holds 1 to " + std::to_string(kMaxIconImages) + " sizes",
                     ImageErrorKind::kUnsupported);
  }
  const RasterPicture picture(RasterImage{canvas, Alpha::kNone});
  std::vector<ByteBuffer> images;
  for (const int side : sizes) {
    if (side < 1 || side > kMaxIconSide) {
      throw ImageError("ICO: an icon's side is 1 to " + std::to_string(kMaxIconSide) +
                           " pixels, not " + std::to_string(side),
                       ImageErrorKind::kUnsupported);
    }
    const IconImage icon =
        BitmapToIcon(DrawOnBackground(picture, side, side, {0, 0, side, side}, 0xFFFFFF, sampling));
    images.push_back(side == kMaxIconSide ? EncodePngRgba(icon.color) : IconDib(icon));
  }
  ByteBuffer out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon
  PutLe16(out, static_cast<std::uint32_t>(images.size()));
  std::uint64_t offset = kDirectoryHeader + kEntrySize * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (offset + images[i].size() > std::numeric_limits<std::uint32_t>::max()) {
      throw ImageError("ICO: the icon is too large for an icon file", ImageErrorKind::kTooLarge);
    }
    out.push_back(static_cast<std::uint8_t>(sizes[i] % 256));  // 0 stands for 256
    out.push_back(static_cast<std::uint8_t>(sizes[i] % 256));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    PutLe16(out, 1);   // planes
    PutLe16(out, 32);  // bits per pixel
    PutLe32(out, static_cast<std::uint32_t>(images[i].size()));
    PutLe32(out, static_cast<std::uint32_t>(offset));
    offset += images[i].size();
  }
  for (const ByteBuffer& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace pixtrel::imaging
