#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/dib_header.h"
#include "engine/writers.h"

namespace pixtrel::engine {

namespace {

constexpr std::uint64_t kIconDirSize = 6 + 16;

std::uint32_t Rgb(const std::uint8_t* pixel) {
  return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
}

}  // namespace

IconImage BitmapToIcon(const Bitmap& canvas) {
  if (canvas.Empty()) throw imaging::ImageError("ICO: the canvas has no pixels");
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

ByteBuffer EncodeIco(const IconImage& icon) {
  const Bitmap& color = icon.color;
  if (color.Empty()) throw imaging::ImageError("ICO: the icon has no pixels");
  const std::uint64_t width = static_cast<std::uint64_t>(color.Width());
  const std::uint64_t height = static_cast<std::uint64_t>(color.Height());
  if (icon.mask.size() != width * height) {
    throw imaging::ImageError("ICO: the mask does not match the colour image");
  }
  const std::uint64_t color_stride = width * 4;
  const std::uint64_t color_bytes = color_stride * height;
  const std::uint64_t mask_stride = (width + 31) / 32 * 4;
  const std::uint64_t mask_bytes = mask_stride * height;
  const std::uint64_t image_bytes = dib::kInfoHeaderSize + color_bytes + mask_bytes;
  // The stored height (colour rows plus mask rows) is a signed 32-bit field.
  if (kIconDirSize + image_bytes > std::numeric_limits<std::uint32_t>::max() ||
      2 * height > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw imaging::ImageError("ICO: the icon is too large for an icon file");
  }

  ByteBuffer out;
  out.reserve(kIconDirSize + image_bytes);
  dib::PutU16(out, 0);  // reserved
  dib::PutU16(out, 1);  // icon
  dib::PutU16(out, 1);  // one image
  out.push_back(static_cast<std::uint8_t>(width % 256));
  out.push_back(static_cast<std::uint8_t>(height % 256));
  // Where the usual layout has a colour count and a reserved byte, these files carry one word,
  // planes times bits per pixel, followed by two zero words.
  dib::PutU16(out, 1 * 32);
  dib::PutU16(out, 0);
  dib::PutU16(out, 0);
  dib::PutU32(out, static_cast<std::uint32_t>(image_bytes));
  dib::PutU32(out, static_cast<std::uint32_t>(kIconDirSize));
  dib::PutInfoHeader(out, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height),
                      static_cast<std::uint32_t>(color_bytes));

  const std::size_t color_start = out.size();
  out.resize(kIconDirSize + image_bytes, 0);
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

}  // namespace pixtrel::engine
