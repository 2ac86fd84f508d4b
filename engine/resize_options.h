#pragma once

// The options a resize entry has beyond its eight fixed fields: how the photo is sampled and sized,
// the quality of the formats that take one, the background colour and the metadata kept. Each has a
// default that gives the fixed behaviour; list files store an option under its own key only when it
// is away from its default.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace pixtrel::engine {

enum class Resampling { kNearest, kSmooth };

enum class SizeMode {
  kCanvas,   // a Width x Height canvas, the photo stretched or letterboxed by Keep Aspect Ratio
  kFit,      // scaled to fit inside Width x Height, aspect kept; the output has the scaled size
  kFill,     // scaled to cover Width x Height, aspect kept, the centre cropped
  kPercent,  // Width is a percentage of the photo's size; Height is not used
};

// What an output carries of the photo's EXIF, colour profile and XMP.
enum class MetadataKept {
  kNone,                 // nothing: the output holds its pixels only
  kKeep,                 // all of it, made fit for the output (see imaging::MetadataForOutput)
  kKeepWithoutLocation,  // as kKeep, without where the photo was taken or what place it shows
};

// Whether a camera raw may be drawn from the preview the camera stored in it (see LoadPhoto)
// rather than developed.
enum class RawPreview {
  kAuto,   // where the preview is as large as every entry of the run draws the photo
  kNever,  // always developed
};

inline constexpr int kDefaultQuality = 90;
inline constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;

struct ResizeOptions {
  Resampling resampling = Resampling::kNearest;
  SizeMode mode = SizeMode::kCanvas;
  bool only_shrink = false;              // a photo smaller than the target keeps its size
  int quality = kDefaultQuality;         // 1 to 100, for the encoders that take one
  std::uint32_t background = kWhiteRgb;  // 0xRRGGBB: the letterbox and under transparency
  MetadataKept metadata = MetadataKept::kNone;
  // The photo is drawn in sRGB even where the output would carry its profile, and the output then
  // carries an sRGB profile in place of the photo's. (Where the output carries no profile, a photo
  // with one is always drawn in sRGB.)
  bool convert_to_srgb = false;
  // Not yet an option of the list files, the window or the command line.
  RawPreview raw_preview = RawPreview::kAuto;
  bool operator==(const ResizeOptions&) const = default;
};

// An option text that is not one of its values; the message says what the values are.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One option as text: its key in the resize list file, its list column caption, its text
// from the options, and the reading of a text into the options (letter case ignored; throws
// OptionError for a value it does not know).
struct OptionKey {
  const char* key;
  const char* caption;  // the list column's caption
  std::string (*format)(const ResizeOptions& options);
  void (*parse)(const std::string& text, ResizeOptions& options);
};

// Every option, in the order of the list columns and of the keys in a list file.
std::span<const OptionKey> OptionKeys();

// The option of that key (exact spelling); throws std::out_of_range for another.
const OptionKey& FindOptionKey(const std::string& key);

// What the output name adds for options away from their defaults, e.g. "_Fit_Smooth_Q80"; empty
// when every option is at its default. Percent is not here: it changes the size part of the name;
// nor is the metadata, which leaves the picture as it is.
std::string OptionsNameSuffix(const ResizeOptions& options);

}  // namespace pixtrel::engine
