#include "engine/resize_photo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "engine/animation_pair.h"
#include "engine/entries.h"
#include "engine/jpeg_to_jxl.h"
#include "engine/output.h"
#include "engine/pair_memory.h"
#include "engine/paths.h"
#include "engine/save_directory.h"
#include "imaging/colour.h"
#include "imaging/load_picture.h"
#include "imaging/pixel_budget.h"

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
                       bool save_to_original, const std::string& save_path,
                       const ResizeOptions& options) {
  const std::string size = options.mode == SizeMode::kPercent
                               ? std::to_string(width) + "Percent"
                               : std::to_string(width) + "X" + std::to_string(height);
  std::string stem = save_to_original
                         ? ExtractFileDir(photo_path) + ExtractBaseName(photo_path) + "-" + size
                         : save_path + kPathSeparator + ExtractBaseName(photo_path) + "__" + size;
  if (keep_aspect) stem += "_KeepAspectRatio";
  return stem + OptionsNameSuffix(options);
}

namespace {

// A side scaled by `factor`, rounded, never below one pixel. A side too large for an int is held
// at a size the canvas check then refuses.
int ScaledSide(int side, long double factor) {
  return static_cast<int>(std::clamp<long double>(std::roundl(side * factor), 1.0L, 1.0e9L));
}

imaging::Rect Centred(int canvas_width, int canvas_height, int width, int height) {
  const int left = canvas_width / 2 - width / 2;
  const int top = canvas_height / 2 - height / 2;
  return {left, top, left + width, top + height};
}

}  // namespace

Placement PlacePhoto(const PairSettings& s, int photo_width, int photo_height) {
  const ResizeOptions& o = s.options;
  if (s.same_size || photo_width <= 0 || photo_height <= 0) {
    const int w = s.same_size ? photo_width : s.width;
    const int h = s.same_size ? photo_height : s.height;
    return {w, h, PlacementRect(w, h, photo_width, photo_height, s.keep_aspect, s.same_size)};
  }
  const long double pw = photo_width;
  const long double ph = photo_height;
  switch (o.mode) {
    case SizeMode::kCanvas: {
      Rect box = PlacementRect(s.width, s.height, photo_width, photo_height, s.keep_aspect, false);
      if (o.only_shrink && (box.Width() > photo_width || box.Height() > photo_height)) {
        // Never enlarged: a side that would grow keeps the photo's size (both, with the aspect).
        int w = std::min(box.Width(), photo_width);
        int h = std::min(box.Height(), photo_height);
        if (s.keep_aspect) {
          w = photo_width;
          h = photo_height;
        }
        box = Centred(s.width, s.height, w, h);
      }
      return {s.width, s.height, box};
    }
    case SizeMode::kFit:
    case SizeMode::kFill: {
      if (s.width <= 0 || s.height <= 0) return {s.width, s.height, {0, 0, s.width, s.height}};
      const long double sx = s.width / pw;
      const long double sy = s.height / ph;
      long double scale = o.mode == SizeMode::kFit ? std::min(sx, sy) : std::max(sx, sy);
      if (o.only_shrink) scale = std::min(scale, 1.0L);
      const int w = ScaledSide(photo_width, scale);
      const int h = ScaledSide(photo_height, scale);
      if (o.mode == SizeMode::kFit) return {w, h, {0, 0, w, h}};
      const int cw = std::min(s.width, w);
      const int ch = std::min(s.height, h);
      return {cw, ch, Centred(cw, ch, w, h)};
    }
    case SizeMode::kPercent: {
      if (s.width <= 0) return {0, 0, {}};
      const long double scale = o.only_shrink ? std::min(s.width, 100) / 100.0L : s.width / 100.0L;
      const int w = ScaledSide(photo_width, scale);
      const int h = ScaledSide(photo_height, scale);
      return {w, h, {0, 0, w, h}};
    }
  }
  return {s.width, s.height, {0, 0, s.width, s.height}};
}

namespace {

// Enters the save path, making every missing level of it; false with the reason when that fails
// or the path is empty.
bool MakeSaveDirectory(const std::string& save_path, UniqueFd& directory, std::string& why) {
  if (save_path.empty()) return false;
  try {
    directory = OpenSaveDirectory(save_path, DirectoryWalk::kMake);
  } catch (const DirectoryError& e) {
    why = e.what();
    return false;
  }
  return true;
}

// The photo's own pixels where the canvas would be an exact copy of them as the encoder sees
// them: an opaque raster photo drawn whole onto a canvas of its own size, for an encoder that
// reads only the colour bytes. Null otherwise.
const Bitmap* PhotoAsCanvas(const imaging::Picture& picture, int width, int height, const Rect& box,
                            const imaging::Format* format) {
  const auto* raster = dynamic_cast<const imaging::RasterPicture*>(&picture);
  if (raster == nullptr || raster->Image().alpha != imaging::Alpha::kNone) return nullptr;
  // A photo kept with fewer pixels than its size (reduced on loading) is always drawn.
  const Bitmap& pixels = raster->Image().pixels;
  if (width != pixels.Width() || height != pixels.Height() || width != picture.Width() ||
      height != picture.Height() || box != Rect{0, 0, width, height}) {
    return nullptr;
  }
  return format != nullptr && format->encodes_colour_only ? &pixels : nullptr;
}

std::string Reason(const std::exception& e) {
  return dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "out of memory" : e.what();
}

std::optional<imaging::ImageErrorKind> KindOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
    return imaging::ImageErrorKind::kOutOfMemory;
  }
  if (const auto* image_error = dynamic_cast<const imaging::ImageError*>(&e)) {
    return image_error->Kind();
  }
  return std::nullopt;
}

