#pragma once

// GIF (.gif). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <memory>

#include "imaging/animation.h"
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

// The frames of `data` (which must outlive the reader) composed as viewers show them: each image on
// the screen kept from the frames before, its transparent colour leaving the screen as it was, and
// the image's place cleared (disposal 2) or put back as it was before (disposal 3) once its delay
// is over. The screen starts transparent. Delays are the files' hundredths of a second, the loop
// count its NETSCAPE2.0 block's. A file that ends between frames ends the animation there; one
// that ends inside a frame's data is refused. Throws ImageError as DecodeGif does where the file
// cannot be opened or its screen is refused.
std::unique_ptr<FrameReader> ReadGifFrames(Bytes data);

// An animated GIF89a of width x height frames, each in its own colour table (see ToPalette) with
// its delay in hundredths of a second (rounded, at most 655.35 s), replacing the one before; the
// loop count in a NETSCAPE2.0 block where `loops` has one. Throws ImageError where a side is
// above kMaxGifSide.
std::unique_ptr<FrameWriter> WriteGifFrames(int width, int height, LoopCount loops);

}  // namespace pixtrel::imaging
