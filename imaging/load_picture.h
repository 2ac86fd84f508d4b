#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/picture.h"

namespace pixtrel::imaging {

// Reads a whole file. Throws ImageError naming the reason (errno text) when it cannot.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Loads a photo, choosing the decoder by the file name's extension alone (case ignored) from the
// table of formats (imaging/formats.h). Throws ImageError("Unknown picture file extension (.%s)",
// the extension as written) for an extension no format has, and ImageError with a readable reason
// for a file that cannot be decoded.
std::unique_ptr<Picture> LoadPicture(const std::string& path);

}  // namespace pixtrel::imaging
