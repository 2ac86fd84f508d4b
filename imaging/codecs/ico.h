#pragma once

// Windows icons (.ico). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The image closest to 32 x 32.
RasterImage DecodeIco(Bytes data);

// The two images an icon is made of: the colour image, with key-coloured pixels black, and the
// mask, 1 where the canvas had the key colour (the colour of its bottom-left pixel).
struct IconImage {
  Bitmap color;                    // fourth byte 0xFF where opaque, 0 where transparent
  std::vector<std::uint8_t> mask;  // one byte per pixel, row-major top-down, 1 = transparent
};
// Throws ImageError on an empty canvas.
IconImage BitmapToIcon(const Bitmap& canvas);

// The one-image .ico file of an icon. Throws ImageError for an empty icon, a mask that does not
// match the colour image, or sizes the file's 32-bit fields cannot hold.
ByteBuffer EncodeIco(const IconImage& icon);

// An icon's directory gives each side in one byte, 0 standing for 256; it counts its images in
// 16 bits, and no more sizes than these make sense.
inline constexpr int kMaxIconSide = 256;
inline constexpr std::size_t kMaxIconImages = kMaxIconSide;

// An .ico file of one square image per side in `sizes` (in that order, each 1 to kMaxIconSide),
// each the canvas drawn at that side with `sampling` and keyed by BitmapToIcon: the 256-pixel one
// stored as an RGBA PNG (the key colour transparent), as large icons are, the others as 32-bit
// bitmaps with their mask. The directory states one plane of 32 bits for each. Throws ImageError
// on an empty canvas, no sizes or a side out of range.
ByteBuffer EncodeIcoSizes(const Bitmap& canvas, std::span<const int> sizes, Sampling sampling);

}  // namespace pixtrel::imaging
