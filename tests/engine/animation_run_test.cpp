#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/codecs/gif.h"
#include "imaging/codecs/webp.h"
#include "imaging/formats.h"
#include "tests/support/gif_files.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::GifFixture;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

const std::vector<GifColorType> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};

// Four frames on a 4 x 2 screen, composed as "RRRR/RRRR", "RGGR/RRRR", "R..R/BRRR", "R..R/RRRG"
// (R, G, B the colours, '.' nothing drawn), 100, 200, 300 and 0 ms, looping twice.
std::vector<std::uint8_t> AnimatedGif() {
  return GifFixture(
      4, 2, kColours, 2,
      {{0, 0, 4, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 10, {0, 0, 0, 0, 0, 0, 0, 0}},
       {1, 0, 2, 1, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, 20, {1, 1}},
       {0, 1, 2, 1, DISPOSE_PREVIOUS, 3, 30, {2, 3}},
       {3, 1, 1, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, {1}}});
}
const char* const kComposed[] = {"RRRR/RRRR", "RGGR/RRRR", "R..R/BRRR", "R..R/RRRG"};

// The entry's canvas: 16 times the photo's size.
constexpr int kScale = 16;

// The reference resize of a composed frame to kScale times its size by nearest pixels, on
// `background`.
std::array<int, 3> Reference(int frame, int x, int y, std::array<int, 3> background) {
  const char c = kComposed[frame][(y / kScale) * 5 + x / kScale];
  switch (c) {
    case 'R':
      return {255, 0, 0};
    case 'G':
      return {0, 255, 0};
    case 'B':
      return {0, 0, 255};
    default:
      return background;
  }
}

// 64 x 32 beside the photo, or in `save_path`, keeping every frame.
ResizeEntry AllFrames(const std::string& format, std::uint32_t background = kWhiteRgb,
                      const std::string& save_path = "") {
  ResizeOptions options;
  options.frames = FramesKept::kAll;
  options.background = background;
  SizedEntry entry("64", "32");
  entry.Format(format).Options(options);
  if (save_path.empty()) {
    entry.ToOriginal();
  } else {
    entry.SavePath(save_path);
  }
  return entry;
}

struct OutputCase {
  const char* extension;
  std::unique_ptr<imaging::FrameReader> (*read)(imaging::Bytes data);
  // The mean difference of the samples from the reference's: 0 for GIF's few colours, kept
  // exactly; lossy WebP blurs the colours at the edges of the photo's pixels (one of them drawn in
  // a wrong colour would add about 21).
  double tolerance;
};

// Every frame of the photo, drawn into the entry's canvas as a still photo is, against a reference
// resize of the frame as a viewer composes it; delays and the loop count as the photo has them.
TEST(AnimationRun, EveryFrameIsDrawnAsAStillAndKeepsItsDelay) {
  TempDir dir;
  const std::string photo = dir / "clip.gif";
  testing::WriteBytes(photo, AnimatedGif());
  const OutputCase outputs[] = {{".gif", imaging::ReadGifFrames, 0},
                                {".webp", imaging::ReadWebpFrames, 3}};
  for (const OutputCase& output : outputs) {
    SCOPED_TRACE(output.extension);
    RecordingLog log;
    RunBatch({{"p", photo}}, {AllFrames(output.extension, 0x0000FF)}, log);
    ASSERT_EQ(log.lines.size(), 1u);
    ASSERT_EQ(log.lines[0].status, PairStatus::kWritten) << log.lines[0].text;
    const std::vector<std::uint8_t> file = testing::ReadBytes(log.lines[0].text);
    const auto reader = output.read(file);
    ASSERT_EQ(reader->Width(), 4 * kScale);
    ASSERT_EQ(reader->Height(), 2 * kScale);
    std::vector<int> delays;
    int frame = 0;
    while (std::optional<imaging::AnimationFrame> f = reader->Next()) {
      ASSERT_LT(frame, 4);
      delays.push_back(f->delay_ms);
      double difference = 0;
      for (int y = 0; y < 2 * kScale; ++y) {
        for (int x = 0; x < 4 * kScale; ++x) {
          const std::uint8_t* p = f->image.pixels.Row(y) + 4 * x;
          const std::array<int, 3> want = Reference(frame, x, y, {0, 0, 255});
          ASSERT_EQ(p[3], 255);
          for (int k = 0; k < 3; ++k) difference += std::abs(p[2 - k] - want[k]);
        }
      }
      EXPECT_LE(difference / (8 * kScale * kScale * 3), output.tolerance) << "frame " << frame;
      ++frame;
    }
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(reader->Loops(), 2);
    EXPECT_EQ(delays, (std::vector<int>{100, 200, 300, 0}));
  }
}

