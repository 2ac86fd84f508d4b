#pragma once

// JPEG XL (.jxl). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The first frame, turned upright by the file's orientation, in sRGB where the image is stored in
// absolute colours (else in its own colour space); alpha as kStraight (or kPremultiplied where the
// file says so).
RasterImage DecodeJxl(Bytes data);

// The Exif and XMP boxes (compressed ones too), and the ICC profile of the pixels DecodeJxl gives,
// unless they are sRGB. Never throws and never reads outside the data; a part that is missing,
// malformed or larger than a few MiB is left empty. Memory and work are bounded by the size of the
// data.
PhotoMetadata ReadJxlMetadata(Bytes data);

// The distance (0 to 25) libjxl codes a picture at for `quality`, as its command-line encoder maps
// -q: 0 (lossless) at 100 and above, 0.1 + (100 - q) * 0.09 from 30, and 6.4 + 2.5^((30 - q) / 5)
// / 6.25 below, held at 25, the largest distance libjxl takes (quality 4 and below).
float JxlDistanceOfQuality(int quality);

// The effort libjxl spends (1 to 9): at these a 12-megapixel photo takes a few seconds (measured in
// bench/writers.sh); the next higher one takes several times longer for a file a few percent
// smaller.
inline constexpr int kJxlLossyEffort = 7;
inline constexpr int kJxlLosslessEffort = 3;

// From the canvas's pixels, at JxlDistanceOfQuality(quality) (1 to 100), lossless at 100;
// with alpha where any pixel is not opaque. With metadata, the ICC profile describes the pixels
// (else they are sRGB), and the EXIF and XMP go into boxes of their own. Throws ImageError on an
// empty canvas or a picture libjxl refuses (a side above 262144 pixels).
ByteBuffer EncodeJxl(const Bitmap& canvas, int quality = kDefaultEncodeQuality,
                     const PhotoMetadata* metadata = nullptr);

// The JPEG file `jpeg` (of width x height pixels, which sizes the threads) kept losslessly: its own
// DCT coefficients recoded, with what libjxl needs to give back the very same JPEG bytes, its EXIF
// and XMP in boxes. Throws ImageError for a JPEG libjxl cannot keep so (arithmetic coding, more
// than four components, data it cannot place).
ByteBuffer TranscodeJpegToJxl(Bytes jpeg, int width, int height);

}  // namespace pixtrel::imaging
