#pragma once

// JPEG XL (.jxl), read only. The contract every codec keeps is in imaging/codecs/codec_types.h.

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

}  // namespace pixtrel::imaging