// Converts the loaded photo to sRGB where its profile asks for it and an entry of `entries` draws
// it so: in place when no entry needs its own colours, else as a copy beside it. A profile that
// gives no conversion, or does not fit the pixels, leaves the photo as it is.
void ConvertForEntries(std::unique_ptr<imaging::Picture>& picture,
                       const imaging::PhotoMetadata& metadata, const std::string& photo_path,
                       const std::vector<ConvertedEntry>& entries, LoadedPhoto& photo) {
  bool srgb = false;  // an entry draws the photo in sRGB
  bool own = false;   // an entry draws it in the colours its profile states
  for (const ConvertedEntry& e : entries) {
    if (!e.error) (DrawsInSrgb(e.settings, photo_path, metadata.icc) ? srgb : own) = true;
  }
  auto* raster = dynamic_cast<imaging::RasterPicture*>(picture.get());
  if (raster == nullptr || !srgb) return;
  const std::unique_ptr<const imaging::SrgbConversion> conversion =
      imaging::SrgbConversion::For(metadata.icc);
  if (!conversion || !conversion->Fits(raster->Image())) return;
  const int width = raster->Width();
  const int height = raster->Height();
  imaging::RasterImage image = own ? raster->Image() : raster->TakeImage();
  conversion->Apply(image);
  photo.srgb = std::make_shared<const imaging::RasterPicture>(std::move(image), width, height);
  if (!own) picture.reset();
}

// Loads the photo, with its metadata when `with_metadata`; with `entries` as well, converted for
// them (ConvertForEntries).
LoadedPhoto LoadPhotoWith(const std::string& photo_path, const imaging::PixelNeed& need,
                          const imaging::PixelNeed& preview_need, bool with_metadata,
                          const std::vector<ConvertedEntry>* entries) {
  LoadedPhoto photo;
  struct stat st {};
  // cp's rule: the copy is never readable by more people than the photo is.
  if (::stat(photo_path.c_str(), &st) == 0) photo.mode = st.st_mode & 0666;
  try {
    if (with_metadata) {
      auto metadata = std::make_shared<imaging::PhotoMetadata>();
      std::unique_ptr<imaging::Picture> picture =
          imaging::LoadPicture(photo_path, need, preview_need, metadata.get());
      if (entries != nullptr) ConvertForEntries(picture, *metadata, photo_path, *entries, photo);
      if (picture) {
        photo.picture = std::move(picture);
      } else {
        photo.picture = photo.srgb;
      }
      photo.metadata = std::move(metadata);
    } else {
      photo.picture = imaging::LoadPicture(photo_path, need, preview_need, nullptr);
    }
  } catch (const std::exception& e) {
    photo.error = Reason(e);
    photo.picture = nullptr;
    photo.srgb = nullptr;
    photo.error_kind = KindOf(e);
  }
  return photo;
}

}  // namespace

LoadedPhoto LoadPhoto(const std::string& photo_path) {
  return LoadPhotoWith(photo_path, nullptr, nullptr, false, nullptr);
}

bool DrawsInSrgb(const PairSettings& s, const std::string& photo_path,
                 const imaging::ByteBuffer& icc) {
  if (s.options.convert_to_srgb || s.options.metadata == MetadataKept::kNone) return true;
  // Only an RGB profile is carried (see imaging::MetadataForOutput).
  if (imaging::ProfileColourSpace(icc) != "RGB ") return true;
  const imaging::Format* format = OutputFormat(
      ChooseOutputExtension(photo_path, s.same_format, s.file_format), IsFlagSet(s.same_format));
  return format == nullptr || (format->metadata_kept & imaging::kIccProfilePart) == 0;
}

