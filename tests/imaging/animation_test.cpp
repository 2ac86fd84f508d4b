#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "imaging/animation.h"
#include "imaging/codecs/gif.h"
#include "imaging/codecs/webp.h"
#include "imaging/image_error.h"
#include "tests/support/gif_files.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using testing::GifFixture;
using testing::GifFixtureImage;

// Red, green, blue, and black as the transparent index.
const std::vector<GifColorType> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};

// A frame as letters: R, G, B for opaque red, green, blue, '.' for transparent, '?' otherwise.
std::string Letters(const RasterImage& image) {
  std::string out;
  const Bitmap& b = image.pixels;
  for (int y = 0; y < b.Height(); ++y) {
    if (y > 0) out += '/';
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* p = b.Row(y) + 4 * x;
      if (p[3] == 0) {
        out += '.';
      } else if (p[3] != 255) {
        out += '?';
      } else if (p[2] == 255 && p[1] == 0 && p[0] == 0) {
        out += 'R';
      } else if (p[2] == 0 && p[1] == 255 && p[0] == 0) {
        out += 'G';
      } else if (p[2] == 0 && p[1] == 0 && p[0] == 255) {
        out += 'B';
      } else {
        out += '?';
      }
    }
  }
  return out;
}

struct Read {
  std::vector<std::string> frames;
  std::vector<int> delays;
  LoopCount loops;
};

Read ReadAll(FrameReader& reader) {
  Read read;
  while (std::optional<AnimationFrame> frame = reader.Next()) {
    read.frames.push_back(Letters(frame->image));
    read.delays.push_back(frame->delay_ms);
  }
  read.loops = reader.Loops();
  return read;
}

// A red screen; a green bar cleared to the background after it; a blue pixel beside a transparent
// one, put back as it was after; a green pixel on what that left.
std::vector<std::uint8_t> DisposalGif(std::optional<int> loops) {
  return GifFixture(
      4, 2, kColours, loops,
      {{0, 0, 4, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 10, {0, 0, 0, 0, 0, 0, 0, 0}},
       {1, 0, 2, 1, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, 20, {1, 1}},
       {0, 1, 2, 1, DISPOSE_PREVIOUS, 3, 30, {2, 3}},
       {3, 1, 1, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, {1}}});
}

TEST(GifFrames, ComposedAsTheirDisposalSays) {
  const std::vector<std::uint8_t> gif = DisposalGif(0);
  const Read read = ReadAll(*ReadGifFrames(gif));
  EXPECT_EQ(read.frames,
            (std::vector<std::string>{"RRRR/RRRR", "RGGR/RRRR", "R..R/BRRR", "R..R/RRRG"}));
  EXPECT_EQ(read.delays, (std::vector<int>{100, 200, 300, 0}));
  EXPECT_EQ(read.loops, 0);
  EXPECT_EQ(ReadAll(*ReadGifFrames(DisposalGif(std::nullopt))).loops, std::nullopt);
}

// An image partly off the screen is clipped; the screen starts transparent.
TEST(GifFrames, ImagesAreClippedToTheScreen) {
  const std::vector<std::uint8_t> gif =
      GifFixture(3, 2, kColours, std::nullopt,
                 {{2, 1, 2, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 5, {1, 1, 1, 1}},
                  {5, 5, 1, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 5, {2}}});
  EXPECT_EQ(ReadAll(*ReadGifFrames(gif)).frames, (std::vector<std::string>{".../..G", ".../..G"}));
}

// A file cut between frames ends there (many do in the wild); one cut inside a frame is refused.
TEST(GifFrames, CutBetweenFramesEndsThereCutInsideOneIsRefused) {
  const std::vector<std::uint8_t> whole = DisposalGif(0);
  const std::vector<std::uint8_t> three =
      GifFixture(4, 2, kColours, 0,
                 {{0, 0, 4, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 10, {0, 0, 0, 0, 0, 0, 0, 0}},
                  {1, 0, 2, 1, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, 20, {1, 1}},
                  {0, 1, 2, 1, DISPOSE_PREVIOUS, 3, 30, {2, 3}}});
  // Without its trailer, the file of three frames is where the fourth one's records start.
  const std::vector<std::uint8_t> between = testing::Truncated(three, three.size() - 1);
  EXPECT_EQ(ReadAll(*ReadGifFrames(between)).frames.size(), 3u);
  EXPECT_EQ(ReadAll(*ReadGifFrames(testing::Truncated(whole, whole.size() - 1))).frames.size(), 4u);
  // The fourth frame's control block and descriptor are there, its data is not.
  const std::vector<std::uint8_t> inside = testing::Truncated(whole, three.size() - 1 + 8 + 10 + 2);
  const auto reader = ReadGifFrames(inside);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader->Next());
  EXPECT_THROW(reader->Next(), ImageError);
}

