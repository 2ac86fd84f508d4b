#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/metadata.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// Reads a whole regular file, opened as PhotoFile opens it (imaging/photo_file.h). Throws
// ImageError naming the reason (errno text, "not a regular file") when it cannot.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Loads a photo, choosing the decoder by the file name's extension alone (case ignored) from the
// table of formats (imaging/formats.h). Throws ImageError("Unknown picture file extension (.%s)",
// the extension as written) for an extension no format has, and ImageError with a readable reason
// for a file that cannot be decoded. The file is opened and read as a PhotoFile: only a regular
// file, and only the bytes its decoder reads (a file larger than its picture costs its picture).
std::unique_ptr<Picture> LoadPicture(const std::string& path);

// As LoadPicture, but the picture may keep fewer pixels where `need` says its drawings take fewer
// (at least twice as many in each direction): JPEG is decoded at a reduced scale, other opaque
// raster photos are box-reduced after decoding. The picture's Width and Height stay the photo's.
std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need);

// As LoadPicture(path, need), and fills `metadata` with what the file records beside its pixels
// (left empty for a format that holds none we carry). Read from the same bytes as the picture,
// and read first: where the format's decoder converts colours through the photo's profile (see
// Format::decode_with_profile), it is given the profile.
std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need,
                                     PhotoMetadata& metadata);

// As LoadPicture(path, need), and where the file holds a rendering of its photo beside the photo's
// own data (a camera raw's embedded preview, see imaging/codecs/raw.h) that is at least
// `preview_need` of the photo's upright size in each direction, the picture is drawn from that
// rendering (with fewer pixels where `need` allows), at the photo's size. Null `preview_need`
// never takes one. With `metadata`, fills it as the overload above does.
std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need,
                                     const PixelNeed& preview_need, PhotoMetadata* metadata);

}  // namespace pixtrel::imaging
