// The palette a GIF's colours come from.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "imaging/palette.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using Colour = std::array<std::uint8_t, 3>;

// Four families of colours far apart, each a centre with a little noise: a palette of four must
// find the four centres, whichever order its cuts take.
TEST(ToPalette, FindsTheCentresOfSeparateFamilies) {
  const std::uint32_t centres[] = {0x202020, 0xE04010, 0x10C060, 0x3050F0};
  Bitmap canvas(64, 48);
  std::mt19937 rng(3);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t centre = centres[(x / 16 + y / 12) % 4];
      std::uint32_t argb = 0xFF000000u;
      for (int shift : {0, 8, 16}) {
        const int v = static_cast<int>(centre >> shift & 0xFF) + static_cast<int>(rng() % 7) - 3;
        argb |= static_cast<std::uint32_t>(v) << shift;
      }
      canvas.SetArgb(x, y, argb);
    }
  }
  const PalettePicture picture = ToPalette(canvas, 4);
  ASSERT_EQ(picture.colours.size(), 4u);
  EXPECT_EQ(picture.transparent, -1);
  for (const std::uint32_t centre : centres) {
    const Colour want = {static_cast<std::uint8_t>(centre), static_cast<std::uint8_t>(centre >> 8),
                         static_cast<std::uint8_t>(centre >> 16)};
    const auto near = [&](const Colour& c) {
      for (int k = 0; k < 3; ++k) {
        if (std::abs(c[k] - want[k]) > 1) return false;
      }
      return true;
    };
    EXPECT_TRUE(std::any_of(picture.colours.begin(), picture.colours.end(), near))
        << std::hex << centre;
  }
}

struct LimitCase {
  const char* name;
  int asked;
  bool with_transparency;
};

class PaletteLimit : public ::testing::TestWithParam<LimitCase> {};

// Never more colours than asked, the transparent one among them and last; no opaque pixel takes
// it, and every index names a colour.
TEST_P(PaletteLimit, HoldsAtMostTheColoursAsked) {
  const LimitCase& c = GetParam();
  Bitmap canvas = testing::PatternBitmap(40, 30);
  if (c.with_transparency) {
    for (int x = 0; x < 40; ++x) canvas.Pixel(x, 7)[3] = 0;
  }
  const PalettePicture picture = ToPalette(canvas, c.asked);
  EXPECT_LE(picture.colours.size(), static_cast<std::size_t>(c.asked));
  EXPECT_GE(picture.colours.size(), static_cast<std::size_t>(c.asked) - 1);
  ASSERT_EQ(picture.indices.size(), 40u * 30u);
  if (c.with_transparency) {
    ASSERT_EQ(picture.transparent, static_cast<int>(picture.colours.size()) - 1);
    EXPECT_EQ(picture.colours.back(), (Colour{0, 0, 0}));
  } else {
    EXPECT_EQ(picture.transparent, -1);
  }
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int index = picture.indices[static_cast<std::size_t>(y) * 40 + x];
      ASSERT_LT(index, static_cast<int>(picture.colours.size()));
      EXPECT_EQ(index == picture.transparent, c.with_transparency && y == 7);
    }
  }
  EXPECT_EQ(ToPalette(canvas, c.asked).indices, picture.indices);
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteLimit,
                         ::testing::Values(LimitCase{"two", 2, false},
                                           LimitCase{"two_one_transparent", 2, true},
                                           LimitCase{"sixteen", 16, false},
                                           LimitCase{"full", 256, false},
                                           LimitCase{"full_one_transparent", 256, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Up to the limit the colours are kept as they are, in the order they first appear.
TEST(ToPalette, FewColoursKeepTheirOrderOfAppearance) {
  Bitmap canvas = testing::SolidBitmap(3, 2, 0xFF0000FF);
  canvas.SetArgb(1, 0, 0xFF00FF00);
  canvas.SetArgb(0, 1, 0xFFFF0000);
  const PalettePicture picture = ToPalette(canvas, 3);
  EXPECT_EQ(picture.colours, (std::vector<Colour>{{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}}));
  EXPECT_EQ(picture.indices, (std::vector<std::uint8_t>{0, 1, 0, 2, 0, 0}));
  EXPECT_THROW(ToPalette(Bitmap()), ImageError);
}

}  // namespace
}  // namespace pixtrel::imaging
