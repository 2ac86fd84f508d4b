// The smooth filters against a plain double-precision reference of the same kernels, the light
// they work in, sharpening, and the same bytes at every SIMD level and band count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "imaging/picture.h"
#include "imaging/simd.h"
#include "tests/support/float_resample.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

// Draws small made-up pictures through DrawRasterFiltered and checks the canvas bytes against a
// reference, a known value or a second draw. Three parameterised suites take their settings from
// case tables, while the plain tests loop over filters and lights themselves; the list here feeds
// both ReferenceCases and those loops, so a filter added to it is picked up by all of them and
// must also be known to FilterName and FloatResample. Random content comes from fixed seeds, so a
// failure repeats. The forced SIMD level outlives the call that sets it, so the test that changes
// it has to release it before it returns.
constexpr Filter kSmoothFilters[] = {Filter::kLanczos3, Filter::kMitchell, Filter::kCatmullRom,
                                     Filter::kMagicKernelSharp, Filter::kBox};

// The result becomes part of generated test names, where gtest accepts only letters, digits and
// underscores, so a new name needs to keep to those and differ from the others. The fallback after
// the switch would not be a valid test name.
std::string FilterName(Filter filter) {
  switch (filter) {
    case Filter::kNearest:
      return "Nearest";
    case Filter::kLanczos3:
      return "Lanczos3";
    case Filter::kMitchell:
      return "Mitchell";
    case Filter::kCatmullRom:
      return "CatmullRom";
    case Filter::kMagicKernelSharp:
      return "MagicKernelSharp";
    case Filter::kBox:
      return "Box";
  }
  return "?";
}

// Something like a photograph: soft gradients, a few hard edges, a little noise.
Bitmap PhotoLike(int width, int height, std::uint32_t seed) {
  // One random number is drawn per pixel in row order, and mt19937 is fixed by the standard, so a
  // given size and seed give the same picture on every platform.
  Bitmap b(width, height);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double fx = static_cast<double>(x) / width;
      const double fy = static_cast<double>(y) / height;
      // The hard edges come from this rectangle: inside it channel 0 rises by 60 and channel 2
      // falls by 90, while channel 1 runs through unchanged.
      const bool inside = fx > 0.3 && fx < 0.6 && fy > 0.25 && fy < 0.7;
      std::uint8_t* p = b.Pixel(x, y);
      // The remainder is made int before the subtraction, because the generator's type is unsigned
      // and 0 - 4 would wrap to a huge value. The noise runs from -4 to 4 and is the same for the
      // three colour channels of a pixel.
      const int noise = static_cast<int>(rng() % 9) - 4;
      // The gradients leave headroom at both ends: this channel stays below 210 and the lowest
      // one, channel 2 inside the rectangle, stays near 10 or above, so the clamp does not flatten
      // the noise.
      p[0] = static_cast<std::uint8_t>(
          std::clamp(40 + 150 * fy + noise + (inside ? 60 : 0), 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(90 + 120 * fx * fy + noise, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(
          std::clamp(200 - 160 * fx + noise - (inside ? 90 : 0), 0.0, 255.0));
      p[3] = 0xFF;
    }
  }
  return b;
}

struct ReferenceCase {
  Filter filter;
  bool linear;
};

// The fixture holds no state; its name ties the TEST_P body to the cases instantiated for it
// below.
class FilterReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// Shrunk by 2.6 and by 5 (one side), enlarged by 1.7, and stretched: each within 50 dB of the
// reference, which needs the weights, their widening when shrinking and the edges right.
TEST_P(FilterReferenceTest, CloseToTheDoublePrecisionKernel) {
  const ReferenceCase c = GetParam();
  const RasterImage photo{PhotoLike(130, 90, 5), Alpha::kNone};
  // The middle size treats the axes differently, 130 to 26 being a factor of 5 and 90 to 60 only
  // 1.5, so weights computed for one axis and used on the other would show.
  for (const auto& [w, h] : {std::pair{50, 35}, std::pair{26, 60}, std::pair{221, 153}}) {
    Bitmap canvas(w, h);
    DrawQuality quality;
    quality.filter = c.filter;
    quality.linear_light = c.linear;
    DrawRasterFiltered(photo, canvas, {0, 0, w, h}, quality);
    const double psnr =
        testing::Psnr(canvas, testing::FloatResample(photo.pixels, w, h, c.filter, c.linear));
    // With the usual peak of 255, 50 dB is a root mean square error of about 0.8 of a code (255 /
    // 10^2.5), which leaves room for rounding to whole codes but not for a shifted or wrongly
    // scaled kernel. EXPECT rather than ASSERT lets the remaining sizes still report.
    EXPECT_GE(psnr, 50.0) << FilterName(c.filter) << (c.linear ? " linear " : " sRGB ") << w << "x"
                          << h;
  }
}

// Pairs each smooth filter with both lights, sRGB first, which makes ten cases for the five
// filters.
std::vector<ReferenceCase> ReferenceCases() {
  std::vector<ReferenceCase> cases;
  for (const Filter f : kSmoothFilters) {
    cases.push_back({f, false});
    cases.push_back({f, true});
  }
  return cases;
}

// The prefix is left empty, so the case name alone follows the slash, as in Lanczos3Srgb. The
// lambda joins filter and light because either alone would repeat, and gtest requires the names in
// a suite to be unique.
INSTANTIATE_TEST_SUITE_P(, FilterReferenceTest, ::testing::ValuesIn(ReferenceCases()),
                         [](const auto& info) {
                           return FilterName(info.param.filter) +
                                  (info.param.linear ? "Linear" : "Srgb");
                         });

// One channel is enough for grey pictures, where all three agree. The bitmap must have pixels,
// since an empty one would divide zero by zero.
double MeanOfFirstChannel(const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) sum += b.Pixel(x, y)[0];
  }
  return sum / (b.Width() * b.Height());
}

