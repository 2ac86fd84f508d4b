#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imaging/image_error.h"

namespace pixtrel::imaging {

// The largest picture or canvas we allocate: 2^28 pixels are 1 GiB at 4 bytes a pixel. That covers
// every real photo (a 200-megapixel sensor is below it) while a hostile header claiming
// 65535 x 65535 is refused before any memory is asked for.
#ifdef PIXTREL_FUZZ_MAX_PIXELS
// Fuzz builds set a far lower limit, so that the fuzzer spends its time on the decoders' logic
// rather than on filling pictures of a gigabyte; the refusal is the same code at another size.
inline constexpr std::int64_t kMaxPixels = PIXTREL_FUZZ_MAX_PIXELS;
#else
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
#endif

// Throws ImageError unless width and height are positive (of kind `if_empty` otherwise) and their
// product is within kMaxPixels (kTooLarge otherwise). `what` names the thing being sized in the
// message ("BMP image", "canvas").
void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what,
                      ImageErrorKind if_empty = ImageErrorKind::kCorrupt);

// Memory for pixels. Large blocks are kept by the thread that frees them and handed out again: a
// fresh mapping costs a page fault per 4 KiB on first touch, which made decoding into new memory
// several times slower than into reused memory. At most a few blocks are kept per thread. Under a
// PixelBudget::Scope, blocks come from that budget instead (imaging/pixel_budget.h).
class PixelBudget;
class PixelStore {
 public:
  PixelStore() = default;
  explicit PixelStore(std::size_t size);
  ~PixelStore() { Release(); }
  PixelStore(PixelStore&& other) noexcept { *this = std::move(other); }
  PixelStore& operator=(PixelStore&& other) noexcept;
  PixelStore(const PixelStore& other);
  PixelStore& operator=(const PixelStore& other);

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Frees every block this thread keeps; for tests and benchmarks that measure fresh memory.
  static void TrimThreadCache();

 private:
  void Release();
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  PixelBudget* budget_ = nullptr;  // see imaging/pixel_budget.h
};

// What sizing a bitmap puts in its pixels.
enum class Fill {
  kWhite,  // every byte 0xFF
  kNone,   // whatever the memory held: only for a decoder that writes every pixel or throws
};

// A 32-bit picture in memory: each pixel is blue, green, red and a fourth byte, rows top-down with
// no padding. Sizing fills every byte with 0xFF, so a new bitmap is white (and its fourth byte
// opaque).
class Bitmap {
 public:
  Bitmap() = default;
  // Throws ImageError when the size is refused by CheckPictureSize (a 0 x 0 bitmap is allowed).
  Bitmap(int width, int height, Fill fill = Fill::kWhite) { SetSize(width, height, fill); }
  Bitmap(const Bitmap&) = default;
  Bitmap& operator=(const Bitmap&) = default;
  // A moved-from bitmap is empty (0 x 0).
  Bitmap(Bitmap&& other) noexcept
      : width_(std::exchange(other.width_, 0)),
        height_(std::exchange(other.height_, 0)),
        pixels_(std::move(other.pixels_)) {}
  Bitmap& operator=(Bitmap&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    return *this;
  }

  void SetSize(int width, int height, Fill fill = Fill::kWhite);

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
  PixelStore pixels_;
};

// True when the fourth byte of any pixel is below 0xFF: a decoded picture with an alpha channel
// that shows nothing through it is drawn as an opaque one.
bool AnyTranslucent(const Bitmap& bitmap);

}  // namespace pixtrel::imaging
