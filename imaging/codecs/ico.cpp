#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/dib.h"

// A Windows icon file: a directory of images, of which the one closest to the standard icon size of
// 32 x 32 is decoded.
//
// "Closest" is the smallest |width - 32| + |height - 32|, with the width and height of the directory
// entry (0 meaning 256). Ties go to the entry with more bits per pixel (taken from the entry's own
// header, since writers often leave the directory's field 0), then to the entry that comes first in
// the directory. Cursor files (type 2) share the layout and are read the same way.
//
// An entry whose data does not start inside the file (after the directory) is skipped; bitmap data
// running past the end of the file is cut at the end (the bitmap decoder then treats missing mask
// rows as opaque, and refuses missing colour rows). The chosen entry must decode, or the file fails:
// no other size is tried.
//
// Bitmap entries are decoded by DecodeDib in its icon mode (AND mask as Alpha::kKey, 32-bit alpha as
// Alpha::kStraight); entries that start with the PNG signature go to DecodePng.

namespace pixtrel::imaging {

namespace {

constexpr int kStandardSize = 32;
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool IsPng(Bytes entry) {
  return entry.size() >= sizeof kPngSignature &&
         std::memcmp(entry.data(), kPngSignature, sizeof kPngSignature) == 0;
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

}  // namespace pixtrel::imaging