// A one-pixel black and white checkerboard shrunk 512 -> 32 keeps its light, half of white:
// code 187.5 in linear light. Averaging the codes gives the darker 127.5.
TEST(LinearLight, CheckerboardKeepsItsLight) {
  RasterImage board{Bitmap(512, 512), Alpha::kNone};
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x)
      board.pixels.SetArgb(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  }
  for (const Filter f : kSmoothFilters) {
    for (const bool linear : {false, true}) {
      Bitmap canvas(32, 32);
      DrawQuality quality;
      quality.filter = f;
      quality.linear_light = linear;
      DrawRasterFiltered(board, canvas, {0, 0, 32, 32}, quality);
      // Neither target is a whole code, so even a perfect canvas of 127s or 128s is half a code
      // away; the tolerance of 1 covers that and a little rounding in the filter.
      EXPECT_NEAR(MeanOfFirstChannel(canvas), linear ? 187.5 : 127.5, 1.0) << FilterName(f);
    }
  }
}

// Drawn at its own size, a photo holding every code comes back exactly: decoding to linear
// light and encoding back loses nothing, opaque or translucent.
TEST(LinearLight, OwnSizeGivesEveryCodeBack) {
  // Each pixel written below has alpha 255, so declaring the photo kStraight must not change a
  // single byte compared with kNone.
  for (const Alpha kind : {Alpha::kNone, Alpha::kStraight}) {
    RasterImage photo{Bitmap(64, 12), kind};
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Four rows of 64 columns run through all 256 codes, from 0 up to 63 * 4 + 3 = 255, and
        // the 12 rows repeat them three times.
        const std::uint32_t code = static_cast<std::uint32_t>(x * 4 + y % 4);
        // Green runs against red and blue, so a mix-up of channels cannot go unnoticed: code 42
        // gives 0xFF2AD52A, with 255 - 42 = 213 = 0xD5 in the middle.
        photo.pixels.SetArgb(x, y, 0xFF000000u | code << 16 | (255 - code) << 8 | code);
      }
    }
    Bitmap canvas(64, 12, Fill::kNone);
    DrawQuality quality;
    quality.linear_light = true;
    DrawRasterFiltered(photo, canvas, {0, 0, 64, 12}, quality);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(canvas.Argb(x, y), photo.pixels.Argb(x, y)) << x << "," << y;
    }
  }
}

