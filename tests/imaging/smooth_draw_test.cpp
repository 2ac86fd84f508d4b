// DrawRasterSmooth: what the Lanczos filter must keep whatever its weights. Its closeness to an
// independent Lanczos-3 is checked against Pillow by tests/tools/smooth_vs_pillow.py.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "imaging/picture.h"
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
  for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{37, 23},
                            std::pair{200, 7}, std::pair{3, 400}}) {
    Bitmap canvas(w, h);
    DrawRasterSmooth(photo, canvas, {0, 0, w, h});
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) ASSERT_EQ(canvas.Argb(x, y), 0xFF3C5A78u) << w << "x" << h;
    }
  }
}

}  // namespace
}  // namespace pixtrel::imaging
