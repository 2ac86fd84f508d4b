#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixtrel::imaging {

// Raised for every picture that cannot be read, made or drawn; the message is meant for the user.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest picture or canvas we allocate: 2^28 pixels are 1 GiB at 4 bytes a pixel. That covers
// every real photo (a 200-megapixel sensor is below it) while a hostile header claiming
// 65535 x 65535 is refused before any memory is asked for.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// Throws ImageError unless width and height are positive and their product is within kMaxPixels.
// `what` names the thing being sized in the message ("BMP image", "canvas").
void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what);

// A 32-bit picture in memory: each pixel is blue, green, red and a fourth byte, rows top-down with no
// padding. Sizing fills every byte with 0xFF, so a new bitmap is white (and its fourth byte opaque).
class Bitmap {
 public:
  Bitmap() = default;
  // Throws ImageError when the size is refused by CheckPictureSize (a 0 x 0 bitmap is allowed).
  Bitmap(int width, int height) { SetSize(width, height); }

  void SetSize(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 4; }

  std::uint8_t* Row(int y) { return pixels_.data() + Stride() * static_cast<std::size_t>(y); }
  const std::uint8_t* Row(int y) const {
    return pixels_.data() + Stride() * static_cast<std::size_t>(y);
  }
  std::uint8_t* Pixel(int x, int y) { return Row(y) + 4 * static_cast<std::size_t>(x); }
  const std::uint8_t* Pixel(int x, int y) const { return Row(y) + 4 * static_cast<std::size_t>(x); }

  // The pixel as 0xAARRGGBB (the fourth byte on top), handy for tests and colour keys.
  std::uint32_t Argb(int x, int y) const;
  void SetArgb(int x, int y, std::uint32_t argb);

  std::uint8_t* Data() { return pixels_.data(); }
  const std::uint8_t* Data() const { return pixels_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace pixtrel::imaging
