// The scalar kernels, and the choice between levels.

#include "imaging/resample_kernels.h"

#include <algorithm>

namespace pixtrel::imaging::resample {

namespace {

// Added before the shift so that it rounds to nearest instead of down: a sum of 3.5 weights,
// 57344, becomes 65536 and shifts to 4, where the bare shift would give 3.
constexpr std::int32_t kRoundHalf = kWeightOne / 2;

// Expects kRoundHalf to be in the sum already. The clamp comes after the shift because negative
// weights can take a result below 0 or above 255.
inline std::uint8_t ToU8(std::int32_t sum) {
  return static_cast<std::uint8_t>(std::clamp(sum >> kWeightBits, 0, 255));
}

inline std::int16_t ToI16(std::int32_t sum) {
  return static_cast<std::int16_t>(std::clamp(sum >> kWeightBits, 0, std::int32_t{kLinearMax}));
}

// The narrowing function is a template argument, so one loop serves both sample types. With
// kChannels at 3 the fourth sample is never summed, yet the source still advances by four.
template <int kChannels, typename In, typename Out, Out (*kStore)(std::int32_t)>
void Across(const In* src, const int* start, const std::int16_t* weights, int stride, int count,
            Out* out) {
  for (int i = 0; i < count; ++i, out += kChannels) {
    const In* p = src + 4 * static_cast<std::size_t>(start[i]);
    const std::int16_t* w = weights + static_cast<std::size_t>(i) * stride;
    std::int32_t sum[kChannels];
    for (int c = 0; c < kChannels; ++c) sum[c] = kRoundHalf;
    // Padding taps are read too, so all `stride` pixels from start[i] must exist even where their
    // weight is zero.
    for (int k = 0; k < stride; ++k, p += 4) {
      for (int c = 0; c < kChannels; ++c) sum[c] += std::int32_t{w[k]} * p[c];
    }
    for (int c = 0; c < kChannels; ++c) out[c] = kStore(sum[c]);
  }
}

void AcrossU8(const std::uint8_t* src, const int* start, const std::int16_t* weights, int stride,
              int count, int channels, std::uint8_t* out) {
  if (channels == 3)
    return Across<3, std::uint8_t, std::uint8_t, ToU8>(src, start, weights, stride, count, out);
  Across<4, std::uint8_t, std::uint8_t, ToU8>(src, start, weights, stride, count, out);
}

void AcrossI16(const std::int16_t* src, const int* start, const std::int16_t* weights, int stride,
               int count, int channels, std::int16_t* out) {
  if (channels == 3)
    return Across<3, std::int16_t, std::int16_t, ToI16>(src, start, weights, stride, count, out);
  Across<4, std::int16_t, std::int16_t, ToI16>(src, start, weights, stride, count, out);
}

// A block of samples is summed in registers over every row before it is stored, rather than
// the whole row being read and written once per row.
template <typename T, T (*kStore)(std::int32_t)>
void Down(const T* const* rows, const std::int16_t* weights, int stride, std::size_t n, T* out) {
  constexpr std::size_t kBlock = 64;
  std::int32_t sum[kBlock];
  for (std::size_t x0 = 0; x0 < n; x0 += kBlock) {
    // The last block may be short: n = 150 runs as 64, 64 and 22.
    const std::size_t len = std::min(kBlock, n - x0);
    std::fill(sum, sum + len, kRoundHalf);
    for (int k = 0; k < stride; ++k) {
      const std::int32_t w = weights[k];
      // Skips the padding rows, which would add nothing to the sums.
      if (w == 0) continue;
      const T* row = rows[k] + x0;
      for (std::size_t x = 0; x < len; ++x) sum[x] += w * row[x];
    }
    for (std::size_t x = 0; x < len; ++x) out[x0 + x] = kStore(sum[x]);
  }
}

constexpr Kernels kScalar{AcrossU8, AcrossI16, Down<std::uint8_t, ToU8>, Down<std::int16_t, ToI16>};

}  // namespace

// `from` and `n` index the whole row, so callers pass their row and output pointers unshifted.
// When from equals n nothing is written.
void DownTail(const std::uint8_t* const* rows, const std::int16_t* weights, int stride,
              std::size_t from, std::size_t n, std::uint8_t* out) {
  for (std::size_t x = from; x < n; ++x) {
    std::int32_t sum = kRoundHalf;
    for (int k = 0; k < stride; ++k) sum += std::int32_t{weights[k]} * rows[k][x];
    out[x] = ToU8(sum);
  }
}

void DownTail(const std::int16_t* const* rows, const std::int16_t* weights, int stride,
              std::size_t from, std::size_t n, std::int16_t* out) {
  for (std::size_t x = from; x < n; ++x) {
    std::int32_t sum = kRoundHalf;
    for (int k = 0; k < stride; ++k) sum += std::int32_t{weights[k]} * rows[k][x];
    out[x] = ToI16(sum);
  }
}

// A null table leads straight to kScalar; a missing AVX2 set does not try SSE4.1 first.
const Kernels& KernelsFor(SimdLevel level) {
  const Kernels* chosen = nullptr;
  if (level == SimdLevel::kAvx2) chosen = Avx2Kernels();
  if (level == SimdLevel::kSse41) chosen = Sse41Kernels();
  return chosen != nullptr ? *chosen : kScalar;
}

}  // namespace pixtrel::imaging::resample
