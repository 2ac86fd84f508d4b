#pragma once

#include <memory>

#include "imaging/bitmap.h"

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
};

class RasterPicture final : public Picture {
 public:
  explicit RasterPicture(RasterImage image) : image_(std::move(image)) {}
  int Width() const override { return image_.pixels.Width(); }
  int Height() const override { return image_.pixels.Height(); }
  void Draw(Bitmap& canvas, const Rect& dest) const override { DrawRaster(image_, canvas, dest); }
  bool CoversDest() const override { return image_.alpha == Alpha::kNone; }
  const RasterImage& Image() const { return image_; }

 private:
  RasterImage image_;
};

// A new width x height canvas, white, with `picture` drawn into `box`: a photo resized the way a
// run resizes it. The white is left out where the picture covers the whole canvas. Throws
// ImageError when the canvas size is refused (as a "bitmap") or the picture cannot be drawn.
Bitmap DrawOnWhite(const Picture& picture, int width, int height, const Rect& box);

}  // namespace pixtrel::imaging