LoadedPhoto LoadPhoto(const std::string& photo_path, const std::vector<ConvertedEntry>& entries) {
  const auto every = [&entries](auto holds) {
    return std::all_of(entries.begin(), entries.end(), [&](const ConvertedEntry& e) {
      return !e.error && holds(e.settings.options);
    });
  };
  const bool all_smooth =
      every([](const ResizeOptions& o) { return o.resampling == Resampling::kSmooth; });
  // A camera raw has no one true rendering that nearest-pixel drawing would copy exactly: its
  // camera's preview stands in for entries of either sampling.
  const bool preview_allowed =
      every([](const ResizeOptions& o) { return o.raw_preview == RawPreview::kAuto; });
  // The largest box any entry draws the photo into; the photo's own size where an entry keeps it.
  const imaging::PixelNeed largest_box = [&entries](int width, int height) {
    std::pair<int, int> need{0, 0};
    for (const ConvertedEntry& entry : entries) {
      const Placement place = PlacePhoto(entry.settings, width, height);
      need.first = std::max(need.first, place.box.Width());
      need.second = std::max(need.second, place.box.Height());
    }
    return need;
  };
  // The metadata is read for every photo: its profile decides whether the photo is converted.
  return LoadPhotoWith(photo_path, all_smooth ? largest_box : nullptr,
                       preview_allowed ? largest_box : nullptr, true, &entries);
}

PairSettings MakePairSettings(const ResizeEntry& entry, int width, int height) {
  return {width,
          height,
          IsFlagSet(entry.same_size),
          IsFlagSet(entry.keep_aspect),
          IsFlagSet(entry.save_to_original),
          entry.save_path,
          entry.same_format,
          entry.file_format,
          entry.options};
}

PairSettings InPhotoFolder(PairSettings settings, const std::string& folder) {
  if (!folder.empty() && !settings.save_to_original && !settings.save_path.empty()) {
    settings.save_path = JoinPath(settings.save_path, folder);
  }
  return settings;
}

