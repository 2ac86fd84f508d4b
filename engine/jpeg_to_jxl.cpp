#include "engine/jpeg_to_jxl.h"

#include "engine/paths.h"
#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "imaging/metadata.h"

namespace pixtrel::engine {

namespace {

// Whether the options leave a photo drawn at its own size as it is. The ones that cannot change
// it there (how it is scaled, sized and placed, what shows under transparency a JPEG has none of,
// the settings of other encoders) are set aside; any other, such as one added later, sends the
// pair through the pixels until it is set aside here.
bool KeepsPixelsAtOwnSize(const ResizeOptions& options) {
  ResizeOptions rest = options;
  const ResizeOptions defaults;
  rest.resampling = defaults.resampling;
  rest.mode = defaults.mode;
  rest.only_shrink = defaults.only_shrink;
  rest.quality = defaults.quality;
  rest.background = defaults.background;
  rest.metadata = defaults.metadata;
  rest.jxl_from_jpeg = defaults.jxl_from_jpeg;
  rest.icon_sizes = defaults.icon_sizes;
  rest.frames = defaults.frames;  // a JPEG has one
  return rest == defaults;
}

}  // namespace

std::optional<ByteBuffer> JxlFromJpegCodedData(const std::string& photo_path,
                                               const imaging::Picture& picture,
                                               const PairSettings& settings,
                                               const std::string& extension) {
  const ResizeOptions& options = settings.options;
  if (extension != ".jxl" || options.jxl_from_jpeg != JxlFromJpeg::kLossless ||
      !settings.same_size || !KeepsPixelsAtOwnSize(options)) {
    return std::nullopt;
  }
  const std::string photo_extension = ExtractFileExt(photo_path);  // with its dot
  const imaging::Format* format =
      photo_extension.size() > 1 ? imaging::FindFormat(photo_extension.substr(1)) : nullptr;
  if (format == nullptr || format->name != "jpeg") return std::nullopt;
  try {
    const ByteBuffer jpeg = imaging::ReadFileBytes(photo_path);
    if (imaging::JpegFrameSize(jpeg) != std::pair{picture.Width(), picture.Height()}) {
      return std::nullopt;
    }
    const imaging::PhotoMetadata own = imaging::ReadJpegMetadata(jpeg);
    if (const auto tree = imaging::ReadExifTree(own.exif)) {
      const auto orientation = tree->Number(imaging::ExifTree::kIfd0, 0x0112);
      if (orientation && *orientation != 1) return std::nullopt;
    }
    switch (options.metadata) {
      case MetadataKept::kKeep:
        return imaging::TranscodeJpegToJxl(jpeg, picture.Width(), picture.Height());
      case MetadataKept::kKeepWithoutLocation: {
        const imaging::PhotoMetadata kept =
            imaging::MetadataForOutput(own, picture.Width(), picture.Height(), false);
        return imaging::TranscodeJpegToJxl(imaging::JpegWithMetadata(jpeg, &kept), picture.Width(),
                                           picture.Height());
      }
      case MetadataKept::kNone:
        if (!own.icc.empty()) return std::nullopt;
        return imaging::TranscodeJpegToJxl(imaging::JpegWithMetadata(jpeg, nullptr),
                                           picture.Width(), picture.Height());
    }
  } catch (const imaging::ImageError&) {
    // libjxl cannot keep this JPEG, or the file is gone or changed: the pixels it was loaded with
    // still make the output.
  }
  return std::nullopt;
}

}  // namespace pixtrel::engine
