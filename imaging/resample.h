#pragma once

// What the smooth drawing of a raster photo can be asked for: the filter, the light it works in,
// sharpening, and threads. picture.h has the drawing functions that take it.

#include <functional>

namespace pixtrel::imaging {

// The filter a photo is scaled with. Each one is widened by the scale factor when shrinking, so
// that every output pixel averages all the source pixels it covers.
enum class Filter {
  kNearest,           // one source pixel per output pixel, no filtering (DrawRaster)
  kLanczos3,          // sinc windowed by sinc, three lobes: sharp, slight ringing
  kMitchell,          // cubic with B = C = 1/3: soft, next to no ringing
  kCatmullRom,        // cubic with B = 0, C = 1/2: sharp, a little ringing
  kMagicKernelSharp,  // the 2021 magic kernel with its sharpening taps: sharp, little aliasing
  kBox,               // the mean of the source area an output pixel covers
};

// Runs band(0), band(1), ..., band(count - 1), each exactly once, in any order and on any
// threads, and returns when all of them have returned (rethrowing the first exception any
// threw). Bands write disjoint rows, so the result never depends on how they are run.
using BandRunner = std::function<void(int count, const std::function<void(int band)>& band)>;

// A runner on `threads` threads of its own (the calling one among them); for tools and tests
// that have no pool of their own.
BandRunner ThreadBands(int threads);

struct DrawQuality {
  Filter filter = Filter::kLanczos3;
  // Filter light rather than sRGB codes: samples are decoded to linear light (15-bit fixed
  // point), filtered with alpha premultiplied there, composited there and encoded back.
  bool linear_light = false;
  // 0..100: an unsharp mask over the drawn photo after scaling (never over the canvas around
  // it), in the light the filter works in; 0 leaves the filtered pixels as they are.
  int sharpen = 0;
  // With a runner and bands > 1, the drawing is cut into up to `bands` bands of output rows run
  // through it; the bytes are those of one band.
  BandRunner run_bands;
  int bands = 1;
};

}  // namespace pixtrel::imaging