// 100 000 frames of one pixel: a small file, refused once it passes the frame limit.
TEST(GifFrames, HundredThousandFramesOfOnePixelAreRefused) {
  std::vector<GifFixtureImage> images(100000,
                                      {0, 0, 1, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 1, {0}});
  const std::vector<std::uint8_t> gif = GifFixture(1, 1, kColours, 0, images);
  const auto reader = ReadGifFrames(gif);
  int frames = 0;
  try {
    while (reader->Next()) ++frames;
    ADD_FAILURE() << "all frames read";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.Kind(), ImageErrorKind::kTooLarge);
    EXPECT_NE(std::string(e.what()).find("more than 5000 frames"), std::string::npos) << e.what();
  }
  EXPECT_EQ(frames, kMaxAnimationFrames);
}

// ---------------------------------------------------------------------------------------------
// Our animation writers, read back by our readers and by the formats' own tools.

Bitmap Flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bitmap.Row(y) + 4 * x;
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = 255;
    }
  }
  return bitmap;
}

// What `command` prints, or nullopt where it cannot run.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return text;
}

struct WriterCase {
  const char* name;
  const char* extension;
  std::unique_ptr<FrameWriter> (*make)(int width, int height, LoopCount loops);
  std::unique_ptr<FrameReader> (*read)(Bytes data);
  bool exact_colours;
  const char* tool;               // the format's own tool, given the file
  std::vector<std::string> told;  // what it says of the file written below
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const WriterCase kWriters[] = {
    {"gif",
     "gif",
     [](int w, int h, LoopCount l) { return WriteGifFrames(w, h, l); },
     ReadGifFrames,
     true,
     "gifsicle --info",
     {"3 images", "loop count 3", "delay 0.10s", "delay 0.25s", "delay 0.04s"}},
    {"webp",
     "webp",
     [](int w, int h, LoopCount l) { return WriteWebpFrames(w, h, l, 90); },
     ReadWebpFrames,
     false,
     "webpmux -info",
     {"Number of frames: 3", "Loop Count : 3", " 100 ", " 250 ", " 40 "}},
};

class FrameWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(FrameWriters, FramesDelaysAndLoopsReadBack) {
  const WriterCase& c = GetParam();
  const auto writer = c.make(6, 4, 3);
  writer->Add(Flat(6, 4, 255, 0, 0), 100);
  writer->Add(Flat(6, 4, 0, 255, 0), 250);
  writer->Add(Flat(6, 4, 0, 0, 255), 40);
  EXPECT_THROW(writer->Add(Flat(5, 4, 0, 0, 0), 10), ImageError);
  const ByteBuffer file = writer->Finish();
  const auto reader = c.read(file);
  EXPECT_EQ(reader->Width(), 6);
  EXPECT_EQ(reader->Height(), 4);
  std::vector<int> delays;
  std::vector<std::array<int, 3>> colours;
  while (std::optional<AnimationFrame> frame = reader->Next()) {
    delays.push_back(frame->delay_ms);
    const std::uint8_t* p = frame->image.pixels.Row(2) + 4 * 3;
    colours.push_back({p[2], p[1], p[0]});
    EXPECT_EQ(p[3], 255);
  }
  EXPECT_EQ(delays, (std::vector<int>{100, 250, 40}));
  EXPECT_EQ(reader->Loops(), 3);
  ASSERT_EQ(colours.size(), 3u);
  const std::array<std::array<int, 3>, 3> expected = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(colours[i][k], expected[i][k], c.exact_colours ? 0 : 12) << i << " " << k;
    }
  }

  testing::TempDir dir;
  const std::string path = dir / (std::string("out.") + c.extension);
  testing::WriteBytes(path, file);
  if (const std::optional<std::string> told = Output(std::string(c.tool) + " '" + path + "'")) {
    for (const std::string& line : c.told) {
      EXPECT_NE(told->find(line), std::string::npos) << line << " not in\n" << *told;
    }
  }
  const std::optional<std::string> pillow = Output(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
      "d = []\nfor i in range(im.n_frames): im.seek(i); d.append(im.info['duration'])\n"
      "print(im.n_frames, d, im.info.get('loop'))\" '" +
      path + "'");
  if (pillow) EXPECT_EQ(*pillow, "3 [100, 250, 40] 3\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameWriters, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameWriters, RefuseWhatTheirFormatsCannotHold) {
  EXPECT_THROW(WriteGifFrames(kMaxGifSide + 1, 1, 0), ImageError);
  EXPECT_THROW(WriteWebpFrames(16384, 1, 0, 90), ImageError);
  EXPECT_THROW(WriteGifFrames(4, 4, 0)->Finish(), ImageError);
}

// An animated WebP whose frames lie outside its canvas (its canvas made smaller than they are)
// is refused, not read past.
TEST(WebpFrames, FramesOutsideTheCanvasAreRefused) {
  const auto writer = WriteWebpFrames(16, 16, 0, 90);
  writer->Add(Flat(16, 16, 255, 0, 0), 100);
  writer->Add(Flat(16, 16, 0, 255, 0), 100);
  ByteBuffer file = writer->Finish();
  ASSERT_EQ(std::memcmp(file.data() + 12, "VP8X", 4), 0);
  // The canvas's width and height less one, 24 bits each, after the chunk's flags.
  file[24] = 7;
  file[27] = 7;
  EXPECT_THROW(ReadWebpFrames(file), ImageError);
  EXPECT_THROW(DecodeWebp(file), ImageError);
}

}  // namespace
}  // namespace pixtrel::imaging
