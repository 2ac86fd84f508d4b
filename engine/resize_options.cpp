/*
 * Builds a constant table, kKeys, whose rows each tie a member of ResizeOptions to its key, its
 * texts and the functions that write and read it. The templates Choice, Flag, IntegerRange, Colour
 * and the two list ones fill in a row's kind, values or limits and functions from the member
 * pointer, so that a row states just what is its own. Reading goes from a row's parse to the
 * shared parsers, which throw OptionError on text they refuse. Writing goes through format, whose
 * text also decides, by comparison with the default's, whether an option adds a piece to a file
 * name.
 */
#include "engine/resize_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/paths.h"
#include "engine/translatable.h"
#include "imaging/codecs/ico.h"
#include "imaging/formats.h"

namespace pixtrel::engine {

// The last value is joined with " or ", those before it with commas: "None, Keep or
// KeepWithoutLocation", but "No or Yes" for two. No values give an empty text.
std::string ValueList(std::span<const OptionValue> values) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) list += i + 1 == values.size() ? " or " : ", ";
    list += values[i].text;
  }
  return list;
}

namespace {

// The index of `text` among `values`, letter case ignored.
std::size_t ValueIndex(const std::string& text, std::span<const OptionValue> values) {
  // Both sides are folded, so "keepwithoutlocation" finds "KeepWithoutLocation" at index 2.
  // Callers turn the index straight into a flag or an enum value, so text that matches nothing
  // must throw here rather than give a number.
  const std::string lower = ToLowerAscii(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (lower == ToLowerAscii(values[i].text)) return i;
  }
  throw OptionError("expected " + ValueList(values));
}

std::string FormatRgb(std::uint32_t rgb) {
  // Eight bytes hold '#', six digits and the terminating null. The mask keeps the number within
  // six digits, since snprintf would cut a longer one short.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// The value 0 to 15, or -1 for anything else, which ParseRgb turns into its error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint32_t ParseRgb(const std::string& text) {
  // The length is tested first, so text[0] exists and the loop below reads exactly six digits.
  // Short forms such as "#FFF" are refused.
  if (text.size() != 7 || text[0] != '#') throw OptionError("expected #RRGGBB");
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) throw OptionError("expected #RRGGBB");
    // The shift binds tighter than the bitwise or: each digit moves the earlier ones up four bits
    // and fills the low four. "#FF8000" ends as 0xFF8000, and six digits never pass 24 bits.
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  return rgb;
}

// ReadInteger bounds the length of a text with this before it adds up any digits: 3 for a limit of
// 100.
std::size_t DecimalDigits(int value) { return std::to_string(value).size(); }

// Takes bare decimal digits: a sign, a space or an empty text is refused. The length limit comes
// from max and counts leading zeros, so with a max of 100 "007" reads as 7 but "0100" is refused,
// and the sum cannot pass 999 before the range is tested.
bool ReadInteger(std::string_view text, int min, int max, int& value) {
  if (text.empty() || text.size() > DecimalDigits(max)) return false;
  // Written before the text is known to be good, so a caller may use `value` only when the result
  // is true.
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= min && value <= max;
}

// The order matters: Flag uses index 0 for false and 1 for true, and NamePiece takes the second
// text to mean that a flag is set.
constexpr OptionValue kYesNo[] = {{"No"}, {"Yes"}};

// The rows of each kind: a row names its member of ResizeOptions once, and its kind gives the
// reading and the text of it.
template <auto Member, const auto& Values>
constexpr OptionKey Choice(OptionKey row) {
  // The template sets the kind, values and functions after the row is passed in, so a row that
  // gave them itself would have them overwritten.
  row.kind = OptionKind::kChoice;
  row.values = Values;
  // The enum's number is the index into Values, so the array must list its texts in the order of
  // the enumerators. An enumerator added without a text would be read past the end of the array.
  row.format = [](const ResizeOptions& o) {
    return std::string(Values[static_cast<std::size_t>(o.*Member)].text);
  };
  row.parse = [](const std::string& text, ResizeOptions& o) {
    using Value = std::remove_cvref_t<decltype(o.*Member)>;
    // ValueIndex throws before anything is assigned, so a refused text leaves the member as it
    // was.
    o.*Member = static_cast<Value>(ValueIndex(text, Values));
  };
  return row;
}

