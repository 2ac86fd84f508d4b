#pragma once

// A picture of many colours put into a palette of a few, for formats that hold a colour table
// (GIF). Integer arithmetic only, so every machine gives the same bytes.

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"

namespace pixtrel::imaging {

// A pixel whose fourth byte is below this is transparent in a palette picture; the others are
// opaque. Formats with a transparent colour but no partial transparency cut alpha in two there.
inline constexpr int kPaletteAlphaThreshold = 128;

struct PalettePicture {
  int width = 0;
  int height = 0;
  // The colours, blue, green, red, as a Bitmap's pixels are; at most the number asked for.
  std::vector<std::array<std::uint8_t, 3>> colours;
  // One index into `colours` per pixel, rows top-down.
  std::vector<std::uint8_t> indices;
  // The index that stands for transparent pixels (its colour black), or -1 when none is.
  int transparent = -1;
};

// `canvas` in at most `max_colours` (2 to 256) colours, one of them kept for transparency when any
// pixel is transparent (see kPaletteAlphaThreshold). A picture with no more opaque colours than
// that keeps them exactly. Otherwise the palette is made by Wu's variance-minimising cuts of the
// colour histogram (5 bits a channel), refined by two rounds of moving each colour to the mean of
// the histogram cells nearest to it, and the pixels take their colours by Floyd-Steinberg error
// diffusion in serpentine order, which transparent pixels neither take nor pass on. Throws
// ImageError on an empty canvas; thread safe.
PalettePicture ToPalette(const Bitmap& canvas, int max_colours = 256);

}  // namespace pixtrel::imaging
