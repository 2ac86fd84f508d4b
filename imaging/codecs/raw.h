#pragma once

// Camera raw photos (DNG and the makers' own formats), developed by LibRaw, or taken from the
// rendering the camera stored beside the raw data (its embedded preview).
//
// Every function reads only `data`, never writes it, and is safe to call from several threads at
// once: each call has a LibRaw object of its own. Before LibRaw unpacks anything, the sizes it read
// from the header are checked: the picture and the sensor within kMaxPixels, and a file of at least
// one byte for every kRawPixelsPerByte sensor pixels. LibRaw's own allocations are bounded by the
// same limit (its raw buffer, through its memory limit), and the memory it works in is charged to
// the pixel budget of the calling thread, if any (imaging/pixel_budget.h), while it develops.

#include <cstdint>
#include <memory>

#include "imaging/codecs/codec_types.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// The smallest raws (lossy DNG, Canon's lossy CR3) hold 2 to 4 bits for each sensor pixel, the
// others more. A file that has less than a byte for 64 pixels cannot hold its picture: it is a
// metadata-only sample or a file cut short, from which LibRaw would develop a full-size picture of
// nothing but noise, at the memory cost of a whole photo.
inline constexpr std::int64_t kRawPixelsPerByte = 64;

// The raw developed at full size: the camera's white balance ("as shot"), AHD demosaicing, sRGB
// primaries and the sRGB transfer curve, automatic brightness (the brightest 1% of pixels clipped),
// highlights clipped, 8 bits a sample, turned upright by the orientation the raw records. Opaque
// (Alpha::kNone). Throws ImageError with the reason for a file LibRaw does not take for a raw, one
// whose data is damaged or ends early (the file as LibRaw reads it must be whole: a picture partly
// made of missing data is refused rather than passed off as the photo), or one over the limits
// above.
RasterImage DecodeRaw(Bytes data);

// The camera's own rendering of the raw, when it stands in for the developed raw: an embedded
// preview (JPEG, or 8-bit RGB) that, turned upright, has the shape of the developed picture
// (width to height within 1%) and at least `need(width, height)` pixels in each direction, where
// width x height is the developed picture's size. A preview is turned by its own EXIF orientation
// when it records one (2-8), by the raw's orientation otherwise (previews are mostly stored as
// the sensor saw them). The picture has the developed raw's size, drawn from the preview's pixels.
// With `reduce` (as for the other formats' reduced decoding, see PixelNeed), a JPEG preview is
// decoded at a reduced scale still at least twice `reduce(width, height)` in each direction.
// Returns null where there is no such preview or it cannot be decoded (the caller develops the
// raw instead); throws ImageError as DecodeRaw does for a file that is not a raw or is over the
// limits.
std::unique_ptr<Picture> DecodeRawPreview(Bytes data, const PixelNeed& need,
                                          const PixelNeed& reduce);

// The raw's EXIF: of a raw built as a TIFF file, through ExifOfRawFile (imaging/codecs/exif.h); of
// CR3, its IFD0, Exif and GPS boxes; of RAF, the EXIF of the JPEG the file starts with; of MRW, the
// TIFF block it holds. The XMP packet of a TIFF-built raw's IFD0 (tag 700) or of RAF's JPEG. No ICC
// profile: the developed pixels are sRGB. Other raws (CRW, QTK) give nothing. Never throws,
// reads nothing outside `data`, and its work is bounded by the size of what it reads.
PhotoMetadata ReadRawMetadata(Bytes data);

}  // namespace pixtrel::imaging
