#include "imaging/bitmap.h"

#include <cstring>

namespace pixtrel::imaging {

void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what) {
  if (width <= 0 || height <= 0) {
    throw ImageError(std::string(what) + " size " + std::to_string(width) + " x " +
                     std::to_string(height) + " has no pixels");
  }
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
    throw ImageError(std::string(what) + " size " + std::to_string(width) + " x " +
                     std::to_string(height) + " is larger than the limit of " +
                     std::to_string(kMaxPixels) + " pixels");
  }
}

void Bitmap::SetSize(int width, int height) {
  if (width != 0 || height != 0) CheckPictureSize(width, height, "bitmap");
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0xFF);
}

std::uint32_t Bitmap::Argb(int x, int y) const {
  const std::uint8_t* p = Pixel(x, y);
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

void Bitmap::SetArgb(int x, int y, std::uint32_t argb) {
  std::uint8_t* p = Pixel(x, y);
  p[0] = static_cast<std::uint8_t>(argb);
  p[1] = static_cast<std::uint8_t>(argb >> 8);
  p[2] = static_cast<std::uint8_t>(argb >> 16);
  p[3] = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace pixtrel::imaging
