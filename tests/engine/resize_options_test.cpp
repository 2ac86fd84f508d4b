#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/output.h"
#include "engine/resize_options.h"
#include "engine/resize_photo.h"
#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/formats.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

using imaging::Bitmap;
using imaging::Rect;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// Sizing: every mode with and without Only shrink and Keep Aspect Ratio, for a photo larger than
// the 80 x 60 target (400 x 200, wider) and one smaller (40 x 20).
struct PlaceCase {
  SizeMode mode;
  bool only_shrink;
  bool keep_aspect;
  int pw, ph;
  Placement expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "mode " << static_cast<int>(c.mode) << (c.only_shrink ? " only shrink" : "")
      << (c.keep_aspect ? " keep aspect" : "") << " photo " << c.pw << "x" << c.ph;
}

class PlacePhotoTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePhotoTest, GivesTheCanvasAndTheBox) {
  const PlaceCase& c = GetParam();
  PairSettings s;
  s.width = c.mode == SizeMode::kPercent ? 50 : 80;
  s.height = 60;
  s.keep_aspect = c.keep_aspect;
  s.options.mode = c.mode;
  s.options.only_shrink = c.only_shrink;
  EXPECT_EQ(PlacePhoto(s, c.pw, c.ph), c.expected);
}

constexpr SizeMode kCanvas = SizeMode::kCanvas;
constexpr SizeMode kFit = SizeMode::kFit;
constexpr SizeMode kFill = SizeMode::kFill;
constexpr SizeMode kPercent = SizeMode::kPercent;

INSTANTIATE_TEST_SUITE_P(
    Table, PlacePhotoTest,
    ::testing::Values(
        // Canvas: stretched, or letterboxed with the aspect; Only shrink centres a smaller photo
        // at its own size (each side on its own when stretched).
        PlaceCase{kCanvas, false, false, 400, 200, {80, 60, {0, 0, 80, 60}}},
        PlaceCase{kCanvas, false, true, 400, 200, {80, 60, {0, 10, 80, 50}}},
        PlaceCase{kCanvas, true, false, 400, 200, {80, 60, {0, 0, 80, 60}}},
        PlaceCase{kCanvas, true, true, 400, 200, {80, 60, {0, 10, 80, 50}}},
        PlaceCase{kCanvas, false, false, 40, 20, {80, 60, {0, 0, 80, 60}}},
        PlaceCase{kCanvas, false, true, 40, 20, {80, 60, {0, 10, 80, 50}}},
        PlaceCase{kCanvas, true, false, 40, 20, {80, 60, {20, 20, 60, 40}}},
        PlaceCase{kCanvas, true, true, 40, 20, {80, 60, {20, 20, 60, 40}}},
        PlaceCase{kCanvas, true, false, 40, 200, {80, 60, {20, 0, 60, 60}}},
        // Fit: the output takes the scaled size, whatever Keep Aspect Ratio says.
        PlaceCase{kFit, false, false, 400, 200, {80, 40, {0, 0, 80, 40}}},
        PlaceCase{kFit, false, true, 400, 200, {80, 40, {0, 0, 80, 40}}},
        PlaceCase{kFit, true, true, 400, 200, {80, 40, {0, 0, 80, 40}}},
        PlaceCase{kFit, false, false, 40, 20, {80, 40, {0, 0, 80, 40}}},
        PlaceCase{kFit, true, false, 40, 20, {40, 20, {0, 0, 40, 20}}},
        PlaceCase{kFit, true, true, 40, 20, {40, 20, {0, 0, 40, 20}}},
        // Fill: the target covered, the centre kept; Only shrink never grows the photo, so the
        // output is what the photo has of the target.
        PlaceCase{kFill, false, false, 400, 200, {80, 60, {-20, 0, 100, 60}}},
        PlaceCase{kFill, true, true, 400, 200, {80, 60, {-20, 0, 100, 60}}},
        PlaceCase{kFill, false, true, 40, 20, {80, 60, {-20, 0, 100, 60}}},
        PlaceCase{kFill, true, false, 40, 20, {40, 20, {0, 0, 40, 20}}},
        PlaceCase{kFill, true, false, 200, 40, {80, 40, {-60, 0, 140, 40}}},
        // Percent: Width is the percentage (50 here), Height is not used.
        PlaceCase{kPercent, false, false, 400, 200, {200, 100, {0, 0, 200, 100}}},
        PlaceCase{kPercent, true, true, 400, 200, {200, 100, {0, 0, 200, 100}}},
        PlaceCase{kPercent, false, false, 3, 1, {2, 1, {0, 0, 2, 1}}}));

