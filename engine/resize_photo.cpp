#include "engine/resize_photo.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "engine/entries.h"
#include "engine/output.h"
#include "engine/paths.h"
#include "imaging/load_picture.h"

namespace pixtrel::engine {

using imaging::Bitmap;
using imaging::Rect;

Rect PlacementRect(int canvas_width, int canvas_height, int photo_width, int photo_height,
                   bool keep_aspect, bool same_size) {
  const Rect whole{0, 0, canvas_width, canvas_height};
  if (!keep_aspect || same_size || canvas_height <= 0 || photo_height <= 0 || photo_width <= 0) {
    return whole;
  }
  const long double d = static_cast<long double>(canvas_width) / canvas_height -
                        static_cast<long double>(photo_width) / photo_height;
  if (d > 0.001L) {
    const int box = static_cast<int>(
        std::llround(static_cast<long double>(canvas_height) * photo_width / photo_height));
    const int left = canvas_width / 2 - box / 2;
    return {left, 0, left + box, canvas_height};
  }
  if (d < -0.001L) {
    const int box = static_cast<int>(
        std::llround(static_cast<long double>(canvas_width) * photo_height / photo_width));
    const int top = canvas_height / 2 - box / 2;
    return {0, top, canvas_width, top + box};
  }
  return whole;
}

std::string OutputStem(const std::string& photo_path, int width, int height, bool keep_aspect,
                       bool save_to_original, const std::string& save_path) {
  const std::string size = std::to_string(width) + "X" + std::to_string(height);
  std::string stem = save_to_original
                         ? ExtractFileDir(photo_path) + ExtractBaseName(photo_path) + "-" + size
                         : save_path + kPathSeparator + ExtractBaseName(photo_path) + "__" + size;
  if (keep_aspect) stem += "_KeepAspectRatio";
  return stem;
}

namespace {

// Makes every missing level of the save path; false when that fails or the path is empty.
bool MakeSaveDirectory(const std::string& save_path) {
  if (save_path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(save_path, ec);
  if (ec) return false;
  return std::filesystem::is_directory(save_path, ec);
}

// The photo's own pixels where the canvas would be an exact copy of them as the encoder sees
// them: an opaque raster photo drawn whole onto a canvas of its own size, for an encoder that
// reads only the colour bytes. Null otherwise.
const Bitmap* PhotoAsCanvas(const imaging::Picture& picture, int width, int height, const Rect& box,
                            const std::string& extension) {
  const auto* raster = dynamic_cast<const imaging::RasterPicture*>(&picture);
  if (raster == nullptr || raster->Image().alpha != imaging::Alpha::kNone) return nullptr;
  if (width != picture.Width() || height != picture.Height() || box != Rect{0, 0, width, height}) {
    return nullptr;
  }
  const imaging::Format* format = OutputFormat(extension);
  return format != nullptr && format->encodes_colour_only ? &raster->Image().pixels : nullptr;
}

std::string Reason(const std::exception& e) {
  return dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "out of memory" : e.what();
}

}  // namespace

LoadedPhoto LoadPhoto(const std::string& photo_path) {
  LoadedPhoto photo;
  try {
    photo.picture = imaging::LoadPicture(photo_path);
  } catch (const std::exception& e) {
    photo.error = Reason(e);
  }
  return photo;
}

PairSettings MakePairSettings(const ResizeEntry& entry, int width, int height) {
  return {width,
          height,
          IsFlagSet(entry.same_size),
          IsFlagSet(entry.keep_aspect),
          IsFlagSet(entry.save_to_original),
          entry.save_path,
          entry.same_format,
          entry.file_format};
}

PreparedPair PreparePair(const LoadedPhoto& photo, const std::string& photo_path,
                         const PairSettings& s) {
  using Outcome = PreparedPair::Outcome;
  PreparedPair pair;
  if (!photo.picture) {
    pair.outcome = Outcome::kReadFailed;
    pair.reason = photo.error;
    return pair;
  }
  const imaging::Picture& picture = *photo.picture;
  const std::string extension = ChooseOutputExtension(photo_path, s.same_format, s.file_format);
  Bitmap canvas;
  const Bitmap* source = nullptr;  // what is encoded: the canvas, or the photo where it is the same
  try {
    const int canvas_width = s.same_size ? picture.Width() : s.width;
    const int canvas_height = s.same_size ? picture.Height() : s.height;
    imaging::CheckPictureSize(canvas_width, canvas_height, "canvas");
    const imaging::Rect box = PlacementRect(canvas_width, canvas_height, picture.Width(),
                                            picture.Height(), s.keep_aspect, s.same_size);
    source = PhotoAsCanvas(picture, canvas_width, canvas_height, box, extension);
    if (source == nullptr) {
      canvas = imaging::DrawOnWhite(picture, canvas_width, canvas_height, box);
      source = &canvas;
    }
  } catch (const std::exception& e) {
    pair.outcome = Outcome::kResizeFailed;
    pair.reason = Reason(e);
    return pair;
  }
  pair.extension = extension;
  try {
    if (!EncodeForExtension(*source, pair.extension, pair.bytes)) {
      pair.outcome = Outcome::kUnsupported;
    } else if (pair.bytes.empty()) {
      pair.outcome = Outcome::kEncodeFailed;
      pair.reason = "the encoder produced no data";
    }
  } catch (const std::exception& e) {
    pair.outcome = Outcome::kEncodeFailed;
    pair.reason = Reason(e);
  }
  return pair;
}

ConvertedEntry ConvertEntry(const ResizeEntry& entry) {
  ConvertedEntry converted;
  try {
    const int height = StrToInt(entry.height);
    const int width = StrToInt(entry.width);
    converted.settings = MakePairSettings(entry, width, height);
  } catch (const ConversionError& e) {
    converted.error = e;
  }
  return converted;
}

PairOutcome CommitPair(const PreparedPair& pair, const std::string& photo_path,
                       const PairSettings& s) {
  using Outcome = PreparedPair::Outcome;
  PairOutcome outcome;
  outcome.photo_path = photo_path;
  outcome.extension = pair.extension;
  outcome.reason = pair.reason;
  const auto finish = [&](PairStatus status) {
    outcome.status = status;
    outcome.time = std::chrono::system_clock::now();
    return outcome;
  };
  switch (pair.outcome) {
    case Outcome::kReadFailed:
      return finish(PairStatus::kReadFailed);
    case Outcome::kResizeFailed:
      return finish(PairStatus::kResizeFailed);
    default:
      break;
  }
  // The directory is made before the format is looked at, as the user sees it: an unsupported
  // format still leaves the new directories behind.
  if (!s.save_to_original && !MakeSaveDirectory(s.save_path)) {
    outcome.save_path = s.save_path;
    outcome.reason.clear();  // an encoding error, if any, never came to matter
    return finish(PairStatus::kSavePathInvalid);
  }
  if (pair.outcome == Outcome::kUnsupported) return finish(PairStatus::kUnsupportedFormat);
  outcome.output_path =
      OutputStem(photo_path, s.width, s.height, s.keep_aspect, s.save_to_original, s.save_path) +
      pair.extension;
  if (pair.outcome == Outcome::kEncodeFailed) return finish(PairStatus::kWriteFailed);
  try {
    SaveGraphicUnique(pair.bytes, outcome.output_path);
  } catch (const std::exception& e) {
    outcome.reason = Reason(e);
    return finish(PairStatus::kWriteFailed);
  }
  return finish(PairStatus::kWritten);
}

void ResizePhoto(RunReport& report, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format) {
  const PairSettings settings = MakePairSettings(
      {"", "", same_size, keep_aspect, save_to_original, save_path, same_format, file_format},
      width, height);
  report.PairFinished(
      CommitPair(PreparePair(LoadPhoto(photo_path), photo_path, settings), photo_path, settings));
}

}  // namespace pixtrel::engine