// Half-transparent white over black is half the light in linear light (code 188), half the codes
// in sRGB light (128).
TEST(LinearLight, TranslucencyBlendsLight) {
  // Alpha 0x80 is 128/255, about 0.502. On the codes that gives 0.502 * 255 = 128; as light, 0.502
  // encodes to about 187.9 on the sRGB curve, hence 188.
  RasterImage photo{testing::SolidBitmap(8, 8, 0x80FFFFFFu), Alpha::kStraight};
  for (const bool linear : {false, true}) {
    // The draw blends over what the canvas already holds, so the black background is part of the
    // expected result and has to be set anew for each light.
    Bitmap canvas = testing::SolidBitmap(4, 4, 0xFF000000u);
    DrawQuality quality;
    quality.linear_light = linear;
    DrawRasterFiltered(photo, canvas, {0, 0, 4, 4}, quality);
    EXPECT_NEAR(canvas.Pixel(1, 1)[0], linear ? 188 : 128, 1) << linear;
  }
}

// Every filter and light: flat stays flat (weights sum to one at every scale and edge), and the
// colour of fully transparent pixels never shows.
TEST(Filters, FlatStaysFlatAndHiddenColourDoesNotBleed) {
  // The three colour bytes differ (60, 90 and 120), so swapped channels would fail as well as
  // weights that do not sum to one.
  const RasterImage flat{testing::SolidBitmap(37, 23, 0xFF3C5A78), Alpha::kNone};
  RasterImage half{Bitmap(40, 10), Alpha::kStraight};
  for (int y = 0; y < 10; ++y) {
    // The left half is opaque red and the right half is green with alpha 0. A filter that averaged
    // colours without weighting them by alpha would pull that green into the pixels around column
    // 20.
    for (int x = 0; x < 40; ++x) half.pixels.SetArgb(x, y, x < 20 ? 0xFFFF0000u : 0x0000FF00u);
  }
  for (const Filter f : kSmoothFilters) {
    for (const bool linear : {false, true}) {
      DrawQuality quality;
      quality.filter = f;
      quality.linear_light = linear;
      // The sizes go to extremes: one pixel gathers the whole photo, 200x7 enlarges across while
      // shrinking down, and 3x400 does the reverse.
      for (const auto& [w, h] :
           {std::pair{1, 1}, std::pair{5, 3}, std::pair{200, 7}, std::pair{3, 400}}) {
        Bitmap canvas(w, h);
        DrawRasterFiltered(flat, canvas, {0, 0, w, h}, quality);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            ASSERT_EQ(canvas.Argb(x, y), 0xFF3C5A78u) << FilterName(f) << " " << w << "x" << h;
          }
        }
      }
      // 40 columns shrink to 13 and enlarge to 131, so the border between the halves is crossed by
      // both widened and unwidened kernels. The height stays at 10.
      for (const int width : {13, 131}) {
        Bitmap canvas(width, 10);
        DrawRasterFiltered(half, canvas, {0, 0, width, 10}, quality);
        for (int x = 0; x < width; ++x) {
          // The source rows are all alike, so one row away from the top and bottom stands for the
          // rest.
          const std::uint8_t* p = canvas.Pixel(x, 5);
          // Bytes 0 and 1 are blue and green. Red adds to neither, so on a canvas that starts with
          // the two equal they stay equal, and leaked green would lift byte 1 above byte 0. The 1
          // allows for rounding.
          EXPECT_LE(std::abs(p[0] - p[1]), 1) << FilterName(f) << " " << linear << " " << x;
        }
      }
    }
  }
}

// The name is used unchanged as the gtest suffix, so it must be unique within the suite and made
// of letters, digits or underscores.
struct SharpenCase {
  const char* name;
  Filter filter;
  bool linear;
  Alpha alpha;
};

class SharpenTest : public ::testing::TestWithParam<SharpenCase> {};

