// DecodeWmf and DecodeEmf: the metafile picture, held as parsed records and played with cairo.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "imaging/metafile/metafile.h"
#include "imaging/metafile/metafile_data.h"
#include "imaging/metafile/player.h"

namespace pixtrel::imaging {

namespace metafile {

namespace {

// cairo image surfaces are limited to 32767 pixels a side; larger canvases are drawn in tiles.
constexpr int kTileSize = 16384;

}  // namespace

// Scales mf.frame onto dest and draws the part that lies on the canvas. With a frame from 0 to 200
// and a dest 100 wide at left 50, sx is 0.5 and x = 200 lands on 150. A frame of zero width or
// height is left undrawn, as it would divide by zero. The zoom is the mean scale: a 200 x 100
// picture drawn at 400 x 200 gives 2.
void Play(const Metafile& mf, Bitmap& canvas, const Rect& dest) {
  if (canvas.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  int x0 = std::max(dest.left, 0), y0 = std::max(dest.top, 0);
  int x1 = std::min(dest.right, canvas.Width()), y1 = std::min(dest.bottom, canvas.Height());
  if (x0 >= x1 || y0 >= y1) return;
  double frame_w = mf.frame.right - mf.frame.left, frame_h = mf.frame.bottom - mf.frame.top;
  if (frame_w == 0 || frame_h == 0) return;
  double sx = dest.Width() / frame_w, sy = dest.Height() / frame_h;
  Affine playback{sx, 0, 0, sy, dest.left - mf.frame.left * sx, dest.top - mf.frame.top * sy};
  double zoom = std::sqrt(double(dest.Width()) * dest.Height() / (double(mf.width) * mf.height));

  // The whole metafile is played again for each tile, shifted by the tile's origin. An area 20000
  // pixels wide takes two tiles across, of 16384 and 3616.
  for (int ty = y0; ty < y1; ty += kTileSize) {
    for (int tx = x0; tx < x1; tx += kTileSize) {
      int tw = std::min(kTileSize, x1 - tx), th = std::min(kTileSize, y1 - ty);
      // The surface works directly on the canvas memory with the canvas stride, so nothing is
      // copied back. The canvas must outlive it.
      CairoPtr<cairo_surface_t> surface(cairo_image_surface_create_for_data(
          canvas.Pixel(tx, ty), CAIRO_FORMAT_ARGB32, tw, th, static_cast<int>(canvas.Stride())));
      if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw ImageError("Cannot draw the metafile: the canvas is refused by the drawing library",
                         ImageErrorKind::kOutOfMemory);
      }
      {
        CairoPtr<cairo_t> cr(cairo_create(surface.get()));
        Player player(mf, cr.get(), Affine::Then(playback, Affine::Translate(-tx, -ty)),
                      {0, 0, double(tw), double(th)}, zoom);
        player.Run();
      }
      cairo_surface_flush(surface.get());
    }
  }
  // Blend modes and text leave the fourth byte as cairo computes it; the canvas keeps it opaque.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) canvas.Pixel(x, y)[3] = 0xFF;
  }
}

// Plays into an unbounded recording surface at scale 1 and asks cairo which area was marked.
RectD InkBounds(const Metafile& mf) {
  CairoPtr<cairo_surface_t> surface(
      cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  {
    CairoPtr<cairo_t> cr(cairo_create(surface.get()));
    constexpr double kFar = 1 << 22;
    Player player(mf, cr.get(), Affine{}, {-kFar, -kFar, kFar, kFar}, 1);
    player.SetBoundsOnly();
    player.Run();
  }
  double x = 0, y = 0, w = 0, h = 0;
  cairo_recording_surface_ink_extents(surface.get(), &x, &y, &w, &h);
  // Written as negated comparisons so that NaN also falls back to the initial window, as does a
  // drawing with next to no extent.
  if (!(w >= 1e-6) || !(h >= 1e-6) || !std::isfinite(w) || !std::isfinite(h)) {
    return mf.initial_window;
  }
  return {x, y, x + w, y + h};
}

}  // namespace metafile

namespace {

// Keeps the parsed records and replays them on each Draw, so the picture is rendered afresh at the
// size asked for.
class MetafilePicture final : public Picture {
 public:
  explicit MetafilePicture(metafile::Metafile mf) : mf_(std::move(mf)) {}
  int Width() const override { return mf_.width; }
  int Height() const override { return mf_.height; }
  void Draw(Bitmap& canvas, const Rect& dest) const override { metafile::Play(mf_, canvas, dest); }
  bool Scalable() const override { return true; }

 private:
  metafile::Metafile mf_;
};

}  // namespace

// The frame comes from what the records draw, so they are played once here before the picture is
// built.
std::unique_ptr<Picture> DecodeWmf(Bytes data) {
  metafile::Metafile mf = metafile::ParseWmf(data);
  mf.frame = metafile::InkBounds(mf);
  CheckPictureSize(mf.width, mf.height, "WMF picture");
  return std::make_unique<MetafilePicture>(std::move(mf));
}

std::unique_ptr<Picture> DecodeEmf(Bytes data) {
  metafile::Metafile mf = metafile::ParseEmf(data);
  CheckPictureSize(mf.width, mf.height, "EMF picture");
  return std::make_unique<MetafilePicture>(std::move(mf));
}

}  // namespace pixtrel::imaging
