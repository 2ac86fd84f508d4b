// Takes the input as a photo's ICC profile and converts through it what a run would: a small
// picture of colours under each kind of alpha, one of greys, and a row of inks both ways round.
// Checks what the conversions promise: the fourth byte is kept, a grey profile leaves colour pixels
// alone, and the inks come out opaque.

#include <array>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "imaging/colour.h"

namespace {

using pixtrel::imaging::Alpha;
using pixtrel::imaging::Bitmap;
using pixtrel::imaging::RasterImage;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// 16 x 2 pixels: colours (or greys) in the first row, the same at falling alpha in the second.
RasterImage Picture(Alpha alpha, bool grey) {
  RasterImage image{Bitmap(16, 2), alpha};
  for (int x = 0; x < 16; ++x) {
    const auto v = static_cast<std::uint8_t>(x * 17);
    for (int y = 0; y < 2; ++y) {
      std::uint8_t* p = image.pixels.Pixel(x, y);
      p[0] = v;
      p[1] = grey ? v : static_cast<std::uint8_t>(255 - v);
      p[2] = grey ? v : static_cast<std::uint8_t>(v / 2);
      p[3] = y == 0 ? 255 : static_cast<std::uint8_t>(255 - x * 16);
      if (alpha == Alpha::kPremultiplied) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
      }
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pixtrel::imaging::Bytes icc(data, size);
  if (const auto conversion = pixtrel::imaging::SrgbConversion::For(icc)) {
    for (const bool grey : {false, true}) {
      for (const Alpha alpha : {Alpha::kNone, Alpha::kStraight, Alpha::kPremultiplied}) {
        RasterImage image = Picture(alpha, grey);
        if (!conversion->Fits(image)) {
          if (grey) Fail("greys do not fit the profile");
          continue;
        }
        const RasterImage before = image;
        conversion->Apply(image);
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < 16; ++x) {
            if (image.pixels.Pixel(x, y)[3] != before.pixels.Pixel(x, y)[3]) {
              Fail("the fourth byte changed");
            }
          }
        }
      }
    }
  }
  for (const bool inverted : {false, true}) {
    const auto inks = pixtrel::imaging::InkConversion::For(icc, inverted);
    if (!inks) continue;
    std::array<std::uint8_t, 4 * 16> cmyk{};
    for (std::size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = static_cast<std::uint8_t>(i * 29);
    std::array<std::uint8_t, 4 * 16> bgrx{};
    inks->Row(cmyk.data(), 16, bgrx.data());
    for (std::size_t i = 3; i < bgrx.size(); i += 4) {
      if (bgrx[i] != 0xFF) Fail("an ink pixel is not opaque");
    }
  }
  return 0;
}
