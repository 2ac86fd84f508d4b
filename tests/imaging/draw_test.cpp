#include <gtest/gtest.h>

#include "imaging/picture.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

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
