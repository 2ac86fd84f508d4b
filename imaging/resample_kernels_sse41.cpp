// The kernels for x86-64 with SSE4.1; this file alone is built with -msse4.1 and is called only
// where the processor has it. It uses nothing but intrinsics and its own functions, so that no
// inline function of a shared header is emitted here with those instructions.

#include "imaging/resample_kernels.h"

#if defined(__x86_64__) && defined(__SSE4_1__)

#include <immintrin.h>

#include <cstring>

namespace pixtrel::imaging::resample {

namespace {

constexpr std::int32_t kRoundHalf = kWeightOne / 2;

// Two weights in every 32-bit lane, matched by the multiply-add with two interleaved taps or rows:
// each lane becomes a * w[0] + b * w[1].
inline __m128i WeightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return _mm_set1_epi32(pair);
}

// Lays the samples of two pixels side by side channel by channel (p0c0 p1c0 p0c1 p1c1 ...), so
// that one multiply-add takes two taps for all four channels.
inline __m128i PairBytes() {
  return _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
}
// A register holds just two 16-bit pixels, so this pattern moves whole samples, two bytes at a
// time.
inline __m128i PairWords() {
  return _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
}

void AcrossU8(const std::uint8_t* src, const int* start, const std::int16_t* weights, int stride,
              int count, int channels, std::uint8_t* out) {
  const __m128i pair = PairBytes();
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  for (int i = 0; i < count; ++i, out += channels) {
    const std::uint8_t* p = src + 4 * static_cast<std::size_t>(start[i]);
    const std::int16_t* w = weights + static_cast<std::size_t>(i) * stride;
    // Each of the four lanes is one channel's complete sum, so the rounding term can go in at the
    // start.
    __m128i acc = half;
    // One 16-byte load brings four 8-bit pixels, so the stride must be a multiple of four for the
    // reads to stay within the taps.
    for (int k = 0; k < stride; k += 4) {
      const __m128i px =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)), pair);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_cvtepu8_epi16(px), WeightPair(w + k)));
      // After the shuffle the upper eight bytes are pixels k + 2 and k + 3. Shifting them down
      // lets the same widening reach them, with the next two weights.
      acc = _mm_add_epi32(
          acc, _mm_madd_epi16(_mm_cvtepu8_epi16(_mm_srli_si128(px, 8)), WeightPair(w + k + 2)));
    }
    // The shift keeps the sign, so a negative sum stays negative and the unsigned pack below turns
    // it into 0, as the scalar clamp does.
    const __m128i v = _mm_srai_epi32(acc, kWeightBits);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const std::int32_t four = _mm_cvtsi128_si32(bytes);
    // Copies only the wanted channels: three bytes drop the fourth sample and do not touch what
    // follows in `out`.
    std::memcpy(out, &four, static_cast<std::size_t>(channels));
  }
}

void AcrossI16(const std::int16_t* src, const int* start, const std::int16_t* weights, int stride,
               int count, int channels, std::int16_t* out) {
  const __m128i pair = PairWords();
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < count; ++i, out += channels) {
    const std::int16_t* p = src + 4 * static_cast<std::size_t>(start[i]);
    const std::int16_t* w = weights + static_cast<std::size_t>(i) * stride;
    __m128i acc = half;
    // Steps by two taps, not four as in AcrossU8, since 16 bytes hold only two pixels of 16-bit
    // samples.
    for (int k = 0; k < stride; k += 2) {
      const __m128i px =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)), pair);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(px, WeightPair(w + k)));
    }
    const __m128i v = _mm_srai_epi32(acc, kWeightBits);
    // The signed pack caps at 32767, equal to kLinearMax, and the maximum with zero removes
    // negative results.
    const __m128i words = _mm_max_epi16(_mm_packs_epi32(v, v), zero);
    std::int64_t four;
    std::memcpy(&four, &words, sizeof four);
    // The low 64 bits are the four channels; 6 or 8 bytes of them are written.
    std::memcpy(out, &four, sizeof(std::int16_t) * static_cast<std::size_t>(channels));
  }
}

void DownU8(const std::uint8_t* const* rows, const std::int16_t* weights, int stride, std::size_t n,
            std::uint8_t* out) {
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  std::size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
    // Both rows of a pair are loaded even if a weight is zero, so the stride must be even and
    // every row pointer valid for n samples.
    for (int k = 0; k < stride; k += 2) {
      const __m128i w = WeightPair(weights + k);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
      const __m128i lo = _mm_unpacklo_epi8(a, b);
      const __m128i hi = _mm_unpackhi_epi8(a, b);
      // The widening takes the low eight bytes, four interleaved pairs. So `lo` feeds samples 0-3
      // here and, shifted down, 4-7 into acc1; `hi` gives 8-11 and 12-15 in the same way.
      acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_cvtepu8_epi16(lo), w));
      acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_cvtepu8_epi16(_mm_srli_si128(lo, 8)), w));
      acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_cvtepu8_epi16(hi), w));
      acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_cvtepu8_epi16(_mm_srli_si128(hi, 8)), w));
    }
    const __m128i w01 =
        _mm_packs_epi32(_mm_srai_epi32(acc0, kWeightBits), _mm_srai_epi32(acc1, kWeightBits));
    const __m128i w23 =
        _mm_packs_epi32(_mm_srai_epi32(acc2, kWeightBits), _mm_srai_epi32(acc3, kWeightBits));
    // Packing acc0 to acc3 in turn restores the order 0 to 15, and unsigned saturation clamps to
    // 0..255.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(w01, w23));
  }
  // Handles the up to 15 samples left, with the same rounding and clamp.
  DownTail(rows, weights, stride, x, n, out);
}

void DownI16(const std::int16_t* const* rows, const std::int16_t* weights, int stride,
             std::size_t n, std::int16_t* out) {
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  const __m128i zero = _mm_setzero_si128();
  std::size_t x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i acc0 = half, acc1 = half;
    for (int k = 0; k < stride; k += 2) {
      const __m128i w = WeightPair(weights + k);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x));
      // 16-bit samples need no widening: interleaving alone gives the pairs, samples 0-3 in acc0
      // and 4-7 in acc1.
      acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
      acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    }
    const __m128i v =
        _mm_packs_epi32(_mm_srai_epi32(acc0, kWeightBits), _mm_srai_epi32(acc1, kWeightBits));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_max_epi16(v, zero));
  }
  DownTail(rows, weights, stride, x, n, out);
}

// Positional, so the order must match the members of Kernels.
constexpr Kernels kSse41{AcrossU8, AcrossI16, DownU8, DownI16};

}  // namespace

const Kernels* Sse41Kernels() { return &kSse41; }

}  // namespace pixtrel::imaging::resample

#else

namespace pixtrel::imaging::resample {
// Lets KernelsFor link and fall back to kScalar where this code is not built.
const Kernels* Sse41Kernels() { return nullptr; }
}  // namespace pixtrel::imaging::resample

#endif
