#pragma once

// TIFF (.tif, .tiff), read only. The contract every codec keeps is in
// imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The first directory, upright, alpha as kPremultiplied.
RasterImage DecodeTiff(Bytes data);

// The EXIF of the first directory (see ExifOfTiffFile), its ICC profile and XMP tags, found
// without decoding the pixels. Never throws and never reads outside the data; a part that is
// missing, malformed or larger than a few MiB is left empty. Memory and work are bounded by the
// size of the data.
PhotoMetadata ReadTiffMetadata(Bytes data);

}  // namespace pixtrel::imaging
