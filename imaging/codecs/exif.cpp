#include "imaging/codecs/exif.h"

#include <algorithm>
#include <cstring>

#include "imaging/metadata.h"

namespace pixtrel::imaging {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kEntrySize = 12;
constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void StorePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

void MirrorRows(Bitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* row = b.Row(y);
    for (int l = 0, r = b.Width() - 1; l < r; ++l, --r) {
      const std::uint32_t t = LoadPixel(row + 4 * static_cast<std::size_t>(l));
      StorePixel(row + 4 * static_cast<std::size_t>(l),
                 LoadPixel(row + 4 * static_cast<std::size_t>(r)));
      StorePixel(row + 4 * static_cast<std::size_t>(r), t);
    }
  }
}

void FlipRows(Bitmap& b) {
  for (int t = 0, u = b.Height() - 1; t < u; ++t, --u) {
    std::swap_ranges(b.Row(t), b.Row(t) + b.Stride(), b.Row(u));
  }
}

// Orientations 5-8: the output pixel (x, y) comes from source column sx(y) and source row sy(x).
// Walking in tiles keeps both the reads and the writes within a few cache lines.
Bitmap Transpose(const Bitmap& in, bool mirror_x, bool mirror_y) {
  const int w = in.Width();       // the output's height
  const int h = in.Height();      // the output's width
  Bitmap out(h, w, Fill::kNone);  // every pixel is written below
  constexpr int kTile = 64;
  for (int ty = 0; ty < w; ty += kTile) {
    for (int tx = 0; tx < h; tx += kTile) {
      const int y_end = std::min(ty + kTile, w);
      const int x_end = std::min(tx + kTile, h);
      for (int y = ty; y < y_end; ++y) {
        const int sx = mirror_x ? w - 1 - y : y;
        std::uint8_t* dst = out.Pixel(tx, y);
        for (int x = tx; x < x_end; ++x, dst += 4) {
          const int sy = mirror_y ? h - 1 - x : x;
          StorePixel(dst, LoadPixel(in.Pixel(sx, sy)));
        }
      }
    }
  }
  return out;
}

}  // namespace

bool IsExif(Bytes app1) {
  return app1.size() >= sizeof kExifId && std::memcmp(app1.data(), kExifId, sizeof kExifId) == 0;
}

int ReadExifOrientation(Bytes app1) {
  if (!IsExif(app1)) return 1;
  // Offsets inside EXIF count from the TIFF header, which follows the identifier.
  const Bytes tiff = app1.subspan(sizeof kExifId);
  if (tiff.size() < 8) return 1;
  ByteReader::Order order = ByteReader::Order::kLittleEndian;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    order = ByteReader::Order::kBigEndian;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return 1;
  }
  const ByteReader r(tiff, order);
  if (r.U16(2) != 42) return 1;
  const std::uint32_t ifd = r.U32(4);
  if (ifd < 8 || ifd > tiff.size() - 2) return 1;
  // Only the entries that lie wholly inside the block are looked at, so a hostile count ends
  // the loop at the block's end.
  const std::size_t declared = r.U16(ifd);
  const std::size_t fitting = (tiff.size() - ifd - 2) / kEntrySize;
  const std::size_t count = std::min(declared, fitting);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * kEntrySize;
    if (r.U16(entry) != kOrientationTag) continue;
    if (r.U16(entry + 2) != kTypeShort || r.U32(entry + 4) != 1) return 1;
    // A single SHORT sits in the first two bytes of the value field.
    const int value = r.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

Bitmap OrientUpright(Bitmap bitmap, int orientation) {
  switch (orientation) {
    case 2:
      MirrorRows(bitmap);
      return bitmap;
    case 3:
      MirrorRows(bitmap);
      FlipRows(bitmap);
      return bitmap;
    case 4:
      FlipRows(bitmap);
      return bitmap;
    case 5:
      return Transpose(bitmap, false, false);
    case 6:
      return Transpose(bitmap, false, true);
    case 7:
      return Transpose(bitmap, true, true);
    case 8:
      return Transpose(bitmap, true, false);
    default:
      return bitmap;
  }
}

}  // namespace pixtrel::imaging

namespace pixtrel::imaging {

ByteBuffer ExifForOutput(Bytes, int, int, bool) { return {}; }

ByteBuffer ExifOfTiffFile(Bytes) { return {}; }

}  // namespace pixtrel::imaging
