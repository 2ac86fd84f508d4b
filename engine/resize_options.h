#pragma once

// The options a resize entry has beyond its eight fixed fields: how the photo is sampled and sized,
// the quality of the formats that take one, the background colour, the metadata kept, how a JPEG
// becomes JPEG XL, the sizes of an icon and the frames of an animation kept. Each has a default
// that gives the fixed behaviour; list files store an option under its own key only when it is away
// from its default.
//
// Each option is described once, by one row of the table OptionKeys() gives: its key and caption,
// the kind of value it takes, its command-line spellings and help, the piece it adds to the output
// name, its place in the Resize Setup dialog and the message there for a value it refuses. The
// list files, the list columns, the dialog, pixtrel-batch's arguments and --help, its manual page
// and its shell completion are all made from that table.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// How a JPEG photo kept at its own size becomes a JPEG XL file.
enum class JxlFromJpeg {
  kLossless,  // its JPEG coded data recoded as they are, where it can be (see jpeg_to_jxl.h)
  kPixels,    // its pixels encoded at the entry's quality, as any other photo's
};

// Which frames of an animated photo (GIF, WebP) an output in a format with frames holds.
enum class FramesKept {
  kFirst,  // the first, as a still photo's picture
  kAll,    // every one, each drawn as the first would be, with the delays and the loop count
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
  bool keep_dates = false;  // the written file gets the photo's modification time
  JxlFromJpeg jxl_from_jpeg = JxlFromJpeg::kLossless;
  // The sides (1 to imaging::kMaxIconSide, ascending, each once) of the square images an ICO output
  // holds, each the canvas drawn at that size; empty for one image of the canvas itself.
  std::vector<int> icon_sizes;
  FramesKept frames = FramesKept::kFirst;
  bool operator==(const ResizeOptions&) const = default;
};

// An option text that is not one of its values; the message says what the values are.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an option's text may be, and so the control that edits it.
enum class OptionKind {
  kChoice,        // one of its named values (a combo box)
  kFlag,          // "Yes" or "No" (a check box)
  kIntegerRange,  // a whole number in decimal digits from min to max (a text field)
  kColour,        // "#RRGGBB" (a text field)
  kIntegerList,   // whole numbers from min to max, separated by commas, as "16,32,48,256"
};

// One value of a choice or a flag.
struct OptionValue {
  const char* text;               // as a list file stores it, e.g. "KeepWithoutLocation"
  const char* caption = nullptr;  // as the dialog shows it, when that differs from `text`
  const char* name_piece = "";    // what it adds to the output name, e.g. "_Fit"
};

// One way to give an option on pixtrel-batch's command line.
struct OptionSpelling {
  const char* name;                // the long option without its "--", e.g. "quality"
  char short_name = 0;             // its one-letter form, or 0
  const char* value = nullptr;     // what a flag form ("--fit") sets; null for one taking a text
  const char* argument = nullptr;  // the name of the text it takes in --help, e.g. "N"
  // Its text in --help, after the option; each "\n" goes on in the next line, indented. Like
  // `manual` and a tooltip, it is shown through OptionText().
  const char* help = "";
  // Its paragraph in the manual page, as plain sentences.
  const char* manual = "";
};

// A group box of the Resize Setup dialog that holds options.
struct OptionGroup {
  const char* caption;  // e.g. "Quality and size"
  const char* name;     // the group box's object name, e.g. "QualityGroup"
};

// Where an option stands in the Resize Setup dialog.
struct OptionPlace {
  const OptionGroup* group = nullptr;
  const char* label = "";  // before its control, e.g. "Mode:"; a flag's is its check box's text
  const char* tooltip = nullptr;
  // What a screen reader says of its control beside the label; null where the tooltip says it.
  const char* description = nullptr;
};

// One option: everything that shows it, reads it or writes it works from this row.
struct OptionKey {
  const char* key;      // in the resize list file
  const char* caption;  // the list column's caption
  OptionKind kind = OptionKind::kChoice;
  std::span<const OptionValue> values = {};  // a choice's values (a flag's are No and Yes)
  int min = 0;  // the range of an integer, or of each integer of a list
  int max = 0;
  // Where its spellings stand in pixtrel-batch's --help and its piece in the output name, the
  // lowest first. pixtrel-batch's own entry arguments (--size, --keep-aspect, --format, --out)
  // take places between.
  int order = 0;
  std::span<const OptionSpelling> spellings = {};
  // What a flag that is set adds to the output name, or what precedes the text of an integer,
  // list or colour away from its default (without its "#"); null for none. A choice's pieces are
  // its values'.
  const char* name_piece = nullptr;
  OptionPlace dialog = {};
  // The dialog's message for a text it refuses; null where its control can only give valid ones.
  const char* check_message = nullptr;
  // Its text from the options, and the reading of a text into the options (letter case ignored;
  // throws OptionError for a value it does not know, leaving the options as they were).
  std::string (*format)(const ResizeOptions& options) = nullptr;
  void (*parse)(const std::string& text, ResizeOptions& options) = nullptr;

  // The text of the default options.
  std::string DefaultText() const;
  // What it adds to the output name for `options`: nothing at its default.
  std::string NamePiece(const ResizeOptions& options) const;
};

// A help text, manual paragraph or tooltip of the table as it is shown: "{formats taking
// quality}", "{formats keeping metadata}" and "{formats keeping no metadata}" in it stand for the
// display names of those written formats ("JPEG, WebP and AVIF", `last` joining the last two),
// from the table of formats.
std::string OptionText(const char* text, std::string_view last = "and");

// Every option, in the order of the list columns, of the keys in a list file and of the dialog.
std::span<const OptionKey> OptionKeys();

// The option of that key (exact spelling); throws std::out_of_range for another.
const OptionKey& FindOptionKey(const std::string& key);

// What the output name adds for options away from their defaults, e.g. "_Fit_Smooth_Q80": the
// options' pieces in their order. Empty when every option is at its default. Percent is not here:
// it changes the size part of the name; nor are the metadata, which leaves the picture as it is,
// the ways a JPEG becomes JPEG XL and an icon holds its sizes, which start from the same canvas,
// and the frames kept, each drawn as the first would be.
std::string OptionsNameSuffix(const ResizeOptions& options);

// "a, b or c": a list of values as the messages and help texts give them.
std::string ValueList(std::span<const OptionValue> values);

// The readings of an integer and of a list of them, as the kinds kIntegerRange and kIntegerList
// take them: decimal digits only, no more of them than `max` has, each from `min` to `max` (min >=
// 0), so "90" and not "+90", " 90", "0x5A" or "0090"; a list separates them by commas ("16,32"),
// and "" is a list of none. Throw OptionError saying what is expected.
int ParseWholeNumber(const std::string& text, int min, int max);
std::vector<int> ParseWholeNumbers(const std::string& text, int min, int max);
std::string FormatWholeNumbers(const std::vector<int>& values);

}  // namespace pixtrel::engine