template <auto Member>
constexpr OptionKey Flag(OptionKey row) {
  row.kind = OptionKind::kFlag;
  row.values = kYesNo;
  row.format = [](const ResizeOptions& o) { return std::string(kYesNo[o.*Member ? 1 : 0].text); };
  // Only "No" and "Yes" are taken, in any letter case; "true" or "1" throws.
  row.parse = [](const std::string& text, ResizeOptions& o) {
    o.*Member = ValueIndex(text, kYesNo) == 1;
  };
  return row;
}

template <auto Member, int Min, int Max>
constexpr OptionKey IntegerRange(OptionKey row) {
  // ReadInteger knows no minus sign, so a negative limit could never be typed. The check stops
  // such a row at compile time.
  static_assert(0 <= Min && Min <= Max);
  row.kind = OptionKind::kIntegerRange;
  // The same Min and Max go into the row and into the parser, so the limits the row states are
  // those that parse enforces.
  row.min = Min;
  row.max = Max;
  row.format = [](const ResizeOptions& o) { return std::to_string(o.*Member); };
  row.parse = [](const std::string& text, ResizeOptions& o) {
    o.*Member = ParseWholeNumber(text, Min, Max);
  };
  return row;
}

template <auto Member>
constexpr OptionKey Colour(OptionKey row) {
  row.kind = OptionKind::kColour;
  // Text is written back in capitals whatever was read: "#ff8000" returns as "#FF8000". NamePiece
  // compares such texts, so the case someone typed makes no difference to a file name.
  row.format = [](const ResizeOptions& o) { return FormatRgb(o.*Member); };
  row.parse = [](const std::string& text, ResizeOptions& o) { o.*Member = ParseRgb(text); };
  return row;
}

// For a member of type std::vector<int>.
template <auto Member, int Min, int Max>
constexpr OptionKey IntegerList(OptionKey row) {
  static_assert(0 <= Min && Min <= Max);
  row.kind = OptionKind::kIntegerList;
  row.min = Min;
  row.max = Max;
  row.format = [](const ResizeOptions& o) { return FormatWholeNumbers(o.*Member); };
  // An empty text is not an error here: it gives an empty list, which format writes as an empty
  // text again.
  row.parse = [](const std::string& text, ResizeOptions& o) {
    o.*Member = ParseWholeNumbers(text, Min, Max);
  };
  return row;
}

// QT_TRANSLATE_NOOP only marks a text for the translators and leaves it as it is; translating it
// is up to whoever shows it. Rows refer to a group by its address, so rows of the same group share
// one object.
constexpr OptionGroup kQualityGroup{QT_TRANSLATE_NOOP("pixtrel::engine", "Quality and size"),
                                    "QualityGroup"};
constexpr OptionGroup kMetadataGroup{QT_TRANSLATE_NOOP("pixtrel::engine", "Metadata"),
                                     "MetadataGroup"};

