#pragma once

// TIFF (.tif, .tiff). The contract every codec keeps is in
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

// Deflate with the horizontal predictor, 8 bits a sample, RGB, or RGBA with the fourth byte as
// unassociated alpha where any pixel is not opaque; in strips of the rows that fill about
// kTiffStripBytes (at least one row). With
// metadata, the ICC profile and XMP packet go into their tags, and the EXIF block's first
// directory joins the picture's, with its Exif, GPS and interoperability directories below it as
// they are (the file takes the block's byte order). Throws ImageError on an empty canvas or when
// libtiff refuses the picture (a file above 4 GiB).
// Strips this large compress within 1% of strips sixteen times larger, while a reader still
// needs little memory for one, and a large picture has enough of them to compress on several
// threads, each strip on its own (so the bytes do not depend on the threads), by libdeflate at the
// level libtiff gives it by default: the strips are those libtiff would write itself.
inline constexpr std::int64_t kTiffStripBytes = 256 * 1024;
inline constexpr int kTiffDeflateLevel = 7;
ByteBuffer EncodeTiff(const Bitmap& canvas, const PhotoMetadata* metadata = nullptr);

}  // namespace pixtrel::imaging
