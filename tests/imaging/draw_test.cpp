// DrawRaster against a plain reference: for every canvas pixel inside the destination, the source
// pixel under its centre, composited by the rule of the photo's alpha kind, each computed the
// straightforward way in this file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imaging/picture.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

const char* KindName(Alpha kind) {
  switch (kind) {
    case Alpha::kNone:
      return "opaque";
    case Alpha::kKey:
      return "key";
    case Alpha::kStraight:
      return "straight";
    case Alpha::kPalette:
      return "palette";
    case Alpha::kPremultiplied:
      return "premultiplied";
  }
  return "?";
}

constexpr Alpha kEveryKind[] = {Alpha::kNone, Alpha::kKey, Alpha::kStraight, Alpha::kPalette,
                                Alpha::kPremultiplied};

// One colour channel of a canvas pixel after the photo is drawn over it.
unsigned Blend(Alpha kind, unsigned canvas, unsigned photo, unsigned a) {
  switch (kind) {
    case Alpha::kNone:
      return photo;
    case Alpha::kKey:
      return a == 0 ? canvas : photo;
    case Alpha::kStraight:
      // The photo weighs a / 255, the canvas the rest; to the nearest level.
      return static_cast<unsigned>(std::lround((photo * a + canvas * (255.0 - a)) / 255.0));
    case Alpha::kPalette:
      // The rule for palette entries as the format's readers apply it: 256ths, rounded up.
      return (photo * a + canvas * (255 - a) + 255) / 256;
    case Alpha::kPremultiplied:
      // The photo is weighed already; what shows of the canvas is added, to the nearest level. A
      // colour above its alpha (invalid data) must not wrap around.
      return std::min(255u,
                      photo + static_cast<unsigned>(std::lround(canvas * (255.0 - a) / 255.0)));
  }
  return 0;
}

// The source index under the centre of destination pixel i when `dst` pixels show `src`.
int Under(std::int64_t i, int dst, int src) {
  return static_cast<int>(std::floor((static_cast<double>(i) + 0.5) * src / dst));
}

Bitmap ReferenceDraw(const RasterImage& image, Bitmap canvas, const Rect& d) {
  const Bitmap& src = image.pixels;
  if (src.Empty()) return canvas;
  for (int y = std::max(d.top, 0); y < std::min(d.bottom, canvas.Height()); ++y) {
    for (int x = std::max(d.left, 0); x < std::min(d.right, canvas.Width()); ++x) {
      const std::uint8_t* s = src.Pixel(Under(std::int64_t{x} - d.left, d.Width(), src.Width()),
                                        Under(std::int64_t{y} - d.top, d.Height(), src.Height()));
      std::uint8_t* c = canvas.Pixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        c[channel] = static_cast<std::uint8_t>(Blend(image.alpha, c[channel], s[channel], s[3]));
      }
      if (image.alpha != Alpha::kKey || s[3] != 0) c[3] = 0xFF;
    }
  }
  return canvas;
}

// The first pixel where the two differ, or "" when none does.
std::string FirstDifference(const Bitmap& got, const Bitmap& want) {
  for (int y = 0; y < want.Height(); ++y) {
    for (int x = 0; x < want.Width(); ++x) {
      if (got.Argb(x, y) != want.Argb(x, y)) {
        char text[80];
        std::snprintf(text, sizeof text, "(%d, %d): got %08X, want %08X", x, y, got.Argb(x, y),
                      want.Argb(x, y));
        return text;
      }
    }
  }
  return "";
}

// Random colours; the fourth byte spread over what matters for the kind: 0 or not for a key,
// anything (0 and 255 among it) for the blends.
RasterImage MakePhoto(int width, int height, Alpha kind, std::uint32_t seed) {
  RasterImage image{Bitmap(width, height), kind};
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t argb = rng();
      if (kind == Alpha::kKey && rng() % 3 == 0) argb &= 0x00FFFFFFu;
      if (kind != Alpha::kKey && rng() % 8 == 0)
        argb = rng() % 2 == 0 ? argb | 0xFF000000u : argb & 0x00FFFFFFu;
      image.pixels.SetArgb(x, y, argb);
    }
  }
  return image;
}

