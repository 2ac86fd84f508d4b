#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dry_run_disk.h"
#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/output.h"
#include "engine/run_report.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"
#include "imaging/pixel_budget.h"

namespace pixtrel::engine {

// Where a pw x ph photo goes on a W x H canvas: the whole canvas, unless keep_aspect is set and
// same_size is not, in which case the photo's aspect ratio is kept and the box is centred.
imaging::Rect PlacementRect(int canvas_width, int canvas_height, int photo_width, int photo_height,
                            bool keep_aspect, bool same_size);

// The output path without its extension, e.g. "/p/IMG_01-800X600" next to the photo or
// "/out/IMG_01__800X600_KeepAspectRatio" in a save path. Options away from their defaults add to
// it: Percent makes the size part "<width>Percent", the others add OptionsNameSuffix.
std::string OutputStem(const std::string& photo_path, int width, int height, bool keep_aspect,
                       bool save_to_original, const std::string& save_path,
                       const ResizeOptions& options = {});

// A photo loaded once for all the entries of a run, or the reason it could not be.
struct LoadedPhoto {
  std::shared_ptr<const imaging::Picture> picture;
  std::string error;                                  // set when picture is null
  std::optional<imaging::ImageErrorKind> error_kind;  // with `error`, where the fault has a kind
  // What the photo records beside its pixels; read only when an entry of the run keeps it or may
  // convert the photo's colours.
  std::shared_ptr<const imaging::PhotoMetadata> metadata;
  // The photo converted to sRGB through its profile (imaging::SrgbConversion), for the entries that
  // draw it in sRGB (see DrawsInSrgb); null when none does or the photo needs no conversion. The
  // same picture as `picture` when no entry draws the photo in its own colours.
  std::shared_ptr<const imaging::Picture> srgb;
  // The photo file's permission bits for reading and writing, which its outputs get (less the
  // umask); 0666 when unknown.
  mode_t mode = 0666;
};
LoadedPhoto LoadPhoto(const std::string& photo_path);

// The entry's texts a pair needs, with Width and Height already converted.
struct PairSettings {
  int width = 0;
  int height = 0;
  bool same_size = false;
  bool keep_aspect = false;
  bool save_to_original = false;
  std::string save_path;
  std::string same_format;
  std::string file_format;
  ResizeOptions options;
};

// The canvas a pair makes and where the photo goes on it (the box may reach past the canvas when
// the photo is cropped). With the default options: a width x height canvas (the photo's size with
// same_size) and PlacementRect. The options' modes and only_shrink change that as ResizeOptions
// says; with same_size every mode gives the photo's own size.
struct Placement {
  int width = 0;
  int height = 0;
  imaging::Rect box;
  bool operator==(const Placement&) const = default;
};
Placement PlacePhoto(const PairSettings& settings, int photo_width, int photo_height);
PairSettings MakePairSettings(const ResizeEntry& entry, int width, int height);

// The settings for a photo with a `folder` (see PhotoEntry): the folder goes below the save path,
// unless the entry saves next to the photo or has no save path (which stays invalid).
PairSettings InPhotoFolder(PairSettings settings, const std::string& folder);

// A resize entry converted once for a whole run: its settings, or the error its size texts give
// (Height is converted before Width, so a bad Height is the one named).
struct ConvertedEntry {
  PairSettings settings;
  std::optional<ConversionError> error;
};
ConvertedEntry ConvertEntry(const ResizeEntry& entry);

// True when the pair draws the photo in sRGB rather than in the colours its profile `icc` states:
// unless the output carries that profile (an RGB one, kept by the entry's metadata, in a format
// that keeps metadata) and the entry does not ask for sRGB.
bool DrawsInSrgb(const PairSettings& settings, const std::string& photo_path,
                 const imaging::ByteBuffer& icc);

// As LoadPhoto for a photo that every entry of `entries` is to draw: when all of them draw it
// smoothly and smaller, the photo may be kept with fewer pixels (see imaging::LoadPicture), and
// is then fit for those entries only. A camera raw is drawn from the preview the camera stored in
// it where that preview is at least as large as every entry's box and every entry allows it
// (RawPreview::kAuto), whatever their sampling. Its metadata is read, and where a profile says its
// colours are not sRGB's and an entry draws it in sRGB, the photo is converted once for all such
// entries (`srgb`); it is kept in its own colours beside that only when another entry needs them.
LoadedPhoto LoadPhoto(const std::string& photo_path, const std::vector<ConvertedEntry>& entries);

// What one photo and entry become before anything touches the disk: the encoded file, or why not.
struct PreparedPair {
  enum class Outcome { kEncoded, kReadFailed, kResizeFailed, kUnsupported, kEncodeFailed };
  Outcome outcome = Outcome::kEncoded;
  std::string reason;
  std::optional<imaging::ImageErrorKind> error_kind;  // with `reason`, where the fault has a kind
  std::string extension;
  ByteBuffer bytes;
  mode_t mode = 0666;  // the photo's, for the output file
  // The bytes' memory, counted by the budget of the thread that prepared the pair, if any, for as
  // long as the pair is kept.
  imaging::MemoryCharge bytes_charge;
};

// Loads nothing and writes nothing: makes the canvas, draws the photo (its sRGB conversion where
// DrawsInSrgb says so and the photo has one), encodes, with the photo's metadata made fit for the
// output where the entry keeps it (an sRGB profile in place of the photo's where the pixels drawn
// were converted). With `dry_run`
// only the canvas size is checked and the output format looked up: nothing is drawn or encoded,
// and `bytes` stays empty. Thread safe.
PreparedPair PreparePair(const LoadedPhoto& photo, const std::string& photo_path,
                         const PairSettings& settings, bool dry_run = false);

// Makes the save directory (see OpenSaveDirectory: a link another user may have planted on the
// way is not followed), picks the free name and writes the file into that directory with the
// photo's permission bits less the umask. Returns the pair's outcome with its photo path, output
// path, extension, reason (for an invalid save path, why it is not valid, where known) and time;
// the list indices are left 0 for the caller. Nothing escapes. `memory` is the run's (see
// SaveMemory), or null. With `dry_run` nothing is made or written: the outcome is the one the run
// would have, as `dry_run` tells, which then counts the directories and the file as made.
PairOutcome CommitPair(const PreparedPair& pair, const std::string& photo_path,
                       const PairSettings& settings, DryRunDisk* dry_run = nullptr,
                       SaveMemory* memory = nullptr);

// Makes one output file from one photo and one entry, and reports the pair's outcome (indices 0)
// to `report`: exactly one outcome, whether the file was written or not (a photo row whose file is
// missing is the caller's business); nothing escapes.
void ResizePhoto(RunReport& report, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format);

}  // namespace pixtrel::engine
