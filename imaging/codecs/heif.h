#pragma once

// HEIC, HEIF and AVIF (.heic, .heif, .hif, .avif, .avifs); HEIC and AVIF are written. The contract
// every codec keeps is in imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The primary image with grids and overlays assembled and the container's rotation, mirror and
// crop applied; of an image sequence, its still image, or its first frame when it has none libheif
// reads; samples above 8 bits reduced to their top 8 bits; alpha as kStraight (or kPremultiplied
// where the file says so). What libheif cannot decode is refused as "not supported", what is
// broken as "cannot be decoded".
RasterImage DecodeHeif(Bytes data);

// The primary image's Exif item, its ICC profile (for colours stated by code points instead, a
// profile built to match them unless they are sRGB's) and its XMP item. Never throws and never
// reads outside the data; a part that is missing, malformed or larger than a few MiB is left
// empty. Memory and work are bounded by the size of the data.
PhotoMetadata ReadHeifMetadata(Bytes data);

// libheif's readers refuse an image with a side above this unless told otherwise, so a larger one
// is not written: other programs could not open it.
inline constexpr int kMaxHeifSide = 32768;

// AVIF (AV1 in HEIF) through libheif's AV1 encoder at `quality` (1 to 100), 4:2:0, at encoder speed
// kAvifSpeed (0-9). At 8 a 12-megapixel photo takes under 3 seconds on two cores; the encoder's
// default, 6, takes twice as long for a file 7% smaller, and 9 saves another second for a file 13%
// larger. With metadata, the ICC profile goes into a colr box, the EXIF and XMP into items of their
// own. Throws ImageError on an empty canvas, one with a side above kMaxHeifSide, or when the
// encoder refuses the picture.
inline constexpr int kAvifSpeed = 8;
ByteBuffer EncodeAvif(const Bitmap& canvas, int quality = kDefaultEncodeQuality,
                      const PhotoMetadata* metadata = nullptr);

// HEIC (HEVC in HEIF) through libheif's HEVC encoder (x265) at `quality` (1 to 100), 4:2:0, at
// x265's preset kHeicPreset; metadata as EncodeAvif. Throws ImageError as EncodeAvif does, and
// where libheif has no HEVC encoder.
inline constexpr const char* kHeicPreset = "ultrafast";
ByteBuffer EncodeHeic(const Bitmap& canvas, int quality = kDefaultEncodeQuality,
                      const PhotoMetadata* metadata = nullptr);

}  // namespace pixtrel::imaging