TEST(PlacePhoto, PercentAboveAHundredEnlargesUnlessOnlyShrink) {
  PairSettings s;
  s.width = 250;
  s.options.mode = SizeMode::kPercent;
  EXPECT_EQ(PlacePhoto(s, 40, 20), (Placement{100, 50, {0, 0, 100, 50}}));
  s.options.only_shrink = true;
  EXPECT_EQ(PlacePhoto(s, 40, 20), (Placement{40, 20, {0, 0, 40, 20}}));
  s.width = 0;
  EXPECT_EQ(PlacePhoto(s, 40, 20).width, 0);  // refused by the canvas check
}

TEST(PlacePhoto, SameSizeKeepsThePhotoSizeInEveryMode) {
  for (const SizeMode mode : {kCanvas, kFit, kFill, kPercent}) {
    PairSettings s;
    s.width = s.height = -1;
    s.same_size = true;
    s.options.mode = mode;
    s.options.only_shrink = true;
    EXPECT_EQ(PlacePhoto(s, 40, 20), (Placement{40, 20, {0, 0, 40, 20}}));
  }
}

struct OptionTextCase {
  const char* key;
  const char* text;
  const char* written;  // as the option reads back; null when the text is refused
};

class OptionTextTest : public ::testing::TestWithParam<OptionTextCase> {};