// Choice casts between an index here and the enum, so the order is part of the meaning. The third
// field is the piece for the file name, which NamePiece returns when the value is not the default.
constexpr OptionValue kResamplingValues[] = {
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Nearest")},
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Smooth"), nullptr, "_Smooth"}};
// A spelling without an argument carries the text it stands for in .value. That text has to match
// one in the row's values, as the row's parse would refuse it otherwise.
constexpr OptionSpelling kResamplingSpellings[] = {
    {.name = "smooth",
     .value = "Smooth",
     .help = "resample with Lanczos-3 rather than nearest pixel",
     .manual = "Resample with a Lanczos-3 filter rather than by the nearest pixel."},
};

// Percent changes the size part of the name instead.
constexpr OptionValue kModeValues[] = {
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Canvas")},
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Fit"), nullptr, "_Fit"},
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Fill"), nullptr, "_Fill"},
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Percent")}};
// Two spellings set the same key, each to a value of its own. Canvas and Percent have none here.
constexpr OptionSpelling kModeSpellings[] = {
    {.name = "fit",
     .value = "Fit",
     .help = "scale to fit inside W x H, the output taking the scaled\nsize",
     .manual = "Scale the photo to fit inside W x H, keeping its aspect ratio; the new file has "
               "the scaled size."},
    {.name = "fill",
     .value = "Fill",
     .help = "scale to cover W x H and crop the centre",
     .manual = "Scale the photo to cover W x H, keeping its aspect ratio, and crop the centre."},
};

// "Yes" has to match a text of kYesNo, which Flag gives the row as its values.
constexpr OptionSpelling kOnlyShrinkSpellings[] = {
    {.name = "only-shrink",
     .value = "Yes",
     .help = "never enlarge a photo smaller than the target",
     .manual = "Never enlarge a photo that is smaller than the target: it keeps its size."},
};

// The braces are placeholders that OptionText replaces with names of formats. The limits 1 and 100
// are repeated in these texts, in the row's template arguments and in its check message, so they
// must be changed together.
constexpr OptionSpelling kQualitySpellings[] = {
    {.name = "quality",
     .short_name = 'q',
     .argument = "N",
     .help = "{formats taking quality} quality from 1 to 100 (default\n90)",
     .manual = "The {formats taking quality} quality, 1 to 100 (default 90)."},
};

constexpr OptionSpelling kBackgroundSpellings[] = {
    {.name = "background",
     .argument = "#RRGGBB",
     .help = "colour of the bars and under transparency\n(default #FFFFFF)",
     .manual = "The colour of the bars and of what shows through transparency (default #FFFFFF, "
               "white)."},
};

// The first field is the text that is parsed and written, so the third value keeps it as one word,
// untranslated, and has a separate label for the translators. The other two use one text for both.
constexpr OptionValue kMetadataValues[] = {
    {QT_TRANSLATE_NOOP("pixtrel::engine", "None")},
    {QT_TRANSLATE_NOOP("pixtrel::engine", "Keep")},
    {"KeepWithoutLocation", QT_TRANSLATE_NOOP("pixtrel::engine", "Keep without location")}};
// The help can name the values in small letters because ValueIndex ignores case. The last
// placeholder is split over two literals in the manual text; the compiler joins them, so
// OptionText still finds "{formats keeping no metadata}" whole, provided the space before the
// break stays.
constexpr OptionSpelling kMetadataSpellings[] = {
    {.name = "metadata",
     .argument = "KEPT",
     .help = "what {formats keeping metadata} files keep of the photo's\nEXIF, colour profile and "
             "XMP: 'none' (the\ndefault), 'keep' or 'keepwithoutlocation' (no\nposition or place)",
     .manual = "What {formats keeping metadata} files keep of the photo's EXIF, colour profile and "
               "XMP: none (the default), keep or keepwithoutlocation (all but where the photo was "
               "taken and what place it shows: the EXIF GPS directory and maker note, and the XMP "
               "properties of positions and places that the README lists). The EXIF is made to "
               "fit the new file: orientation 1, the new size, no thumbnail. {formats keeping no "
               "metadata} files keep nothing."},
};

constexpr OptionSpelling kKeepDatesSpellings[] = {
    {.name = "keep-dates",
     .value = "Yes",
     .help = "give the new file the photo's modification time",
     .manual = "Give the new file the photo's modification time, once it has its name. Where "
               "the time cannot be set the file keeps the time it was written at, and still "
               "counts as written."},
};

// Neither value has a piece for the file name, so the choice does not show there.
constexpr OptionValue kJxlFromJpegValues[] = {{QT_TRANSLATE_NOOP("pixtrel::engine", "Lossless")},
                                              {QT_TRANSLATE_NOOP("pixtrel::engine", "Pixels")}};
constexpr OptionSpelling kJxlFromJpegSpellings[] = {
    {.name = "jxl-from-jpeg",
     .argument = "HOW",
     .help =
         "how a JPEG kept at its size becomes JPEG XL: 'lossless'\n(the default: from its coded "
         "data, so that it can\nbe given back) or 'pixels'",
     .manual = "How a JPEG photo written as JPEG XL at its own size is encoded: lossless (the "
               "default: its JPEG coded data are recoded, so that the JPEG can be given back "
               "byte for byte, where no option changes its pixels) or pixels (encoded at the "
               "quality, as any other photo)."},
};

// Ascending and each once, as the icon holds them.
template <auto Member, int Min, int Max>
constexpr OptionKey SortedIntegerList(OptionKey row) {
  // The kind, the limits and format come from IntegerList; only parse is replaced below.
  row = IntegerList<Member, Min, Max>(row);
  row.parse = [](const std::string& text, ResizeOptions& o) {
    // The list is built in a local vector and moved into the member last, so a text that throws
    // leaves the old sizes in place.
    std::vector<int> values = ParseWholeNumbers(text, Min, Max);
    std::sort(values.begin(), values.end());
    // std::unique drops only equal neighbours, which is why the sort comes first: "32,16,32"
    // becomes 16, 32, 32 and then 16, 32.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    o.*Member = std::move(values);
  };
  return row;
}

// The upper limit is written out in these texts and in the row's check message, while the parser
// takes it from imaging::kMaxIconSide. A change of that constant has to be carried into the texts
// by hand.
constexpr OptionSpelling kIconSizesSpellings[] = {
    {.name = "icon-sizes",
     .argument = "LIST",
     .help = "the sizes of an icon's images, from 1 to 256 separated\nby commas (as 16,32,256); "
             "default: one image\nof the W x H canvas",
     .manual = "The sides of the square images an icon holds, from 1 to 256 separated by commas "
               "(as 16,32,48,256), each the canvas drawn at that size; by default an icon holds "
               "one image of the canvas itself."},
};

// First must stay at index 0 and All at 1, in step with the enumerators that Choice casts to.
constexpr OptionValue kFramesValues[] = {{QT_TRANSLATE_NOOP("pixtrel::engine", "First")},
                                         {QT_TRANSLATE_NOOP("pixtrel::engine", "All")}};
constexpr OptionSpelling kFramesSpellings[] = {
    {.name = "frames",
     .argument = "WHICH",
     .help = "the frames an animated GIF or WebP written as GIF or\nWebP keeps: 'first' (the "
             "default) or 'all', with\ntheir delays and the loop count",
     .manual = "The frames an animated GIF or WebP photo written as GIF or WebP keeps: first (the "
               "default: a still picture) or all, each drawn as the first would be, with their "
               "delays and the file's loop count."},
};

// OptionKeys hands the rows out as they stand here, whereas .order places their pieces in a file
// name: Resampling is listed first but, with 20, comes after Mode with 10. The gaps between the
// numbers leave room for new rows. A row of any kind but Choice that has no .name_piece, such as
// KeepDates, never changes the name, so two runs that differ only there ask for the same names.
constexpr OptionKey kKeys[] = {
    Choice<&ResizeOptions::resampling, kResamplingValues>({
        .key = "Resampling",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Resampling"),
        .order = 20,
        .spellings = kResamplingSpellings,
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Resampling:"), nullptr,
                   QT_TRANSLATE_NOOP(
                       "pixtrel::engine",
                       "How the photo's pixels are sampled: nearest pixel, or smooth")},
    }),
    Choice<&ResizeOptions::mode, kModeValues>({
        .key = "Mode",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Mode"),
        .order = 10,
        .spellings = kModeSpellings,
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Mode:"), nullptr,
                   QT_TRANSLATE_NOOP(
                       "pixtrel::engine",
                       "How the photo is placed in the size: on a canvas, fitted, filled, or by "
                       "percent")},
    }),
    Flag<&ResizeOptions::only_shrink>({
        .key = "OnlyShrink",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Only shrink"),
        .order = 30,
        .spellings = kOnlyShrinkSpellings,
        .name_piece = "_OnlyShrink",
        .dialog = {&kQualityGroup,
                   QT_TRANSLATE_NOOP("pixtrel::engine", "Only shrink, never enlarge"), nullptr,
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "Leaves a photo smaller than the size at its own size")},
    }),
    IntegerRange<&ResizeOptions::quality, 1, 100>({
        .key = "Quality",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Quality"),
        .order = 50,
        .spellings = kQualitySpellings,
        .name_piece = "_Q",
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Quality:"),
                   QT_TRANSLATE_NOOP(
                       "pixtrel::engine",
                       "The quality of {formats taking quality} files, from 1 to 100; the other "
                       "formats take none.")},
        .check_message = QT_TRANSLATE_NOOP("pixtrel::engine", "Quality must be 1 to 100!"),
    }),
    Colour<&ResizeOptions::background>({
        .key = "Background",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Background"),
        .order = 60,
        .spellings = kBackgroundSpellings,
        .name_piece = "_BG",
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Background:"), nullptr,
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "The colour around the photo on the canvas, as #RRGGBB")},
        .check_message = QT_TRANSLATE_NOOP("pixtrel::engine", "Background must be #RRGGBB!"),
    }),
    Choice<&ResizeOptions::metadata, kMetadataValues>({
        .key = "Metadata",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Metadata"),
        .order = 70,
        .spellings = kMetadataSpellings,
        .dialog =
            {&kMetadataGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Keep:"),
             QT_TRANSLATE_NOOP(
                 "pixtrel::engine",
                 "What the new file keeps of the photo's EXIF (date, camera, exposure), colour "
                 "profile and XMP. {formats keeping metadata} files keep them; {formats keeping "
                 "no metadata} files keep nothing.\n\"Keep without location\" leaves out where "
                 "the photo was taken and what place it shows (GPS position, coordinates, place "
                 "names).")},
    }),
    Flag<&ResizeOptions::keep_dates>({
        .key = "KeepDates",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Keep dates"),
        .order = 80,
        .spellings = kKeepDatesSpellings,
        .dialog = {&kMetadataGroup,
                   QT_TRANSLATE_NOOP("pixtrel::engine", "Keep the photo's modification time"),
                   nullptr,
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "Gives each new file the modification time of its photo")},
    }),
    Choice<&ResizeOptions::jxl_from_jpeg, kJxlFromJpegValues>({
        .key = "JxlFromJpeg",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "JPEG XL from JPEG"),
        .order = 90,
        .spellings = kJxlFromJpegSpellings,
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "JPEG XL from JPEG:"),
                   nullptr,
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "How a JPEG kept at its size becomes JPEG XL")},
    }),
    SortedIntegerList<&ResizeOptions::icon_sizes, 1, imaging::kMaxIconSide>({
        .key = "IconSizes",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Icon sizes"),
        .order = 100,
        .spellings = kIconSizesSpellings,
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Icon sizes:"),
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "The sizes of an icon's images, as 16,32,256; empty for one")},
        .check_message = QT_TRANSLATE_NOOP("pixtrel::engine",
                                           "Icon sizes must be 1 to 256, separated by commas!"),
    }),
    Choice<&ResizeOptions::frames, kFramesValues>({
        .key = "Frames",
        .caption = QT_TRANSLATE_NOOP("pixtrel::engine", "Frames"),
        .order = 110,
        .spellings = kFramesSpellings,
        .dialog = {&kQualityGroup, QT_TRANSLATE_NOOP("pixtrel::engine", "Frames:"), nullptr,
                   QT_TRANSLATE_NOOP("pixtrel::engine",
                                     "Which frames an animated GIF or WebP keeps")},
    }),
};

}  // namespace

