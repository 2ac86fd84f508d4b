#pragma once

// A JPEG photo turned into a JPEG XL file without going through its pixels: libjxl recodes the
// JPEG's own coded data, which keeps every pixel as the JPEG has it, takes about a fifth less room,
// and lets libjxl's tools give the JPEG back byte for byte.

#include <optional>
#include <string>

#include "engine/resize_photo.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/picture.h"

namespace pixtrel::engine {

// The JPEG XL file of the pair made from the photo's JPEG coded data, or nothing where the pair
// is to go through the photo's pixels as any other. It is made when the entry writes ".jxl" at the
// photo's own size (Same size) with JxlFromJpeg::kLossless and no option that changes the pixels
// drawn at that size, and the photo file at `photo_path` is a JPEG of the loaded picture's size
// whose EXIF does not turn it (orientation 1 or none). What the file carries besides follows the
// entry's Metadata: with Keep, the JPEG as it is (its metadata stays true of the same pixels);
// without location, its EXIF and XMP made fit for the output without location (as
// MetadataForOutput makes them) and its profile; with None, no metadata at all, which is taken
// only for a JPEG without a colour profile, whose colours would otherwise be read as sRGB. The
// JPEG is given back with that metadata. A JPEG libjxl cannot recode so (arithmetic coding,
// CMYK), or a file changed since it was loaded, goes through its pixels. Never throws but for
// memory; thread safe.
std::optional<ByteBuffer> JxlFromJpegCodedData(const std::string& photo_path,
                                               const imaging::Picture& picture,
                                               const PairSettings& settings,
                                               const std::string& extension);

}  // namespace pixtrel::engine
