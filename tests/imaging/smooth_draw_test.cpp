// DrawRasterSmooth: what the Lanczos filter must keep whatever its weights. Its closeness to an
// independent Lanczos-3 is checked against Pillow by tests/tools/smooth_vs_pillow.py.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/webp.h"
#include "imaging/picture.h"
#include "imaging/simd.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

// A cropped box (reaching past the canvas) gives exactly the pixels of the same box drawn whole:
// the tables start at the first visible column and row, not at the box's edge.
TEST(DrawRasterSmooth, CroppedBoxMatchesThatPartOfTheWholeBox) {
  const RasterImage photo{testing::PatternBitmap(97, 61), Alpha::kNone};
  for (const Rect box : {Rect{-20, -7, 100, 53}, Rect{-300, -200, 500, 300}, Rect{5, 3, 77, 41}}) {
    Bitmap whole(box.Width(), box.Height());
    DrawRasterSmooth(photo, whole, {0, 0, box.Width(), box.Height()});
    Bitmap cropped(80, 46);
    DrawRasterSmooth(photo, cropped, box);
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, 46); ++y) {
      for (int x = std::max(box.left, 0); x < std::min(box.right, 80); ++x) {
        ASSERT_EQ(cropped.Argb(x, y), whole.Argb(x - box.left, y - box.top))
            << "box " << box.left << "," << box.top << " at " << x << "," << y;
      }
    }
  }
}

// The colour of fully transparent pixels never shows: the filter works on premultiplied colour.
// A photo of opaque red beside transparent pixels that hold green, for every kind of alpha.
TEST(DrawRasterSmooth, TransparentColourDoesNotBleed) {
  for (const Alpha kind : {Alpha::kKey, Alpha::kStraight, Alpha::kPalette, Alpha::kPremultiplied}) {
    RasterImage photo{Bitmap(40, 10), kind};
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool opaque = x < 20;
        const std::uint32_t hidden = kind == Alpha::kPremultiplied ? 0 : 0x0000FF00u;
        photo.pixels.SetArgb(x, y, opaque ? 0xFFFF0000u : hidden);
      }
    }
    for (const int width : {13, 40, 131}) {
      Bitmap canvas(width, 10);
      DrawRasterSmooth(photo, canvas, {0, 0, width, 10});
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = canvas.Argb(x, 5);
        // Between red and the white canvas: green and blue move together, as over white.
        const int green = (p >> 8) & 0xFF;
        const int blue = p & 0xFF;
        EXPECT_LE(std::abs(green - blue), 1) << static_cast<int>(kind) << " " << width << " " << x;
        EXPECT_EQ(p >> 24, 0xFFu);
      }
      EXPECT_EQ(canvas.Argb(width - 1, 5), 0xFFFFFFFFu);
    }
  }
}

// Flat areas stay exactly flat, enlarged or shrunk by any factor, up to the photo's edges.
TEST(DrawRasterSmooth, FlatPhotoStaysFlat) {
  const RasterImage photo{testing::SolidBitmap(37, 23, 0xFF3C5A78), Alpha::kNone};
  for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{37, 23}, std::pair{200, 7},
                      std::pair{3, 400}}) {
    Bitmap canvas(w, h);
    DrawRasterSmooth(photo, canvas, {0, 0, w, h});
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) ASSERT_EQ(canvas.Argb(x, y), 0xFF3C5A78u) << w << "x" << h;
    }
  }
}

// Smooth is Lanczos-3 in sRGB light, and lists saved with it give the bytes they always gave:
// FNV-1a hashes of drawings recorded before the other filters, linear light and the vector code
// came in. Whatever the SIMD level, opaque, straight and premultiplied alpha, cropped boxes.
TEST(DrawRasterSmooth, GivesTheBytesItAlwaysGave) {
  const struct {
    Alpha alpha;
    int width, height;
    Rect box;
    int canvas_width, canvas_height;
    std::uint64_t hash;
  } cases[] = {
      {Alpha::kNone, 97, 61, {0, 0, 40, 30}, 40, 30, 0x66e20b319e0d4074ull},
      {Alpha::kNone, 97, 61, {-20, -7, 250, 170}, 230, 160, 0xf794fd6d82c30d03ull},
      {Alpha::kStraight, 97, 61, {3, 2, 56, 43}, 60, 45, 0xa57cd37025d1e3c7ull},
      {Alpha::kPremultiplied, 64, 64, {0, 0, 200, 9}, 200, 9, 0x9fdab2923e75c039ull},
  };
  for (const auto& c : cases) {
    RasterImage photo{testing::PatternBitmap(c.width, c.height), c.alpha};
    if (c.alpha != Alpha::kNone) {
      std::mt19937 rng(77);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          std::uint8_t* p = photo.pixels.Pixel(x, y);
          p[3] = static_cast<std::uint8_t>(rng());
          if (c.alpha != Alpha::kPremultiplied) continue;
          for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * p[3] / 255);
        }
      }
    }
    for (const SimdLevel level : SupportedSimdLevels()) {
      ForceSimdLevel(level);
      Bitmap canvas(c.canvas_width, c.canvas_height);
      DrawRasterSmooth(photo, canvas, c.box);
      ForceSimdLevel(std::nullopt);
      std::uint64_t hash = 1469598103934665603ull;
      for (std::size_t i = 0; i < canvas.Stride() * canvas.Height(); ++i) {
        hash = (hash ^ canvas.Data()[i]) * 1099511628211ull;
      }
      EXPECT_EQ(hash, c.hash) << c.width << "x" << c.height << " -> " << c.box.Width() << "x"
                              << c.box.Height() << " at " << SimdLevelName(level);
    }
  }
}

