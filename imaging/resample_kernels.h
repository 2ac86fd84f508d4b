#pragma once

// The inner loops of the smooth drawing, one set per SIMD level. Internal to imaging/: the
// drawing (resample.cpp) builds the tables and the rows, these only multiply and add.
//
// Weights carry kWeightBits fraction bits and each output sample's weights sum to kWeightOne.
// Every sum is rounded as (sum + kWeightOne / 2) >> kWeightBits, then clamped to the sample
// range; sums never overflow 32 bits. All levels therefore give the same bytes.

#include <cstddef>
#include <cstdint>

#include "imaging/simd.h"

namespace pixtrel::imaging::resample {

inline constexpr int kWeightBits = 14;
inline constexpr std::int32_t kWeightOne = 1 << kWeightBits;
// The largest linear-light sample: 15 bits, so that samples and weights both fit the signed
// 16-bit multiplies of the vector code.
inline constexpr std::int16_t kLinearMax = 32767;
// Weights per output sample are padded with zeros to a multiple of this.
inline constexpr int kTapGroup = 4;

struct Kernels {
  // Filters across one row: `src` holds pixels of four samples; output pixel i takes `stride`
  // pixels from src + 4 * start[i] with weights[i * stride + k] and is written as `channels`
  // (3 or 4) samples at out + channels * i. Reads exactly those pixels.
  void (*across_u8)(const std::uint8_t* src, const int* start, const std::int16_t* weights,
                    int stride, int count, int channels, std::uint8_t* out);
  void (*across_i16)(const std::int16_t* src, const int* start, const std::int16_t* weights,
                     int stride, int count, int channels, std::int16_t* out);
  // Combines rows[0 .. stride) with weights[0 .. stride) into `n` samples of `out` (stride is
  // even).
  void (*down_u8)(const std::uint8_t* const* rows, const std::int16_t* weights, int stride,
                  std::size_t n, std::uint8_t* out);
  void (*down_i16)(const std::int16_t* const* rows, const std::int16_t* weights, int stride,
                   std::size_t n, std::int16_t* out);
};

// The down pass over samples [from, n) in plain code: the tail the vector kernels leave.
void DownTail(const std::uint8_t* const* rows, const std::int16_t* weights, int stride,
              std::size_t from, std::size_t n, std::uint8_t* out);
void DownTail(const std::int16_t* const* rows, const std::int16_t* weights, int stride,
              std::size_t from, std::size_t n, std::int16_t* out);

// The kernels of `level`; those of kScalar where this build has no code for it.
const Kernels& KernelsFor(SimdLevel level);

// Defined by the per-level files; null when the build has no code for that level.
const Kernels* Sse41Kernels();
const Kernels* Avx2Kernels();

}  // namespace pixtrel::imaging::resample