// With the default, written to a still format, or from a still photo, the output is the still
// one, byte for byte.
TEST(AnimationRun, OtherwiseTheFirstFrameAsToday) {
  TempDir dir;
  const std::string animated = dir / "clip.gif";
  testing::WriteBytes(animated, AnimatedGif());
  const std::string still = dir / "still.gif";
  testing::WriteBytes(
      still,
      GifFixture(
          4, 2, kColours, 0,
          {{0, 0, 4, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 10, {0, 1, 2, 0, 1, 2, 0, 1}}}));
  const auto bytes_of = [&](const std::string& photo, const ResizeEntry& entry) {
    RecordingLog log;
    RunBatch({{"p", photo}}, {entry}, log);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].status, PairStatus::kWritten) << log.lines[0].text;
    std::vector<std::uint8_t> bytes = testing::ReadBytes(log.lines[0].text);
    fs::remove(log.lines[0].text);
    return bytes;
  };
  const ResizeEntry first = SizedEntry("64", "32").ToOriginal().Format(".gif");
  EXPECT_EQ(bytes_of(animated, AllFrames(".png")),
            bytes_of(animated, SizedEntry("64", "32").ToOriginal().Format(".png")));
  EXPECT_EQ(bytes_of(still, AllFrames(".gif")), bytes_of(still, first));
  // The first frame alone, as a still GIF.
  const std::vector<std::uint8_t> one = bytes_of(animated, first);
  const auto reader = imaging::ReadGifFrames(one);
  ASSERT_TRUE(reader->Next());
  EXPECT_FALSE(reader->Next());
  EXPECT_EQ(reader->Loops(), std::nullopt);
}

// Hostile animations: a clear red line and no file, within the frame limit's work.
TEST(AnimationRun, HostileAnimationsGiveOneRedLineAndNoFile) {
  TempDir dir;
  std::vector<testing::GifFixtureImage> images(
      100000, {0, 0, 1, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 1, {0}});
  testing::WriteBytes(dir / "many.gif", GifFixture(1, 1, kColours, 0, images));
  const auto writer = imaging::WriteWebpFrames(16, 16, 0, 90);
  writer->Add(imaging::Bitmap(16, 16), 100);
  writer->Add(imaging::Bitmap(16, 16, imaging::Fill::kNone), 100);
  imaging::ByteBuffer outside = writer->Finish();
  outside[24] = 7;  // the canvas's width less one: the frames now lie outside it
  outside[27] = 7;
  testing::WriteBytes(dir / "outside.webp", outside);
  RecordingLog log;
  RunBatch({{"m", dir / "many.gif"}, {"o", dir / "outside.webp"}},
           {AllFrames(".gif", kWhiteRgb, dir / "out")}, log);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].status, PairStatus::kWriteFailed) << log.lines[0].text;
  EXPECT_NE(log.lines[0].text.find("more than 5000 frames"), std::string::npos)
      << log.lines[0].text;
  EXPECT_EQ(log.lines[1].status, PairStatus::kReadFailed) << log.lines[1].text;
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
}  // namespace pixtrel::engine
