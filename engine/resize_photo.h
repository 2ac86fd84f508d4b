#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/output.h"
#include "engine/run_report.h"
#include "imaging/picture.h"

namespace pixtrel::engine {

// Where a pw x ph photo goes on a W x H canvas: the whole canvas, unless keep_aspect is set and
// same_size is not, in which case the photo's aspect ratio is kept and the box is centred.
imaging::Rect PlacementRect(int canvas_width, int canvas_height, int photo_width, int photo_height,
                            bool keep_aspect, bool same_size);

// The output path without its extension, e.g. "/p/IMG_01-800X600" next to the photo or
// "/out/IMG_01__800X600_KeepAspectRatio" in a save path.
std::string OutputStem(const std::string& photo_path, int width, int height, bool keep_aspect,
                       bool save_to_original, const std::string& save_path);

// A photo loaded once for all the entries of a run, or the reason it could not be.
struct LoadedPhoto {
  std::shared_ptr<const imaging::Picture> picture;
  std::string error;  // set when picture is null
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
};
PairSettings MakePairSettings(const ResizeEntry& entry, int width, int height);

// A resize entry converted once for a whole run: its settings, or the error its size texts give
// (Height is converted before Width, so a bad Height is the one named).
struct ConvertedEntry {
  PairSettings settings;
  std::optional<ConversionError> error;
};
ConvertedEntry ConvertEntry(const ResizeEntry& entry);

// What one photo and entry become before anything touches the disk: the encoded file, or why not.
struct PreparedPair {
  enum class Outcome { kEncoded, kReadFailed, kResizeFailed, kUnsupported, kEncodeFailed };
  Outcome outcome = Outcome::kEncoded;
  std::string reason;
  std::string extension;
  ByteBuffer bytes;
};

// Loads nothing and writes nothing: makes the canvas, draws the photo, encodes. Thread safe.
PreparedPair PreparePair(const LoadedPhoto& photo, const std::string& photo_path,
                         const PairSettings& settings);

// Makes the save directory, picks the free name and writes. Returns the pair's outcome with its
// photo path, output path, extension, reason and time; the list indices are left 0 for the caller.
// Nothing escapes.
PairOutcome CommitPair(const PreparedPair& pair, const std::string& photo_path,
                       const PairSettings& settings);

// Makes one output file from one photo and one entry, and reports the pair's outcome (indices 0)
// to `report`: exactly one outcome, whether the file was written or not (a photo row whose file is
// missing is the caller's business); nothing escapes.
void ResizePhoto(RunReport& report, const std::string& photo_path, int width, int height,
                 const std::string& same_size, const std::string& keep_aspect,
                 const std::string& save_to_original, const std::string& save_path,
                 const std::string& same_format, const std::string& file_format);

}  // namespace pixtrel::engine
