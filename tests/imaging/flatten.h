#pragma once

// Comparing decoded pictures with reference renderings once both are composited over white, the
// way every photo ends up on the canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/picture.h"

namespace pixtrel::testing {

// 0xRRGGBB per pixel, rows top-down.
struct Flat {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// The decoded picture drawn 1:1 onto a white canvas of its own size by the real drawing code.
inline Flat FlattenDecoded(const imaging::RasterImage& image) {
  const int w = image.pixels.Width();
  const int h = image.pixels.Height();
  imaging::Bitmap canvas(w, h);
  imaging::DrawRaster(image, canvas, {0, 0, w, h});
  Flat flat{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      flat.rgb[static_cast<std::size_t>(y) * w + x] = canvas.Argb(x, y) & 0xFFFFFF;
  return flat;
}

// Straight-alpha 8-bit RGBA (r, g, b, a per pixel) composited over white.
inline Flat FlattenRgba(int w, int h, const std::uint8_t* rgba) {
  Flat flat{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (std::size_t i = 0; i < flat.rgb.size(); ++i) {
    const std::uint8_t* p = rgba + 4 * i;
    const unsigned a = p[3];
    std::uint32_t v = 0;
    for (int c = 0; c < 3; ++c) v = v << 8 | (p[c] * a + 255 * (255 - a) + 127) / 255;
    flat.rgb[i] = v;
  }
  return flat;
}

// Largest difference of one channel between the two, and where it is (x, y), over the pixels for
// which `inside(x, y)` holds.
struct FlatDiff {
  int max = 0;
  int x = -1;
  int y = -1;
  std::uint32_t got = 0;
  std::uint32_t want = 0;
};

template <typename Inside>
FlatDiff CompareFlat(const Flat& got, const Flat& want, Inside inside) {
  FlatDiff diff;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (!inside(x, y)) continue;
      const std::uint32_t a = got.At(x, y);
      const std::uint32_t b = want.At(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const int d =
            std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        if (d > diff.max) diff = {d, x, y, a, b};
      }
    }
  }
  return diff;
}

inline FlatDiff CompareFlat(const Flat& got, const Flat& want) {
  return CompareFlat(got, want, [](int, int) { return true; });
}

inline std::string Describe(const FlatDiff& d) {
  char text[120];
  std::snprintf(text, sizeof text, "max difference %d at (%d, %d): got %06X, want %06X", d.max, d.x,
                d.y, d.got, d.want);
  return text;
}

}  // namespace pixtrel::testing
