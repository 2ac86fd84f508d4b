#pragma once

// WebP (.webp). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <memory>

#include "imaging/animation.h"
#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// Lossy or lossless, alpha as kStraight; an animation gives its first frame on its canvas.
RasterImage DecodeWebp(Bytes data);
// As DecodeWebp, but scaled by the library while decoding to the smallest size that keeps 2.5
// times what `need` asks in each direction (full size when that is no smaller, when `need` is
// null, or for an animation's first frame).
ReducedImage DecodeWebpReduced(Bytes data, const PixelNeed& need);

// The EXIF, ICCP and XMP chunks. Never throws and never reads outside the data; a part that is
// missing, malformed or larger than a few MiB is left empty. Memory and work are bounded by the
// size of the data.
PhotoMetadata ReadWebpMetadata(Bytes data);

// Lossy WebP at `quality` (1 to 100), libwebp's default method (4), no alpha and no other chunks
// unless metadata is given: then an extended file with its ICCP, EXIF and XMP chunks. Throws
// ImageError on an empty canvas or a side above 16383 pixels.
ByteBuffer EncodeWebp(const Bitmap& canvas, int quality = kDefaultEncodeQuality,
                      const PhotoMetadata* metadata = nullptr);

// The frames of an animated WebP (`data` must outlive the reader) as libwebp composes them on its
// canvas, which starts transparent; a still WebP gives its one picture as a frame. Throws
// ImageError where the canvas is refused (CheckPictureSize), the file is damaged (a frame outside
// the canvas among others) or it has more than kMaxAnimationFrames frames.
std::unique_ptr<FrameReader> ReadWebpFrames(Bytes data);

// An animated lossy WebP of width x height frames at `quality`, each lasting its delay, playing
// `loops` times (once where the count is unknown, for ever at 0). Throws ImageError where a side is
// above 16383 pixels.
std::unique_ptr<FrameWriter> WriteWebpFrames(int width, int height, LoopCount loops, int quality);

}  // namespace pixtrel::imaging
