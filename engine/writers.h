#pragma once

// The output encoders. Each builds the whole file in memory; none touches the disk.

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"

namespace pixtrel::engine {

using imaging::Bitmap;
using ByteBuffer = std::vector<std::uint8_t>;

// Windows bitmap: 14 + 40 byte headers, 32 bits per pixel, bottom-up rows, no colour table.
// Throws imaging::ImageError on an empty canvas.
ByteBuffer EncodeBmp(const Bitmap& canvas);

// PNG: IHDR (8-bit RGB), IDAT chunks of exactly 65535 bytes but the last, IEND; Sub filter on every
// row; zlib level 7, window 15, memory level 8. Throws imaging::ImageError on an empty canvas.
ByteBuffer EncodePng(const Bitmap& canvas);

// Baseline JFIF 1.01, quality 90, 4:2:0, float DCT, standard Huffman tables, no other markers.
// Throws imaging::ImageError for a side above 65500 pixels; an empty canvas gives no bytes.
ByteBuffer EncodeJpeg(const Bitmap& canvas);

// The two images an icon is made of: the colour image, with key-coloured pixels black, and the
// mask, 1 where the canvas had the key colour (the colour of its bottom-left pixel).
struct IconImage {
  Bitmap color;                     // fourth byte 0xFF where opaque, 0 where transparent
  std::vector<std::uint8_t> mask;   // one byte per pixel, row-major top-down, 1 = transparent
};
// Throws imaging::ImageError on an empty canvas.
IconImage BitmapToIcon(const Bitmap& canvas);

// The one-image .ico file of an icon. Throws imaging::ImageError for an empty icon, a mask that
// does not match the colour image, or sizes the file's 32-bit fields cannot hold.
ByteBuffer EncodeIco(const IconImage& icon);

}  // namespace pixtrel::engine
