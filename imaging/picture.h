#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "imaging/bitmap.h"
#include "imaging/resample.h"

namespace pixtrel::imaging {

// A rectangle in canvas pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// How the fourth byte of a decoded raster picture is to be composited over the white canvas.
enum class Alpha {
  kNone,           // fourth byte ignored: the photo covers the canvas
  kKey,            // 0 leaves the canvas as it is, anything else takes the photo
  kStraight,       // a: (canvas * (255 - a) + photo * a + 127) / 255
  kPalette,        // t per palette entry: (photo * t + canvas * (255 - t) + 255) >> 8
  kPremultiplied,  // a, colour already multiplied by a:
                   //   min(255, photo + (canvas * (255 - a) + 127) / 255)
};

// A decoded raster photo: its pixels and the meaning of their fourth byte.
struct RasterImage {
  Bitmap pixels;
  Alpha alpha = Alpha::kNone;
};

// Draws `image` scaled into `dest` on `canvas` by nearest-pixel sampling (each canvas pixel takes
// exactly one source pixel; no filtering) and composites it as image.alpha says. Parts of `dest`
// outside the canvas are clipped. The canvas's fourth byte stays 0xFF.
void DrawRaster(const RasterImage& image, Bitmap& canvas, const Rect& dest);

// As DrawRaster, but each canvas pixel is filtered from the source with quality.filter (widened by
// the scale factor when shrinking, so that it averages every source pixel it covers), on
// premultiplied alpha, in the light and with the sharpening `quality` asks for. Only `dest` is
// touched: nothing rings out into the canvas around it. Filter::kNearest is DrawRaster. The bytes
// are the same at every SIMD level (imaging/simd.h) and for any band count.
void DrawRasterFiltered(const RasterImage& image, Bitmap& canvas, const Rect& dest,
                        const DrawQuality& quality);

// DrawRasterFiltered with Lanczos-3 in sRGB light, unsharpened.
void DrawRasterSmooth(const RasterImage& image, Bitmap& canvas, const Rect& dest);

// A loaded photo: its size in pixels and a way to draw it into a rectangle of a canvas.
// Draw may be called several times and from several threads at once.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Throws ImageError when the picture cannot be drawn.
  virtual void Draw(Bitmap& canvas, const Rect& dest) const = 0;
  // True when Draw sets every pixel of `dest` without looking at what was there.
  virtual bool CoversDest() const { return false; }
  // Draws with the filter of `quality` where the picture has pixels to filter; as Draw otherwise.
  virtual void DrawFiltered(Bitmap& canvas, const Rect& dest, const DrawQuality& quality) const {
    (void)quality;
    Draw(canvas, dest);
  }
  // DrawFiltered with Lanczos-3 in sRGB light.
  void DrawSmooth(Bitmap& canvas, const Rect& dest) const {
    DrawFiltered(canvas, dest, DrawQuality{});
  }
  // True when the picture is made from a description rather than from pixels (a metafile): Draw
  // makes it at the size of `dest` from the description, so a drawing smaller than the picture
  // needs no drawing at its own size first.
  virtual bool Scalable() const { return false; }
};

class RasterPicture final : public Picture {
 public:
  explicit RasterPicture(RasterImage image)
      : image_(std::move(image)), width_(image_.pixels.Width()), height_(image_.pixels.Height()) {}
  // A width x height photo kept with fewer pixels (reduced on loading): its size stays the
  // photo's, and every drawing scales the pixels it has to the box.
  RasterPicture(RasterImage image, int width, int height)
      : image_(std::move(image)), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Draw(Bitmap& canvas, const Rect& dest) const override { DrawRaster(image_, canvas, dest); }
  bool CoversDest() const override { return image_.alpha == Alpha::kNone; }
  void DrawFiltered(Bitmap& canvas, const Rect& dest, const DrawQuality& quality) const override {
    DrawRasterFiltered(image_, canvas, dest, quality);
  }
  const RasterImage& Image() const { return image_; }
  // Moves the image out; the picture is left empty.
  RasterImage TakeImage() { return std::move(image_); }

 private:
  RasterImage image_;
  int width_;
  int height_;
};

// The most pixels the drawings of a photo will take from it, as a width and a height, given the
// photo's upright size; a loader may keep fewer pixels than the photo has, but never fewer than
// these times kShrinkOnLoadMargin in either direction.
using PixelNeed = std::function<std::pair<int, int>(int width, int height)>;

// The least a loader that decodes scaled keeps above the pixels needed: the filter then still
// has detail beyond the output's own to work from, and the drawing stays within 50 dB of the
// same filter on every pixel. Chosen by measuring quality against time
// (bench/filter_quality.cpp margins): at 1.75 a JPEG fell to 50.0 dB, at 2 the lowest was 53.6.
inline constexpr double kShrinkOnLoadMargin = 2.0;

// True when width x height keeps kShrinkOnLoadMargin above `need` in both directions.
inline bool KeepsShrinkMargin(std::int64_t width, std::int64_t height,
                              const std::pair<int, int>& need) {
  return width >= kShrinkOnLoadMargin * need.first && height >= kShrinkOnLoadMargin * need.second;
}

// The opaque photo reduced by whole factors, each new pixel the mean of a block of the old ones,
// to the smallest size still at least kShrinkOnLoadMargin times `need` in each direction (by the
// factor that fits the whole size); unchanged when no factor of two or more fits, or when the
// photo has transparency.
RasterPicture BoxReduced(RasterImage image, const std::pair<int, int>& need);

// A new width x height canvas, white, with `picture` drawn into `box`: a photo resized the way a
// run resizes it. The white is left out where the picture covers the whole canvas. Throws
// ImageError when the canvas size is refused (as a "bitmap") or the picture cannot be drawn.
Bitmap DrawOnWhite(const Picture& picture, int width, int height, const Rect& box);

// How a picture is scaled into its box: kSmooth is Lanczos-3 in sRGB light.
enum class Sampling { kNearest, kSmooth };

// As DrawOnWhite, on a canvas of the colour `background_rgb` (0xRRGGBB) rather than white, and
// drawn with the sampling asked for.
Bitmap DrawOnBackground(const Picture& picture, int width, int height, const Rect& box,
                        std::uint32_t background_rgb, Sampling sampling);
// The same, drawn as `quality` says (Filter::kNearest: as Sampling::kNearest).
Bitmap DrawOnBackground(const Picture& picture, int width, int height, const Rect& box,
                        std::uint32_t background_rgb, const DrawQuality& quality);

}  // namespace pixtrel::imaging
