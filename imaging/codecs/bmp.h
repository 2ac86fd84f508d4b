#pragma once

// Windows bitmaps (.bmp). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// Every header up to V5, 1/4/8/16/24/32 bits, RLE4, RLE8, bit fields, top-down rows. The fourth
// byte of 32-bit pixels is ignored (alpha kNone). A pixel array cut short keeps the rows it holds;
// the rest are colour table entry 0, or black (within UnfilledWithinLimit). A pixel data offset
// into the headers, or to the start of a paletted picture's colour table, is taken to mean the
// pixels follow the colour table.
RasterImage DecodeBmp(Bytes data);

// 14 + 40 byte headers, 32 bits per pixel, bottom-up rows, no colour table. Throws ImageError on an
// empty canvas.
ByteBuffer EncodeBmp(const Bitmap& canvas);

}  // namespace pixtrel::imaging