// Sharpening touches the photo only, never the letterbox bars; it keeps a flat photo flat, and
// it steepens an edge: the dark side gets darker and the light side lighter next to it.
TEST_P(SharpenTest, SteepensEdgesInsideThePhotoOnly) {
  const SharpenCase c = GetParam();
  // The pixels are opaque whatever alpha kind the case names, so the same expectations hold for
  // kNone and kStraight.
  RasterImage edge{Bitmap(120, 80), c.alpha};
  for (int y = 0; y < 80; ++y) {
    // The greys are 48 and 192, which leaves room below and above for the overshoot of sharpening;
    // with black and white the clamp would hide it.
    for (int x = 0; x < 120; ++x) edge.pixels.SetArgb(x, y, x < 60 ? 0xFF303030u : 0xFFC0C0C0u);
  }
  // The fields are left, top, right and bottom, the last two exclusive, so the photo fills rows 10
  // to 49. It shrinks by two on both axes, which puts the edge between columns 29 and 30.
  const Rect box{0, 10, 60, 50};  // a letterbox: bars above and below
  DrawQuality soft;
  soft.filter = c.filter;
  soft.linear_light = c.linear;
  // The two settings differ in sharpen alone, so any difference between the two canvases is the
  // work of sharpening.
  DrawQuality sharp = soft;
  sharp.sharpen = 100;
  Bitmap plain = testing::SolidBitmap(60, 60, 0xFF00FF00u);
  // Copied before either draw, so both canvases start from the same green.
  Bitmap sharpened = plain;
  DrawRasterFiltered(edge, plain, box, soft);
  DrawRasterFiltered(edge, sharpened, box, sharp);
  for (int x = 0; x < 60; ++x) {
    // Rows 9 and 50 touch the photo, where a sharpening pass that reached one row too far would
    // write; 0 and 59 are the outermost rows.
    for (const int y : {0, 9, 50, 59})
      ASSERT_EQ(sharpened.Argb(x, y), 0xFF00FF00u) << x << "," << y;
  }
  int darker = 0, lighter = 0;
  for (int x = 0; x < 60; ++x) {
    // Row 30 lies 20 rows inside the box from its top, so only the vertical edge affects it.
    // Sharpened is compared with plain rather than with the source greys, because a kernel with
    // negative lobes such as Lanczos already overshoots by itself.
    const int before = plain.Pixel(x, 30)[0];
    const int after = sharpened.Pixel(x, 30)[0];
    if (x < 30) darker += after < before;
    if (x >= 30) lighter += after > before;
    // Columns 25 to 35 are left out since the edge may change them; beyond that band the two draws
    // have to agree to within one code.
    if (x < 25 || x > 35) {
      EXPECT_NEAR(after, before, 1) << "far from the edge at " << x;
    }
  }
  EXPECT_GE(darker, 1);
  EXPECT_GE(lighter, 1);
  // A flat photo has no detail to amplify, so full sharpening must return the exact colour,
  // including at the photo's borders.
  const RasterImage flat{testing::SolidBitmap(37, 23, 0xFF3C5A78), c.alpha};
  Bitmap canvas(20, 11);
  DrawRasterFiltered(flat, canvas, {0, 0, 20, 11}, sharp);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.Argb(x, y), 0xFF3C5A78u) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    , SharpenTest,
    ::testing::Values(SharpenCase{"Lanczos3Srgb", Filter::kLanczos3, false, Alpha::kNone},
                      SharpenCase{"Lanczos3Linear", Filter::kLanczos3, true, Alpha::kNone},
                      SharpenCase{"MitchellTranslucent", Filter::kMitchell, false,
                                  Alpha::kStraight},
                      SharpenCase{"BoxLinearTranslucent", Filter::kBox, true, Alpha::kStraight}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases are filled in by position, so the order of these fields must match the tables below.
// The box may reach outside the canvas, in which case only the part within it is drawn.
struct SameBytesCase {
  const char* name;
  Filter filter;
  bool linear;
  int sharpen;
  Alpha alpha;
  int src_w, src_h;
  Rect box;
  int canvas_w, canvas_h;
};

class SameBytesTest : public ::testing::TestWithParam<SameBytesCase> {};

// Every SIMD level this machine has, and bands on threads, give the bytes of the scalar code in
// one band; the cases cover the tails of the vector loops, sources narrower than a tap group,
// crops, translucency and sharpening.
TEST_P(SameBytesTest, AtEveryLevelAndBandCount) {
  const SameBytesCase c = GetParam();
  RasterImage photo{testing::PatternBitmap(c.src_w, c.src_h), c.alpha};
  if (c.alpha != Alpha::kNone) {
    std::mt19937 rng(9);
    for (int y = 0; y < c.src_h; ++y) {
      for (int x = 0; x < c.src_w; ++x) {
        std::uint8_t* p = photo.pixels.Pixel(x, y);
        // About a quarter of the pixels become fully transparent, and the others take the low byte
        // of a second random number, so the blend meets 0 as well as values in between.
        p[3] = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
        if (c.alpha == Alpha::kPremultiplied) {
          // Premultiplied colour may not exceed its alpha. Dividing by 255 and truncating keeps to
          // that: 200 at alpha 128 becomes 25600 / 255 = 100, and alpha 0 clears the colour.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * p[3] / 255);
        }
      }
    }
  }
  DrawQuality quality;
  quality.filter = c.filter;
  quality.linear_light = c.linear;
  quality.sharpen = c.sharpen;
  // Must come before the first draw, as that canvas is the yardstick for all the others.
  ForceSimdLevel(SimdLevel::kScalar);
  Bitmap want = testing::SolidBitmap(c.canvas_w, c.canvas_h, 0xFF204060u);
  DrawRasterFiltered(photo, want, c.box, quality);
  // The list is fetched while the scalar level is still forced, so it has to report what the
  // machine supports and not the level in force; otherwise the faster code would go untested.
  for (const SimdLevel level : SupportedSimdLevels()) {
    // The counts fall below, on and above the 3 given to ThreadBands. On the 17-row case eight
    // bands leave only about two rows each, which exercises the seams between bands.
    for (const int bands : {1, 3, 8}) {
      // Forced again for every band count, because the end of each round releases it.
      ForceSimdLevel(level);
      DrawQuality banded = quality;
      banded.bands = bands;
      banded.run_bands = ThreadBands(3);
      Bitmap got = testing::SolidBitmap(c.canvas_w, c.canvas_h, 0xFF204060u);
      DrawRasterFiltered(photo, got, c.box, banded);
      // Released before the comparison, since a failing ASSERT returns from the test at once and
      // would leave the level forced for the tests that follow.
      ForceSimdLevel(std::nullopt);
      // Compares whole strides, so the background outside the box and any padding at the row ends
      // have to match too.
      ASSERT_EQ(std::memcmp(got.Data(), want.Data(), want.Stride() * want.Height()), 0)
          << SimdLevelName(level) << ", " << bands << " bands";
    }
  }
  // Matters when the loop has no rounds, as the scalar level set for the yardstick would otherwise
  // stay in force.
  ForceSimdLevel(std::nullopt);
}

// Most widths, such as 97, 61 and 41, are odd, so vector loops end on a partial group.
// EnlargeCropped places a 195x149 box on a 150x120 canvas and loses 15 columns on the left, 30 on
// the right, 9 rows above and 20 below. SharpenedLinear leaves ten-row bars above and below.
INSTANTIATE_TEST_SUITE_P(, SameBytesTest,
                         ::testing::Values(SameBytesCase{"ShrinkOpaque",
                                                         Filter::kLanczos3,
                                                         false,
                                                         0,
                                                         Alpha::kNone,
                                                         403,
                                                         301,
                                                         {0, 0, 97, 71},
                                                         97,
                                                         71},
                                           SameBytesCase{"EnlargeCropped",
                                                         Filter::kCatmullRom,
                                                         false,
                                                         0,
                                                         Alpha::kNone,
                                                         37,
                                                         29,
                                                         {-15, -9, 180, 140},
                                                         150,
                                                         120},
                                           SameBytesCase{"NarrowerThanATapGroup",
                                                         Filter::kMagicKernelSharp,
                                                         false,
                                                         0,
                                                         Alpha::kNone,
                                                         2,
                                                         3,
                                                         {0, 0, 41, 17},
                                                         41,
                                                         17},
                                           SameBytesCase{"TranslucentLinear",
                                                         Filter::kMitchell,
                                                         true,
                                                         0,
                                                         Alpha::kStraight,
                                                         211,
                                                         157,
                                                         {3, 5, 66, 130},
                                                         70,
                                                         140},
                                           SameBytesCase{"PremultipliedBox",
                                                         Filter::kBox,
                                                         false,
                                                         0,
                                                         Alpha::kPremultiplied,
                                                         250,
                                                         90,
                                                         {0, 0, 61, 33},
                                                         61,
                                                         33},
                                           SameBytesCase{"SharpenedLinear",
                                                         Filter::kLanczos3,
                                                         true,
                                                         70,
                                                         Alpha::kNone,
                                                         320,
                                                         240,
                                                         {0, 10, 100, 65},
                                                         100,
                                                         75},
                                           SameBytesCase{"SharpenedTranslucent",
                                                         Filter::kMagicKernelSharp,
                                                         false,
                                                         100,
                                                         Alpha::kKey,
                                                         150,
                                                         150,
                                                         {0, 0, 64, 64},
                                                         64,
                                                         64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrel::imaging
