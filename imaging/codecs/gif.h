#pragma once

// GIF (.gif). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The first frame on the logical screen, white elsewhere (within UnfilledWithinLimit); its
// transparent colour as kKey.
RasterImage DecodeGif(Bytes data);

// The format's sides are 16-bit fields.
inline constexpr int kMaxGifSide = 65535;

// One GIF87a image of the canvas's size in at most 256 colours (see ToPalette); GIF89a with a
// transparent colour where any pixel's fourth byte is below kPaletteAlphaThreshold. Throws
// ImageError on an empty canvas or one with a side above kMaxGifSide.
ByteBuffer EncodeGif(const Bitmap& canvas);

}  // namespace pixtrel::imaging
