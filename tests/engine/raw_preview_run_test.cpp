/*
 * Each row of the table at the end becomes one test, which writes a DNG into a temporary folder,
 * turns the row's entries into resize entries and runs them in a single batch. The log ties the
 * results back to the row: line i belongs to entry i, and its text is the path of the PNG to read
 * back. The colour at the centre of that PNG then tells which picture was drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/codecs/jpeg.h"
#include "tests/support/raw_files.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

// A run draws a camera raw from the preview the camera stored in it when every entry's box fits in
// that preview and no entry forbids it, whatever the entries' sampling; else it develops the raw.
// The raw here holds a grey picture and a magenta preview, so each output shows which was drawn.

namespace pixtrel::engine {
namespace {

using testing::RecordingLog;
using testing::TempDir;

constexpr int kRawWidth = 128;
constexpr int kRawHeight = 96;

struct EntryCase {
  int width;  // -1: same size
  int height;
  Resampling resampling = Resampling::kNearest;
  RawPreview raw_preview = RawPreview::kAuto;
};

struct RunCase {
  const char* name;
  // The preview's height is not given, as the test derives it from the raw's shape.
  int preview_width;
  std::vector<EntryCase> entries;
  // One answer for the whole run, checked against every entry's output.
  bool from_preview;
};

// GoogleTest finds this by argument lookup and shows the row's name in a failure in place of its
// raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RawPreviewRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RawPreviewRun, DrawsThePreviewOnlyWhenEveryEntryAllowsAndFits) {
  const RunCase& c = GetParam();
  const TempDir dir;
  testing::DngLayout layout;
  layout.scene = testing::SolidBitmap(kRawWidth, kRawHeight, 0xFF808080);
  // Multiplying first matters in whole numbers: 64 * 96 / 128 is 48, while 96 / 128 alone would
  // give 0.
  const int preview_height = c.preview_width * kRawHeight / kRawWidth;
  layout.preview_jpeg =
      imaging::EncodeJpeg(testing::SolidBitmap(c.preview_width, preview_height, 0xFFFF00FF), 95);
  layout.preview_width = c.preview_width;
  layout.preview_height = preview_height;
  testing::WriteBytes(dir / "shot.dng", testing::MakeDng(layout));

  std::vector<ResizeEntry> entries;
  for (const EntryCase& e : c.entries) {
    ResizeOptions options;
    options.resampling = e.resampling;
    options.raw_preview = e.raw_preview;
    entries.push_back(testing::SizedEntry(std::to_string(e.width), std::to_string(e.height))
                          .SameSize(e.width < 0 ? "Yes" : "No")
                          .SavePath(dir.Path().string())
                          .Format(".png")
                          .Options(options));
  }
  RecordingLog log;
  RunBatch({{"shot.dng", (dir / "shot.dng")}}, entries, log);
  // Stops the test here on a mismatch, since the loop indexes the log by entry.
  ASSERT_EQ(log.lines.size(), c.entries.size());
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    ASSERT_EQ(log.lines[i].status, PairStatus::kWritten) << log.lines[i].text;
    const testing::Rgba output = testing::ReadPngRgba(log.lines[i].text);
    // The output's size follows the raw's, whichever was drawn.
    EXPECT_EQ(output.width, c.entries[i].width < 0 ? kRawWidth : c.entries[i].width);
    // Four bytes a pixel, rows from the top: a 64 x 48 output gives 4 * (24 * 64 + 32) = 6272, the
    // red byte.
    const std::size_t centre =
        4 * (static_cast<std::size_t>(output.height / 2) * output.width + output.width / 2);
    const int red = output.pixels[centre];
    const int green = output.pixels[centre + 1];
    // Magenta has red 255 and green 0, a difference near 255, and the grey has 0x80 in both, a
    // difference near 0. The wide margins leave room for JPEG loss and raw development.
    if (c.from_preview) {
      EXPECT_GT(red - green, 150) << "entry " << i << " drew the developed raw";
    } else {
      EXPECT_LT(std::abs(red - green), 30) << "entry " << i << " drew the preview";
    }
  }
}

// The box of 65 is one pixel wider than its preview of 64, so the 32 x 24 entry beside it must
// come from the raw too. A same size entry needs the raw's full 128 x 96, which only the preview
// of that width covers.
INSTANTIATE_TEST_SUITE_P(
    Table, RawPreviewRun,
    ::testing::Values(
        RunCase{"nearest_box_within_the_preview", 64, {{64, 48}}, true},
        RunCase{"smooth_box_within_the_preview", 64, {{64, 48, Resampling::kSmooth}}, true},
        RunCase{"entries_of_both_samplings_within",
                64,
                {{64, 48}, {32, 24, Resampling::kSmooth}},
                true},
        RunCase{"entry_that_forbids_it",
                64,
                {{64, 48, Resampling::kNearest, RawPreview::kNever}},
                false},
        RunCase{"one_of_two_entries_forbids_it",
                64,
                {{32, 24}, {32, 24, Resampling::kSmooth, RawPreview::kNever}},
                false},
        RunCase{"one_box_larger_than_the_preview", 64, {{32, 24}, {65, 48}}, false},
        RunCase{"same_size_with_a_full_size_preview", kRawWidth, {{-1, -1}}, true},
        RunCase{"same_size_with_a_smaller_preview", 64, {{-1, -1}}, false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrel::engine
