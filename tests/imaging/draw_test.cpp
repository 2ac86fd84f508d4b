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

}  // namespace
}  // namespace pixtrel::imaging