// Shrinking on load keeps at least twice the pixels asked for, and reports the photo's own size.
TEST(ShrinkOnLoad, JpegTakesTheSmallestScaleWithTwiceTheNeed) {
  const ByteBuffer jpeg = EncodeJpeg(testing::PatternBitmap(64, 48));
  const struct {
    int need_width, need_height, width, height;
  } cases[] = {{4, 3, 8, 6},     {5, 3, 16, 12},  {8, 6, 16, 12},   {12, 9, 24, 18},
               {16, 12, 32, 24}, {17, 1, 64, 48}, {64, 48, 64, 48}, {0, 0, 8, 6}};
  for (const auto& c : cases) {
    const ReducedImage reduced = DecodeJpegReduced(jpeg, [&](int w, int h) {
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 48);
      return std::pair{c.need_width, c.need_height};
    });
    EXPECT_EQ(reduced.width, 64);
    EXPECT_EQ(reduced.height, 48);
    EXPECT_EQ(reduced.image.pixels.Width(), c.width) << c.need_width << "x" << c.need_height;
    EXPECT_EQ(reduced.image.pixels.Height(), c.height) << c.need_width << "x" << c.need_height;
  }
  // Without a need the pixels are those of a full decode.
  const ReducedImage whole = DecodeJpegReduced(jpeg, nullptr);
  const RasterImage full = DecodeJpeg(jpeg);
  ASSERT_EQ(whole.image.pixels.Width(), 64);
  EXPECT_EQ(std::memcmp(whole.image.pixels.Data(), full.pixels.Data(), 64 * 48 * 4), 0);
}

// WebP is scaled by its decoder to 2.5 times the need in the photo's shape; without a need, or
// when that is no smaller, it comes whole. Each scaled picture is the photo's colour.
TEST(ShrinkOnLoad, WebpScalesWhileDecoding) {
  const ByteBuffer webp = EncodeWebp(testing::SolidBitmap(64, 48, 0xFF3C5A78), 100);
  const struct {
    int need_width, need_height, width, height;
  } cases[] = {{8, 6, 20, 15}, {8, 1, 20, 15}, {1, 6, 20, 15}, {20, 20, 64, 48}, {26, 19, 64, 48}};
  for (const auto& c : cases) {
    const ReducedImage reduced = DecodeWebpReduced(webp, [&](int, int) {
      return std::pair{c.need_width, c.need_height};
    });
    EXPECT_EQ(reduced.width, 64);
    EXPECT_EQ(reduced.height, 48);
    ASSERT_EQ(reduced.image.pixels.Width(), c.width) << c.need_width << "x" << c.need_height;
    ASSERT_EQ(reduced.image.pixels.Height(), c.height) << c.need_width << "x" << c.need_height;
    const std::uint8_t* p = reduced.image.pixels.Pixel(c.width / 2, c.height / 2);
    EXPECT_NEAR(p[0], 0x78, 3);
    EXPECT_NEAR(p[2], 0x3C, 3);
  }
  EXPECT_EQ(DecodeWebpReduced(webp, nullptr).image.pixels.Width(), 64);
}

TEST(ShrinkOnLoad, BoxReduceAveragesWholeAndCutBlocks) {
  Bitmap pixels(5, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) pixels.SetArgb(x, y, 0xFF000000u | (10u * (x + 5 * y)));
  }
  const RasterPicture reduced = BoxReduced(RasterImage{pixels, Alpha::kNone}, {1, 1});
  EXPECT_EQ(reduced.Width(), 5);
  EXPECT_EQ(reduced.Height(), 5);
  const Bitmap& got = reduced.Image().pixels;
  ASSERT_EQ(got.Width(), 3);
  ASSERT_EQ(got.Height(), 3);
  // Blocks of 2 x 2, cut to 1 wide at the right and 1 high at the bottom.
  const std::uint32_t want[3][3] = {{30, 50, 65}, {130, 150, 165}, {205, 225, 240}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(got.Argb(x, y), 0xFF000000u | want[y][x]) << x << y;
  }
  // A photo with transparency, or one that no factor of two fits, keeps its pixels.
  EXPECT_EQ(BoxReduced(RasterImage{pixels, Alpha::kStraight}, {1, 1}).Image().pixels.Width(), 5);
  EXPECT_EQ(BoxReduced(RasterImage{pixels, Alpha::kNone}, {2, 1}).Image().pixels.Width(), 5);
}

}  // namespace
}  // namespace pixtrel::imaging