TEST_P(OptionTextTest, ReadsAnyLetterCaseAndRefusesTheRest) {
  const OptionTextCase& c = GetParam();
  const OptionKey* option = nullptr;
  for (const OptionKey& k : OptionKeys()) {
    if (std::string(k.key) == c.key) option = &k;
  }
  ASSERT_NE(option, nullptr);
  ResizeOptions options;
  if (c.written == nullptr) {
    EXPECT_THROW(option->parse(c.text, options), OptionError);
    EXPECT_EQ(options, ResizeOptions{});
  } else {
    option->parse(c.text, options);
    EXPECT_EQ(option->format(options), c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionTextTest,
    ::testing::Values(
        OptionTextCase{"Resampling", "smooth", "Smooth"},
        OptionTextCase{"Resampling", "NEAREST", "Nearest"},
        OptionTextCase{"Resampling", "Bicubic", nullptr}, OptionTextCase{"Resampling", "", nullptr},
        OptionTextCase{"Mode", "fIT", "Fit"}, OptionTextCase{"Mode", "fill", "Fill"},
        OptionTextCase{"Mode", "percent", "Percent"}, OptionTextCase{"Mode", "canvas", "Canvas"},
        OptionTextCase{"Mode", "Crop", nullptr}, OptionTextCase{"OnlyShrink", "yes", "Yes"},
        OptionTextCase{"OnlyShrink", "NO", "No"}, OptionTextCase{"OnlyShrink", "1", nullptr},
        OptionTextCase{"Quality", "1", "1"}, OptionTextCase{"Quality", "100", "100"},
        OptionTextCase{"Quality", "0", nullptr}, OptionTextCase{"Quality", "101", nullptr},
        OptionTextCase{"Quality", "-5", nullptr}, OptionTextCase{"Quality", " 80", nullptr},
        OptionTextCase{"Quality", "0x50", nullptr},
        OptionTextCase{"Background", "#a0b1C2", "#A0B1C2"},
        OptionTextCase{"Background", "#000000", "#000000"},
        OptionTextCase{"Background", "A0B1C2", nullptr},
        OptionTextCase{"Background", "#A0B1C", nullptr},
        OptionTextCase{"Background", "#A0B1CG", nullptr},
        OptionTextCase{"Background", "white", nullptr}, OptionTextCase{"Metadata", "KEEP", "Keep"},
        OptionTextCase{"Metadata", "keepwithoutlocation", "KeepWithoutLocation"},
        OptionTextCase{"Metadata", "none", "None"},
        OptionTextCase{"Metadata", "Keep without location", nullptr},
        OptionTextCase{"JxlFromJpeg", "pixels", "Pixels"},
        OptionTextCase{"JxlFromJpeg", "LOSSLESS", "Lossless"},
        OptionTextCase{"JxlFromJpeg", "Lossy", nullptr},
        OptionTextCase{"IconSizes", "16,32,48,256", "16,32,48,256"},
        OptionTextCase{"IconSizes", "256,16,32,16", "16,32,256"},
        OptionTextCase{"IconSizes", "1", "1"}, OptionTextCase{"IconSizes", "", ""},
        OptionTextCase{"IconSizes", "0", nullptr}, OptionTextCase{"IconSizes", "257", nullptr},
        OptionTextCase{"IconSizes", "16,,32", nullptr}, OptionTextCase{"IconSizes", "16,", nullptr},
        OptionTextCase{"IconSizes", "16, 32", nullptr},
        OptionTextCase{"IconSizes", "16;32", nullptr}, OptionTextCase{"IconSizes", "+16", nullptr},
        OptionTextCase{"IconSizes", "0016", nullptr}));

// The Quality option hands every encoder that takes a quality only values in that encoder's range,
// and its default is each encoder's own.
TEST(QualityOption, FitsEveryEncoderThatTakesAQuality) {
  const OptionKey& quality = FindOptionKey("Quality");
  for (const imaging::Format& format : imaging::Formats()) {
    const imaging::SettingRange* range = format.Setting(imaging::EncodeSetting::kQuality);
    if (range == nullptr) continue;
    SCOPED_TRACE(std::string(format.name));
    EXPECT_EQ(ResizeOptions{}.quality, range->default_value);
    for (const int outside : {range->min - 1, range->max + 1}) {
      ResizeOptions options;
      EXPECT_THROW(quality.parse(std::to_string(outside), options), OptionError) << outside;
    }
  }
}

// What every row of the table promises, so that a new row is checked without a line of its own:
// its default reads back as the default options, each value it names reads back as itself and is
// what its flag spellings set, only an option away from its default adds to the name, and a text
// that can be typed wrong has a message for the dialog.
TEST(OptionTable, EveryRowKeepsItsPromises) {
  std::set<std::string> keys;
  std::set<std::string> spellings;
  for (const OptionKey& option : OptionKeys()) {
    SCOPED_TRACE(option.key);
    EXPECT_TRUE(keys.insert(option.key).second);
    EXPECT_EQ(&FindOptionKey(option.key), &option);
    ResizeOptions options;
    option.parse(option.DefaultText(), options);
    EXPECT_EQ(options, ResizeOptions{});
    EXPECT_EQ(option.NamePiece(options), "");
    const bool named = option.kind == OptionKind::kChoice || option.kind == OptionKind::kFlag;
    EXPECT_EQ(named, !option.values.empty());
    EXPECT_EQ(named, option.check_message == nullptr);
    for (const OptionValue& value : option.values) {
      ResizeOptions set;
      option.parse(value.text, set);
      EXPECT_EQ(option.format(set), value.text);
    }
    for (const OptionSpelling& spelling : option.spellings) {
      EXPECT_TRUE(spellings.insert(spelling.name).second) << spelling.name;
      EXPECT_NE(*spelling.help, '\0');
      EXPECT_NE(*spelling.manual, '\0');
      EXPECT_NE(spelling.value == nullptr, spelling.argument == nullptr) << spelling.name;
      if (spelling.value == nullptr) continue;
      ResizeOptions set;
      option.parse(spelling.value, set);
      EXPECT_NE(set, ResizeOptions{}) << spelling.name;
      EXPECT_EQ(option.format(set), spelling.value);
    }
    ASSERT_NE(option.dialog.group, nullptr);
    EXPECT_NE(*option.dialog.label, '\0');
  }
}

// The README's list of the keys a resize list file may hold beyond the fixed ones names the table's
// keys in its order, each with the values a choice or a flag takes; its list of the command line's
// entry options names every spelling.
TEST(OptionTable, TheReadmeListsTheTablesOptions) {
  std::ifstream in(std::string(PIXTREL_SOURCE_DIR) + "/README.md");
  std::string readme;
  for (std::string word; in >> word;) readme += word + " ";
  const std::string head = "are the keys ";
  const std::size_t start = readme.find(head);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find(", each written only", start);
  ASSERT_NE(end, std::string::npos);
  // `Key` (`Value`, ...), as the key and its set of values.
  std::vector<std::pair<std::string, std::set<std::string>>> listed;
  const std::regex code("`([^`]*)`|\\(|\\)");
  int depth = 0;
  for (std::sregex_iterator it(readme.begin() + start + head.size(), readme.begin() + end, code),
       last;
       it != last; ++it) {
    const std::string match = it->str();
    if (match == "(" || match == ")") {
      depth += match == "(" ? 1 : -1;
    } else if (depth == 0) {
      listed.push_back({(*it)[1].str(), {}});
    } else if (!listed.empty()) {
      listed.back().second.insert((*it)[1].str());
    }
  }
  std::vector<std::pair<std::string, std::set<std::string>>> expected;
  for (const OptionKey& option : OptionKeys()) {
    std::set<std::string> values;
    for (const OptionValue& value : option.values) values.insert(value.text);
    if (option.kind == OptionKind::kColour) values.insert({"#RRGGBB", option.DefaultText()});
    expected.push_back({option.key, values});
    for (const OptionSpelling& spelling : option.spellings) {
      EXPECT_NE(readme.find(std::string("`--") + spelling.name), std::string::npos)
          << spelling.name;
    }
  }
  EXPECT_EQ(listed, expected);
}

// The integers of a list, as a list option reads them.
TEST(OptionTable, ListsOfWholeNumbers) {
  EXPECT_EQ(ParseWholeNumbers("16,32,48,256", 16, 256), (std::vector<int>{16, 32, 48, 256}));
  EXPECT_EQ(ParseWholeNumbers("", 16, 256), std::vector<int>{});
  EXPECT_EQ(FormatWholeNumbers({16, 256}), "16,256");
  EXPECT_EQ(FormatWholeNumbers({}), "");
  for (const char* refused : {"16,", ",16", "16,,32", "16, 32", "8,16", "16,257", "0016", "x"}) {
    EXPECT_THROW(ParseWholeNumbers(refused, 16, 256), OptionError) << refused;
  }
  try {
    ParseWholeNumbers("16;32", 16, 256);
  } catch (const OptionError& e) {
    EXPECT_STREQ(e.what(), "expected whole numbers from 16 to 256, separated by commas");
  }
  EXPECT_EQ(ParseWholeNumber("090", 1, 100), 90);
  EXPECT_THROW(ParseWholeNumber("0090", 1, 100), OptionError);
}

TEST(OutputStem, SaysWhichOptionsDifferFromTheDefaults) {
  ResizeOptions o;
  EXPECT_EQ(OutputStem("/p/a.jpg", 800, 600, false, true, "", o), "/p/a-800X600");
  o.mode = SizeMode::kFit;
  o.resampling = Resampling::kSmooth;
  EXPECT_EQ(OutputStem("/p/a.jpg", 800, 600, true, true, "", o),
            "/p/a-800X600_KeepAspectRatio_Fit_Smooth");
  o = {};
  o.mode = SizeMode::kFill;
  o.only_shrink = true;
  o.quality = 75;
  o.background = 0x102030;
  EXPECT_EQ(OutputStem("/p/a.jpg", 8, 6, false, false, "/out", o),
            "/out/a__8X6_Fill_OnlyShrink_Q75_BG102030");
  o = {};
  o.mode = SizeMode::kPercent;
  EXPECT_EQ(OutputStem("/p/a.jpg", 50, 600, false, true, "", o), "/p/a-50Percent");
}

ResizeEntry JpegEntry(ResizeOptions options) {
  ResizeEntry entry = SizedEntry("40", "40").KeepAspect().ToOriginal().Format(".jpg");
  entry.options = options;
  return entry;
}

// Entries that differ in one option each give their own name, never "(2)", and the pixels each
// option asks for.
TEST(ResizeOptionsRun, EachOptionGivesItsOwnFile) {
  TempDir dir;
  const std::string photo = dir / "wide.bmp";
  testing::WriteBytes(photo, imaging::EncodeBmp(testing::SolidBitmap(80, 40, 0xFF204060)));
  ResizeOptions smooth, fit, black, low;
  smooth.resampling = Resampling::kSmooth;
  fit.mode = SizeMode::kFit;
  black.background = 0x000000;
  low.quality = 20;
  std::vector<ResizeEntry> entries;
  for (const ResizeOptions& o : {ResizeOptions{}, smooth, fit, black, low}) {
    entries.push_back(JpegEntry(o));
    entries.back().file_format = ".bmp";
  }
  entries.back().file_format = ".jpg";
  entries.push_back(JpegEntry({}));
  RecordingLog log;
  const RunResult result = RunBatch({{"wide.bmp", photo}}, entries, log, {});
  EXPECT_EQ(result.files_written, entries.size());
  EXPECT_EQ(testing::ListFiles(dir.Path()),
            (std::vector<std::string>{
                "wide-40X40_KeepAspectRatio.bmp", "wide-40X40_KeepAspectRatio.jpg",
                "wide-40X40_KeepAspectRatio_BG000000.bmp", "wide-40X40_KeepAspectRatio_Fit.bmp",
                "wide-40X40_KeepAspectRatio_Q20.jpg", "wide-40X40_KeepAspectRatio_Smooth.bmp",
                "wide.bmp"}));

  const auto read = [&](const std::string& name) {
    return imaging::DecodeBmp(testing::ReadBytes(dir / name)).pixels;
  };
  const Bitmap plain = read("wide-40X40_KeepAspectRatio.bmp");
  EXPECT_EQ(plain.Argb(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // letterbox
  EXPECT_EQ(plain.Argb(20, 20) & 0xFFFFFF, 0x204060u);
  const Bitmap bars = read("wide-40X40_KeepAspectRatio_BG000000.bmp");
  EXPECT_EQ(bars.Argb(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(bars.Argb(0, 39) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(bars.Argb(20, 20) & 0xFFFFFF, 0x204060u);
  const Bitmap fitted = read("wide-40X40_KeepAspectRatio_Fit.bmp");
  EXPECT_EQ(fitted.Width(), 40);
  EXPECT_EQ(fitted.Height(), 20);
  // A flat photo stays flat through the filter, right up to the letterbox, which stays white.
  const Bitmap smoothed = read("wide-40X40_KeepAspectRatio_Smooth.bmp");
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(smoothed.Argb(x, 9) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(smoothed.Argb(x, 10) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(smoothed.Argb(x, 29) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(smoothed.Argb(x, 30) & 0xFFFFFF, 0xFFFFFFu);
  }
  // Quality reaches the JPEG encoder; the default is today's 90.
  const Bitmap canvas = read("wide-40X40_KeepAspectRatio.bmp");
  EXPECT_EQ(testing::ReadBytes(dir / "wide-40X40_KeepAspectRatio.jpg"),
            imaging::EncodeJpeg(canvas));
  EXPECT_EQ(testing::ReadBytes(dir / "wide-40X40_KeepAspectRatio_Q20.jpg"),
            imaging::EncodeJpeg(canvas, 20));
  EXPECT_NE(imaging::EncodeJpeg(canvas, 20), imaging::EncodeJpeg(canvas));
}

// Keep dates gives each written file the photo's modification time, to the nanosecond, whether it
// goes into a save path or next to the photo and in a run of one job or several; without it the
// file has the time it was written at, and the photo keeps its own.
TEST(ResizeOptionsRun, KeepDatesGivesTheFileThePhotosModificationTime) {
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    const std::string photo = dir / "old.bmp";
    testing::WriteBytes(photo, imaging::EncodeBmp(testing::SolidBitmap(8, 4, 0xFF204060)));
    const timespec kThen = {981173106, 123456789};  // 2001-02-03
    const timespec times[2] = {kThen, kThen};
    ASSERT_EQ(utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
    ResizeOptions keep;
    keep.keep_dates = true;
    const std::vector<ResizeEntry> entries = {
        SizedEntry("2", "2").SavePath(dir / "out").Format(".png").Options(keep),
        SizedEntry("3", "3").ToOriginal().Format(".jpg").Options(keep),
        SizedEntry("4", "4").SavePath(dir / "out").Format(".png"),
    };
    RecordingLog log;
    RunOptions options;
    options.jobs = jobs;
    EXPECT_EQ(RunBatch({{"old.bmp", photo}}, entries, log, options).files_written, 3u);
    const auto modified = [](const std::string& path) {
      struct stat st {};
      EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
      return std::pair{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    };
    const auto then = std::pair{kThen.tv_sec, kThen.tv_nsec};
    EXPECT_EQ(modified(dir / "out/old__2X2.png"), then);
    EXPECT_EQ(modified(dir / "old-3X3.jpg"), then);
    EXPECT_GT(modified(dir / "out/old__4X4.png").first, kThen.tv_sec + 3600);
    EXPECT_EQ(modified(photo), then);
  }
}

}  // namespace
}  // namespace pixtrel::engine
