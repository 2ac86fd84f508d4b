#pragma once

// A plain double-precision resampler for the filters of imaging/resample.h, written from the
// kernels' definitions: every weight straight from the kernel, no rounding between the passes,
// no fixed point. The reference the fixed-point drawing is measured against, in the tests and in
// bench/. Header-only and free of the test framework, so that benchmark programs can use it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/resample.h"

namespace pixtrel::testing {

inline double Sinc(double x) {
  return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

// The Mitchell-Netravali cubic with parameters b and c.
inline double CubicBc(double x, double b, double c) {
  x = std::fabs(x);
  const double x2 = x * x, x3 = x2 * x;
  if (x < 1) return ((12 - 9 * b - 6 * c) * x3 + (-18 + 12 * b + 6 * c) * x2 + (6 - 2 * b)) / 6;
  if (x < 2) {
    return ((-b - 6 * c) * x3 + (6 * b + 30 * c) * x2 + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) /
           6;
  }
  return 0;
}

// The magic kernel (the quadratic B-spline), then the 2021 sharpening taps applied to it as a sum
// of shifted copies.
inline double MagicKernel(double x) {
  x = std::fabs(x);
  if (x <= 0.5) return 0.75 - x * x;
  if (x <= 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
  return 0;
}
inline double MagicKernelSharpBySum(double x) {
  const double taps[] = {-1, 6, -35, 204, -35, 6, -1};
  double sum = 0;
  for (int k = -3; k <= 3; ++k) sum += taps[k + 3] / 144.0 * MagicKernel(x - k);
  return sum;
}

inline double KernelWeight(imaging::Filter filter, double x) {
  switch (filter) {
    case imaging::Filter::kLanczos3:
      return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case imaging::Filter::kMitchell:
      return CubicBc(x, 1.0 / 3, 1.0 / 3);
    case imaging::Filter::kCatmullRom:
      return CubicBc(x, 0, 0.5);
    case imaging::Filter::kMagicKernelSharp:
      return MagicKernelSharpBySum(x);
    default:
      return 0;
  }
}

// The normalised weights of source samples first, first + 1, ... for output sample i of a side
// scaled from `in` to `out` samples.
struct Weights {
  int first = 0;
  std::vector<double> w;
};
inline Weights SampleWeights(imaging::Filter filter, int in, int out, int i) {
  const double scale = static_cast<double>(in) / out;
  const double center = (i + 0.5) * scale;
  // Every kernel here is zero beyond 4.5 (the box beyond half the scale).
  const double reach =
      filter == imaging::Filter::kBox ? scale / 2 + 1 : 4.5 * std::max(scale, 1.0) + 1;
  Weights result;
  result.first = std::max(0, static_cast<int>(std::floor(center - reach)));
  const int last = std::min(in, static_cast<int>(std::ceil(center + reach)));
  double sum = 0;
  for (int s = result.first; s < last; ++s) {
    double v;
    if (filter == imaging::Filter::kBox) {
      // How much of source pixel [s, s + 1) lies under [center - scale / 2, center + scale / 2].
      v = std::max(0.0,
                   std::min(center + scale / 2, s + 1.0) - std::max(center - scale / 2, double(s)));
    } else {
      v = KernelWeight(filter, (s + 0.5 - center) / std::max(scale, 1.0));
    }
    result.w.push_back(v);
    sum += v;
  }
  for (double& v : result.w) v /= sum;
  return result;
}

inline double ToLinear(double code) {
  const double v = code / 255;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
inline double ToCode(double light) {
  light = std::clamp(light, 0.0, 1.0);
  return 255 * (light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055);
}

// The colour of an opaque photo scaled to out_w x out_h, as unrounded 8-bit codes (blue, green,
// red per pixel, rows top-down), in sRGB or in linear light.
inline std::vector<double> FloatResample(const imaging::Bitmap& photo, int out_w, int out_h,
                                         imaging::Filter filter, bool linear) {
  const int in_w = photo.Width(), in_h = photo.Height();
  std::vector<double> decoded(256);
  for (int c = 0; c < 256; ++c) decoded[static_cast<std::size_t>(c)] = linear ? ToLinear(c) : c;
  std::vector<double> across(static_cast<std::size_t>(out_w) * in_h * 3);
  for (int i = 0; i < out_w; ++i) {
    const Weights w = SampleWeights(filter, in_w, out_w, i);
    for (int y = 0; y < in_h; ++y) {
      const std::uint8_t* row = photo.Row(y);
      double sum[3] = {0, 0, 0};
      for (std::size_t k = 0; k < w.w.size(); ++k) {
        const std::uint8_t* p = row + 4 * (static_cast<std::size_t>(w.first) + k);
        for (int c = 0; c < 3; ++c) sum[c] += w.w[k] * decoded[p[c]];
      }
      for (int c = 0; c < 3; ++c) {
        across[(static_cast<std::size_t>(y) * out_w + i) * 3 + c] = sum[c];
      }
    }
  }
  std::vector<double> out(static_cast<std::size_t>(out_w) * out_h * 3);
  for (int j = 0; j < out_h; ++j) {
    const Weights w = SampleWeights(filter, in_h, out_h, j);
    double* o = &out[static_cast<std::size_t>(j) * out_w * 3];
    for (std::size_t k = 0; k < w.w.size(); ++k) {
      const double* a = &across[(static_cast<std::size_t>(w.first) + k) * out_w * 3];
      for (std::size_t x = 0; x < static_cast<std::size_t>(out_w) * 3; ++x) o[x] += w.w[k] * a[x];
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(out_w) * 3; ++x) {
      o[x] = linear ? ToCode(o[x]) : std::clamp(o[x], 0.0, 255.0);
    }
  }
  return out;
}

// PSNR of the colour of `got` against `want` (as FloatResample gives it).
inline double Psnr(const imaging::Bitmap& got, const std::vector<double>& want) {
  double err = 0;
  for (int y = 0; y < got.Height(); ++y) {
    for (int x = 0; x < got.Width(); ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d =
            got.Pixel(x, y)[c] - want[(static_cast<std::size_t>(y) * got.Width() + x) * 3 + c];
        err += d * d;
      }
    }
  }
  err /= 3.0 * got.Width() * got.Height();
  return err == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / err);
}

}  // namespace pixtrel::testing
