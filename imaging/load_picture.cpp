/*
 * Turns a path into a decoded picture, with its metadata if asked for, or into plain bytes. The
 * LoadPicture overloads lead to the last one, which finds the format from the extension, opens the
 * file and runs the decoding inside FromFile, so that damage to the file during the read is
 * reported as such.
 */
#include "imaging/load_picture.h"

#include "imaging/formats.h"
#include "imaging/paths.h"
#include "imaging/photo_file.h"

namespace pixtrel::imaging {

std::unique_ptr<Picture> LoadPicture(const std::string& path) { return LoadPicture(path, nullptr); }

namespace {

// Throws before the file is opened. "a.xyz" is reported as (.xyz), a name without an extension as
// (.).
const Format& FormatOf(const std::string& path) {
  const Format* format = FormatOfFile(path);
  if (format == nullptr) {
    const std::string extension = ExtractFileExt(path);
    throw ImageError("Unknown picture file extension (." +
                         (extension.empty() ? extension : extension.substr(1)) + ")",
                     ImageErrorKind::kUnsupported);
  }
  return *format;
}

std::unique_ptr<Picture> Decode(const Format& format, Bytes bytes, const PixelNeed& need,
                                const PixelNeed& preview_need) {
  // An embedded preview is tried first, and a null result falls through to the photo's own data.
  // Note the swapped order: the preview's need comes before the reduction.
  if (preview_need && format.decode_preview != nullptr) {
    if (std::unique_ptr<Picture> preview = format.decode_preview(bytes, preview_need, need)) {
      return preview;
    }
  }
  if (!need) return format.decode(bytes);
  if (format.decode_reduced != nullptr) return format.decode_reduced(bytes, need);
  std::unique_ptr<Picture> picture = format.decode(bytes);
  auto* raster = dynamic_cast<RasterPicture*>(picture.get());
  // Pictures that aren't raster, and those with any alpha kind, come back at full size; BoxReduced
  // gets opaque images alone.
  if (raster == nullptr || raster->Image().alpha != Alpha::kNone) return picture;
  const std::pair<int, int> needed = need(raster->Width(), raster->Height());
  return std::make_unique<RasterPicture>(BoxReduced(raster->TakeImage(), needed));
}

// What `read` makes of the file's bytes. Where the file lost some of them meanwhile, that is the
// error, rather than whatever a decoder made of the zeros read in their place.
template <typename Read>
auto FromFile(const PhotoFile& file, Read read) {
  try {
    auto result = read(file.Data());
    file.CheckIntact();
    return result;
  } catch (...) {
    // If the file was damaged, this check throws in place of the decoder's error; otherwise the
    // original error goes on.
    file.CheckIntact();
    throw;
  }
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  // The bytes are copied because the PhotoFile is gone once this statement ends.
  return FromFile(PhotoFile(path), [](Bytes data) { return ByteBuffer(data.begin(), data.end()); });
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need) {
  return LoadPicture(path, need, nullptr, nullptr);
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need,
                                     PhotoMetadata& metadata) {
  return LoadPicture(path, need, nullptr, &metadata);
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need,
                                     const PixelNeed& preview_need, PhotoMetadata* metadata) {
  const Format& format = FormatOf(path);
  return FromFile(PhotoFile(path), [&](Bytes data) {
    // Read into a local first: the decoder may need its profile, and the caller's metadata stays
    // unchanged if decoding throws. Without a `metadata` pointer nothing is read, so the profile
    // route isn't taken.
    PhotoMetadata read = metadata != nullptr && format.read_metadata != nullptr
                             ? format.read_metadata(data)
                             : PhotoMetadata{};
    std::unique_ptr<Picture> picture = format.decode_with_profile != nullptr && !read.icc.empty()
                                           ? format.decode_with_profile(data, need, read.icc)
                                           : Decode(format, data, need, preview_need);
    if (metadata != nullptr) *metadata = std::move(read);
    return picture;
  });
}

}  // namespace pixtrel::imaging