PreparedPair PreparePair(const LoadedPhoto& photo, const std::string& photo_path,
                         const PairSettings& s, bool dry_run) {
  using Outcome = PreparedPair::Outcome;
  PreparedPair pair;
  if (!photo.picture) {
    pair.outcome = Outcome::kReadFailed;
    pair.reason = photo.error;
    pair.error_kind = photo.error_kind;
    return pair;
  }
  const bool in_srgb = photo.srgb && DrawsInSrgb(s, photo_path, photo.metadata->icc);
  const imaging::Picture& picture = in_srgb ? *photo.srgb : *photo.picture;
  const std::string extension = ChooseOutputExtension(photo_path, s.same_format, s.file_format);
  const imaging::Format* format = OutputFormat(extension, IsFlagSet(s.same_format));
  const imaging::Sampling sampling = s.options.resampling == Resampling::kSmooth
                                         ? imaging::Sampling::kSmooth
                                         : imaging::Sampling::kNearest;
  const auto fail = [&pair](Outcome outcome, const std::exception& e) {
    pair.outcome = outcome;
    pair.reason = Reason(e);
    pair.error_kind = KindOf(e);
  };
  Placement place;
  try {
    place = PlacePhoto(s, picture.Width(), picture.Height());
    imaging::CheckPictureSize(place.width, place.height, "canvas",
                              imaging::ImageErrorKind::kUnsupported);
  } catch (const std::exception& e) {
    fail(Outcome::kResizeFailed, e);
    return pair;
  }
  // Outputs not drawn from the picture: a JPEG recoded as JPEG XL from its coded data, and an
  // animation drawn frame by frame.
  if (!dry_run && format != nullptr) {
    try {
      imaging::OutputCharge output;
      std::optional<ByteBuffer> made;
      {
        const imaging::MemoryCharge encoding(EncodeCost(format, place.width, place.height));
        made = JxlFromJpegCodedData(photo_path, picture, s, extension);
      }
      if (!made) made = AnimationOfPhoto(photo_path, picture, s, *format, place, sampling);
      if (made) {
        pair.extension = extension;
        pair.mode = photo.mode;
        pair.bytes = std::move(*made);
        pair.bytes_charge = output.Take(pair.bytes.capacity());
        return pair;
      }
    } catch (const std::exception& e) {
      pair.extension = extension;
      pair.mode = photo.mode;
      fail(Outcome::kEncodeFailed, e);
      return pair;
    }
  }
  Bitmap canvas;
  const Bitmap* source = nullptr;  // what is encoded: the canvas, or the photo where it is the same
  try {
    if (!dry_run) {
      source = PhotoAsCanvas(picture, place.width, place.height, place.box, format);
      if (source == nullptr) {
        canvas = imaging::DrawOnBackground(picture, place.width, place.height, place.box,
                                           s.options.background, sampling);
        source = &canvas;
      }
    }
  } catch (const std::exception& e) {
    fail(Outcome::kResizeFailed, e);
    return pair;
  }
  pair.extension = extension;
  pair.mode = photo.mode;
  if (format == nullptr) {
    pair.outcome = Outcome::kUnsupported;
    return pair;
  }
  if (dry_run) return pair;
  try {
    imaging::EncodeSettings encode{s.options.quality};
    encode.icon_sizes = s.options.icon_sizes;
    encode.sampling = sampling;
    imaging::PhotoMetadata kept;
    if (s.options.metadata != MetadataKept::kNone && photo.metadata) {
      kept = imaging::MetadataForOutput(*photo.metadata, place.width, place.height,
                                        s.options.metadata == MetadataKept::kKeep);
      if (in_srgb && !kept.icc.empty()) kept.icc = imaging::SrgbProfile();
      encode.metadata = &kept;
    }
    const imaging::MemoryCharge encoding(EncodeCost(format, place.width, place.height));
    imaging::OutputCharge output;
    pair.bytes = format->encode(*source, encode);
    pair.bytes_charge = output.Take(pair.bytes.capacity());
    if (pair.bytes.empty()) {
      pair.outcome = Outcome::kEncodeFailed;
      pair.reason = "the encoder produced no data";
      pair.error_kind = imaging::ImageErrorKind::kUnsupported;
    }
  } catch (const std::exception& e) {
    pair.outcome = Outcome::kEncodeFailed;
    pair.reason = Reason(e);
    pair.error_kind = KindOf(e);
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

namespace {

// Gives the file just written under `name` (in `directory`, or by its path where that is -1) the
// photo's modification time. Where that cannot be done the file keeps the time it was written at:
// it is written all the same.
void KeepPhotoDate(const std::string& photo_path, int directory, const std::string& name) {
  struct stat photo {};
  if (::stat(photo_path.c_str(), &photo) != 0) return;
  const timespec times[2] = {{0, UTIME_OMIT}, photo.st_mtim};
  const std::string target = directory >= 0 ? ExtractFileName(name) : name;
  ::utimensat(directory >= 0 ? directory : AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

PairOutcome CommitPair(const PreparedPair& pair, const std::string& photo_path,
                       const PairSettings& s, DryRunDisk* dry_run, SaveMemory* memory) {
  using Outcome = PreparedPair::Outcome;
  PairOutcome outcome;
  outcome.photo_path = photo_path;
  outcome.extension = pair.extension;
  outcome.reason = pair.reason;
  outcome.error_kind = pair.error_kind;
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
  // format still leaves the new directories behind. The file is then created in the directory
  // entered here, whatever its path comes to name meanwhile.
  UniqueFd directory;
  if (!s.save_to_original) {
    std::string why = "the save path is empty";
    const bool made = !s.save_path.empty() &&
                      (dry_run != nullptr ? dry_run->MakeDirectory(s.save_path, &why)
                                          : MakeSaveDirectory(s.save_path, directory, why));
    if (!made) {
      outcome.save_path = s.save_path;
      outcome.reason = why;  // an encoding error, if any, never came to matter
      outcome.error_kind.reset();
      return finish(PairStatus::kSavePathInvalid);
    }
  }
  if (pair.outcome == Outcome::kUnsupported) return finish(PairStatus::kUnsupportedFormat);
  outcome.output_path = OutputStem(photo_path, s.width, s.height, s.keep_aspect, s.save_to_original,
                                   s.save_path, s.options) +
                        pair.extension;
  if (pair.outcome == Outcome::kEncodeFailed) return finish(PairStatus::kWriteFailed);
  if (dry_run != nullptr) {
    if (const int error = dry_run->CreationError(ExtractFileDir(outcome.output_path))) {
      outcome.reason = std::strerror(error);
      return finish(PairStatus::kWriteFailed);
    }
    outcome.output_path = dry_run->TakeName(outcome.output_path);
    return finish(PairStatus::kWritten);
  }
  try {
    SaveGraphicUnique(pair.bytes, outcome.output_path, {directory.Get(), pair.mode, memory});
  } catch (const std::exception& e) {
    outcome.reason = Reason(e);
    outcome.error_kind = KindOf(e);
    return finish(PairStatus::kWriteFailed);
  }
  if (s.options.keep_dates) KeepPhotoDate(photo_path, directory.Get(), outcome.output_path);
  return finish(PairStatus::kWritten);
}

void ResizePhoto(RunReport& report, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format) {
  const PairSettings settings = MakePairSettings({.width = "",
                                                  .height = "",
                                                  .same_size = same_size,
                                                  .keep_aspect = keep_aspect,
                                                  .save_to_original = save_to_original,
                                                  .save_path = save_path,
                                                  .same_format = same_format,
                                                  .file_format = file_format},
                                                 width, height);
  const std::vector<ConvertedEntry> entries = {{settings, std::nullopt}};
  report.PairFinished(CommitPair(PreparePair(LoadPhoto(photo_path, entries), photo_path, settings),
                                 photo_path, settings));
}

}  // namespace pixtrel::engine
