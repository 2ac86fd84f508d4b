#pragma once

// Pieces the metadata readers of several formats share: the size bound on what they keep, and the
// ways the formats wrap an EXIF block around its TIFF stream.

#include <string>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The most bytes an EXIF block, ICC profile or XMP packet may have to be kept. Real profiles are a
// few hundred kilobytes at most (a large CMYK table); real EXIF fits a JPEG segment of 64 KiB. A
// block above this is left out rather than copied or inflated.
inline constexpr std::size_t kMaxMetadataBytes = std::size_t{4} << 20;

// A copy of `block`, or nothing when it is larger than kMaxMetadataBytes.
ByteBuffer KeptBlock(Bytes block);
std::string KeptText(Bytes block);

// The TIFF stream of an EXIF block that may start with "Exif\0\0" (as JPEG's APP1 does and some
// WebP writers copy); empty unless what remains starts with a TIFF header.
Bytes TiffOfExifBlock(Bytes block);

// The TIFF stream of an EXIF item or box of the ISO media files (HEIF, JPEG XL): a 32-bit
// big-endian count of bytes to skip before the TIFF header, then the block. Empty when the count
// runs past the end or no TIFF header follows.
Bytes TiffOfExifItem(Bytes item);

}  // namespace pixtrel::imaging