int ParseWholeNumber(const std::string& text, int min, int max) {
  int value = 0;
  // `value` is returned only once the whole text has been read and found in range; an empty text
  // throws like any other bad one.
  if (!ReadInteger(text, min, max, value)) {
    throw OptionError("expected a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max));
  }
  return value;
}

std::vector<int> ParseWholeNumbers(const std::string& text, int min, int max) {
  std::vector<int> values;
  // An empty text never enters the loop and returns an empty list. A caller that needs at least
  // one number has to test for that itself.
  for (std::size_t start = 0; start < text.size();) {
    // With no comma left, find gives npos and the minimum turns it into the size of the text. For
    // "16,32" the ends are 2 and then 5, after which start is 6, past the text, and the loop
    // stops.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    int value = 0;
    // The second test catches a comma at the very end: in "16," it stands at 2 and the size is 3.
    // Without it, start would equal the size, the loop would stop and the text would pass. An
    // empty item, as in "16,,32", is already refused by ReadInteger.
    if (!ReadInteger(std::string_view(text).substr(start, comma - start), min, max, value) ||
        comma + 1 == text.size()) {
      throw OptionError("expected whole numbers from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", separated by commas");
    }
    values.push_back(value);
    start = comma + 1;
  }
  return values;
}

std::string FormatWholeNumbers(const std::vector<int>& values) {
  std::string text;
  for (const int value : values) {
    // No space follows the comma, since ParseWholeNumbers would refuse one; 16 and 32 give
    // "16,32", which reads back as the same list.
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

// The defaults are taken from a freshly made ResizeOptions, so they are not repeated in the table
// and cannot drift from the struct.
std::string OptionKey::DefaultText() const { return format(ResizeOptions{}); }

std::string OptionKey::NamePiece(const ResizeOptions& options) const {
  const std::string text = format(options);
  // Options left at their defaults add nothing, so a run with no changes gets no suffix at all.
  // The comparison is between texts, which works alike for every kind of member.
  if (text == DefaultText()) return "";
  switch (kind) {
    case OptionKind::kChoice:
      // The piece belongs to the value chosen, not to the row, so the row's own name_piece plays
      // no part for a choice.
      return values[ValueIndex(text, values)].name_piece;
    case OptionKind::kFlag:
      // Only "Yes" is marked. A flag that is on by default and switched off would differ from the
      // default and still add nothing.
      return name_piece != nullptr && text == kYesNo[1].text ? name_piece : "";
    case OptionKind::kColour:
      // substr(1) drops the '#': black, when it is not the default, gives "_BG000000".
      return name_piece != nullptr ? name_piece + text.substr(1) : "";
    case OptionKind::kIntegerRange:
    case OptionKind::kIntegerList:
      // The number follows the piece directly, as in "_Q75". A list would bring its commas into
      // the name; the one list in the table has no piece, so none appear.
      return name_piece != nullptr ? name_piece + text : "";
  }
  // Each kind listed above returns, so this is reached only by a kind that the switch does not
  // name.
  return "";
}

// Replaces each placeholder with the names that WrittenFormatNames gives for it, passing `last` on
// unchanged. Braced text that is not in the list stays as it is, so a misspelt placeholder would
// be shown to the user.
std::string OptionText(const char* text, std::string_view last) {
  static const std::pair<const char*, imaging::Written> kLists[] = {
      {"{formats taking quality}", imaging::Written::kTakingQuality},
      {"{formats keeping metadata}", imaging::Written::kKeepingMetadata},
      {"{formats keeping no metadata}", imaging::Written::kKeepingNoMetadata},
  };
  std::string out = text;
  // The order of the list does not matter: the names include their braces, so none is found inside
  // another.
  for (const auto& [name, which] : kLists) {
    for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at)) {
      const std::string names = imaging::WrittenFormatNames(which, last);
      out.replace(at, std::strlen(name), names);
      // The search goes on behind the inserted names, so these are never searched themselves and
      // the loop ends whatever they contain.
      at += names.size();
    }
  }
  return out;
}

// The span looks into a table that lives as long as the program, so callers may keep it, or
// pointers to its rows.
std::span<const OptionKey> OptionKeys() { return kKeys; }

// Keys are compared exactly, unlike the values: "quality" does not find "Quality". An unknown key
// throws std::out_of_range, not the OptionError that bad values give, so code that catches the
// latter must not count on it here.
const OptionKey& FindOptionKey(const std::string& key) {
  for (const OptionKey& option : kKeys) {
    if (key == option.key) return option;
  }
  throw std::out_of_range("no option " + key);
}

std::string OptionsNameSuffix(const ResizeOptions& options) {
  // Pointers are sorted because the table is constant and its own order is used elsewhere.
  std::vector<const OptionKey*> in_order;
  for (const OptionKey& option : kKeys) in_order.push_back(&option);
  // The stable sort keeps rows with equal numbers in table order, so the same options give the
  // same suffix each time.
  std::stable_sort(in_order.begin(), in_order.end(),
                   [](const OptionKey* a, const OptionKey* b) { return a->order < b->order; });
  std::string suffix;
  // With Mode at Fit and Quality at 75, neither being the default, and all else left alone, the
  // pieces join in the order 10, 50 to "_Fit_Q75".
  for (const OptionKey* option : in_order) suffix += option->NamePiece(options);
  return suffix;
}

}  // namespace pixtrel::engine
