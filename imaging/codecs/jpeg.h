#pragma once

// JPEG (.jpg, .jpeg). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <utility>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// At full size: float IDCT, fancy upsampling, block smoothing; CMYK and YCCK converted to RGB;
// greyscale quantised to 236 levels with Floyd-Steinberg; turned upright by an EXIF orientation
// 2-8.
RasterImage DecodeJpeg(Bytes data);

// As DecodeJpeg, but decoded by the library's DCT scaling at 1/8, 2/8, 3/8 or 4/8 of its size: the
// smallest that still keeps kShrinkOnLoadMargin above what `need` asks in each direction (full
// size when none does, or when `need` is null).
ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need);
// As DecodeJpegReduced(data, need), given the photo's ICC profile: a CMYK or YCCK file whose
// profile is a CMYK one lcms2 takes has its inks converted through it to sRGB (imaging/colour.h),
// in place of the fixed inversion. Any other profile changes nothing.
ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need, Bytes icc);

// The EXIF, ICC profile and XMP, found without decoding the pixels: the first APP1 "Exif" block,
// the APP2 "ICC_PROFILE" chunks (none unless every chunk is there once and all agree on their
// count, and none but a CMYK one for a four-component file), the first APP1 XMP packet. Never
// throws and never reads outside the data; a part that is missing, malformed or larger than a few
// MiB is left empty. Memory and work are bounded by the size of the data.
PhotoMetadata ReadJpegMetadata(Bytes data);

// Baseline JFIF 1.01, 4:2:0, float DCT, standard Huffman tables, no other markers; quality 1 to 100
// (clamped by libjpeg). Throws ImageError for a side above 65500 pixels; an empty canvas gives no
// bytes. With metadata, an APP1 EXIF block, the APP2 ICC profile chunks and an APP1 XMP packet
// follow the JFIF marker; an EXIF block or XMP packet too large for one segment is left out.
ByteBuffer EncodeJpeg(const Bitmap& canvas, int quality = kDefaultEncodeQuality,
                      const PhotoMetadata* metadata = nullptr);

// The width and height the JPEG's frame header states (before any EXIF orientation), or 0 x 0
// when none comes before the first scan. Never throws and never reads outside the data.
std::pair<int, int> JpegFrameSize(Bytes jpeg);

// The same JPEG with other metadata: its segments that may hold metadata (every APPn but JFIF,
// its extension and Adobe's colour transform, and every comment) left out, and in their place,
// before the first of its other segments, the EXIF, ICC profile and XMP of `metadata` as
// EncodeJpeg writes them (none for null). Everything else, the frame, tables and coded data, is
// copied byte for byte, so a JPEG holding no such segments comes back unchanged without
// metadata. Throws ImageError when the markers do not lead to a scan.
ByteBuffer JpegWithMetadata(Bytes jpeg, const PhotoMetadata* metadata);

}  // namespace pixtrel::imaging