struct DrawCase {
  std::string label;
  int photo_width;
  int photo_height;
  Alpha kind;
  int canvas_width;
  int canvas_height;
  Rect dest;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.label; }

std::vector<DrawCase> DrawCases() {
  std::vector<DrawCase> cases = {
      {"same size", 7, 5, Alpha::kNone, 7, 5, {0, 0, 7, 5}},
      {"enlarged by a fraction", 3, 2, Alpha::kNone, 11, 7, {0, 0, 11, 7}},
      {"shrunk by a fraction", 37, 23, Alpha::kNone, 10, 7, {0, 0, 10, 7}},
      {"shrunk to one pixel", 9, 6, Alpha::kNone, 3, 3, {1, 1, 2, 2}},
      {"one pixel over the canvas", 1, 1, Alpha::kNone, 5, 4, {0, 0, 5, 4}},
      {"stretched one way, shrunk the other", 40, 3, Alpha::kNone, 9, 20, {0, 0, 9, 20}},
      // Most rows repeat the one above: the opaque drawing copies those whole.
      {"rows repeated, wide", 67, 3, Alpha::kNone, 67, 29, {0, 0, 67, 29}},
      {"inside the canvas", 5, 5, Alpha::kNone, 12, 10, {3, 2, 9, 7}},
      {"clipped on every side", 6, 5, Alpha::kNone, 10, 8, {-4, -3, 13, 12}},
      {"clipped, rows repeated", 3, 2, Alpha::kNone, 8, 9, {-5, -7, 8, 15}},
      {"huge, clipped to its middle", 9, 9, Alpha::kNone, 4, 4, {-100000, -100000, 100004, 100004}},
      {"right of the canvas", 4, 4, Alpha::kNone, 6, 6, {6, 0, 10, 6}},
      {"above the canvas", 4, 4, Alpha::kNone, 6, 6, {0, -4, 6, 0}},
      {"no width", 4, 4, Alpha::kNone, 6, 6, {2, 2, 2, 5}},
      {"inside out", 4, 4, Alpha::kNone, 6, 6, {5, 5, 1, 1}},
      {"empty photo", 0, 0, Alpha::kNone, 6, 6, {0, 0, 6, 6}},
  };
  for (const Alpha kind : kEveryKind) {
    const std::string name = KindName(kind);
    // A canvas of random pixels: a row must not be copied from the one above, whose canvas differs.
    cases.push_back({name + ", rows repeated", 5, 2, kind, 5, 9, {0, 0, 5, 9}});
    cases.push_back({name + ", shrunk and clipped", 23, 17, kind, 8, 8, {-3, 2, 9, 13}});
    cases.push_back({name + ", wide", 67, 5, kind, 67, 5, {0, 0, 67, 5}});
  }
  return cases;
}

class DrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTest, MatchesTheReference) {
  const DrawCase& c = GetParam();
  const RasterImage photo = MakePhoto(c.photo_width, c.photo_height, c.kind, 7);
  Bitmap canvas = testing::PatternBitmap(c.canvas_width, c.canvas_height);
  const Bitmap want = ReferenceDraw(photo, canvas, c.dest);
  DrawRaster(photo, canvas, c.dest);
  EXPECT_EQ(FirstDifference(canvas, want), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTest, ::testing::ValuesIn(DrawCases()));

class CompositeRuleTest : public ::testing::TestWithParam<Alpha> {};

// Every photo level, alpha and canvas level: a 256 x 256 photo holds every level (x) with every
// alpha (y) in each channel, drawn 1:1 over canvases whose three channels take every level.
TEST_P(CompositeRuleTest, EveryLevelAlphaAndCanvasMatchesTheRule) {
  const Alpha kind = GetParam();
  RasterImage photo{Bitmap(256, 256), kind};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = photo.pixels.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(255 - x);
      p[2] = static_cast<std::uint8_t>(x + 128);
      p[3] = static_cast<std::uint8_t>(y);
    }
  }
  for (unsigned level = 0; level <= 85; ++level) {
    const std::uint32_t canvas_argb =
        0xFF000000u | (level + 170) % 256 << 16 | (level + 85) << 8 | level;
    Bitmap canvas = testing::SolidBitmap(256, 256, canvas_argb);
    DrawRaster(photo, canvas, {0, 0, 256, 256});
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const std::uint8_t* p = photo.pixels.Pixel(x, y);
        const std::uint8_t* got = canvas.Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          const unsigned under = canvas_argb >> (8 * c) & 0xFF;
          const unsigned want = Blend(kind, under, p[c], p[3]);
          if (got[c] != want) {
            FAIL() << KindName(kind) << ": photo " << +p[c] << ", alpha " << +p[3] << ", canvas "
                   << under << ": got " << +got[c] << ", want " << want;
          }
        }
        const unsigned want_fourth = kind == Alpha::kKey && p[3] == 0 ? canvas_argb >> 24 : 0xFF;
        if (got[3] != want_fourth) FAIL() << KindName(kind) << ": fourth byte " << +got[3];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompositeRuleTest, ::testing::ValuesIn(kEveryKind),
                         [](const ::testing::TestParamInfo<Alpha>& info) {
                           return std::string(KindName(info.param));
                         });

TEST(DrawRaster, TwoByTwoEnlargedToFourByFourMakesBlocks) {
  RasterImage img{Bitmap(2, 2), Alpha::kNone};
  const std::uint32_t colors[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFF123456}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) img.pixels.SetArgb(x, y, colors[y][x]);
  Bitmap canvas(4, 4);
  DrawRaster(img, canvas, {0, 0, 4, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Argb(x, y), colors[y / 2][x / 2]) << x << "," << y;
}

// A 2 x 1 photo, red then blue, drawn on a 4 x 2 canvas; each row of `want` is a canvas row in
// letters: R red, B blue, W white.
TEST(DrawOnWhite, CanvasIsWhiteExactlyWhereThePhotoLeavesIt) {
  struct Case {
    const char* name;
    Alpha alpha;
    Rect box;
    const char* want[2];
  };
  const Case cases[] = {
      {"opaque_photo_covers_all", Alpha::kNone, {0, 0, 4, 2}, {"RRBB", "RRBB"}},
      {"letterbox_leaves_sides", Alpha::kNone, {1, 0, 3, 2}, {"WRBW", "WRBW"}},
      {"keyed_pixel_shows_white", Alpha::kKey, {0, 0, 4, 2}, {"RRWW", "RRWW"}},
      {"box_past_the_canvas", Alpha::kNone, {2, -1, 6, 3}, {"WWRR", "WWRR"}},
  };
  for (const Case& c : cases) {
    RasterImage photo{Bitmap(2, 1), c.alpha};
    photo.pixels.SetArgb(0, 0, 0xFFFF0000);
    photo.pixels.SetArgb(1, 0, c.alpha == Alpha::kKey ? 0x000000FF : 0xFF0000FF);
    const Bitmap canvas = DrawOnWhite(RasterPicture(std::move(photo)), 4, 2, c.box);
    ASSERT_EQ(canvas.Width(), 4) << c.name;
    ASSERT_EQ(canvas.Height(), 2) << c.name;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        const char letter = c.want[y][x];
        const std::uint32_t want = letter == 'R'   ? 0xFFFF0000
                                   : letter == 'B' ? 0xFF0000FF
                                                   : 0xFFFFFFFF;
        EXPECT_EQ(canvas.Argb(x, y), want) << c.name << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace pixtrel::imaging
