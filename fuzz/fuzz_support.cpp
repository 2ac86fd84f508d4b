/*
 * Draws a decoded picture through the engine's placement code, both times onto one small canvas.
 */
#include "fuzz/fuzz_support.h"

#include "engine/resize_photo.h"

namespace pixtrel::fuzz {

namespace {

constexpr int kCanvasWidth = 64;
constexpr int kCanvasHeight = 48;

}  // namespace

void DrawOnCanvas(const imaging::Picture& picture) {
  imaging::Bitmap canvas(kCanvasWidth, kCanvasHeight);
  for (const bool keep_aspect : {false, true}) {
    // Caught inside the loop, so that an ImageError from the stretched drawing does not skip the
    // centred one.
    try {
      picture.Draw(canvas, engine::PlacementRect(kCanvasWidth, kCanvasHeight, picture.Width(),
                                                 picture.Height(), keep_aspect, false));
    } catch (const imaging::ImageError&) {
    }
  }
}

}  // namespace pixtrel::fuzz
