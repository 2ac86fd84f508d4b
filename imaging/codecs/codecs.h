#pragma once

// One decoder per photo format. Each takes the whole file in memory, never reads outside it, checks
// every size against kMaxPixels before allocating, and throws ImageError with a readable reason
// for anything it cannot decode. Beyond the picture itself, what a decoder takes before it has
// seen the data (rows, chunks, strips, tiles, working memory) is bounded by what that data can
// fill, so a small hostile file costs little memory. All are safe to call from several threads at
// once.

#include <cstdint>
#include <memory>
#include <span>

#include "imaging/picture.h"

namespace pixtrel::imaging {

using Bytes = std::span<const std::uint8_t>;

// Windows bitmap: every header up to V5, 1/4/8/16/24/32 bits, RLE4, RLE8, bit fields, top-down rows.
// The fourth byte of 32-bit pixels is ignored (alpha kNone). A pixel array cut short keeps the rows
// it holds; the rest are colour table entry 0, or black.
RasterImage DecodeBmp(Bytes data);

// JPEG at full size: float IDCT, fancy upsampling, block smoothing; CMYK and YCCK converted to RGB;
// greyscale quantised to 236 levels with Floyd-Steinberg; turned upright by an EXIF orientation 2-8.
RasterImage DecodeJpeg(Bytes data);

// PNG: 16-bit samples reduced to 8; gAMA mapping; tRNS as kKey, kPalette or kStraight.
RasterImage DecodePng(Bytes data);

// GIF: the first frame on the logical screen, white elsewhere; its transparent colour as kKey.
RasterImage DecodeGif(Bytes data);

// Windows icon: the image closest to 32 x 32.
RasterImage DecodeIco(Bytes data);

// TIFF: the first directory, upright, alpha as kPremultiplied.
RasterImage DecodeTiff(Bytes data);

// Metafiles held as vectors; Width and Height are the frame at 96 pixels per inch.
std::unique_ptr<Picture> DecodeWmf(Bytes data);
std::unique_ptr<Picture> DecodeEmf(Bytes data);

}  // namespace pixtrel::imaging
