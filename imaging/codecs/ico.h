#pragma once

// Windows icons (.ico). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <cstdint>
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

}  // namespace pixtrel::imaging
