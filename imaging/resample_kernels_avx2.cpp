// The kernels for x86-64 with AVX2; this file alone is built with -mavx2 and is called only where
// the processor has it. It uses nothing but intrinsics and its own functions, so that no inline
// function of a shared header is emitted here with those instructions.

#include "imaging/resample_kernels.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

#include <cstring>

namespace pixtrel::imaging::resample {

namespace {

constexpr std::int32_t kRoundHalf = kWeightOne / 2;

// Repeats two neighbouring weights in every 32-bit lane. A multiply-add against interleaved
// samples (a, b) then yields a * w[0] + b * w[1] per lane. The memcpy reads the pair without
// asking for 32-bit alignment.
inline __m256i WeightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return _mm256_set1_epi32(pair);
}

// Four weights as (w0, w1) in the low half and (w2, w3) in the high half.
inline __m256i WeightQuad(const std::int16_t* w) {
  // Reads exactly four weights, which is why the across loops need a stride that is a multiple of
  // four. The cast leaves the upper half undefined, but the permute picks only lanes 0 and 1.
  const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
  return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(four),
                                     _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
}

// Sums the two halves: the four channels' totals.
inline __m128i Fold(__m256i acc) {
  // The low half has gathered taps k and k + 1 and the high half taps k + 2 and k + 3, both in
  // channel order, so a lane-by-lane add completes each channel.
  return _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
}

// Output pixels are worked out four at a time: each one's sum is a chain of dependent adds, and
// four chains side by side keep the multipliers busy where one would wait on each add.
template <typename In>
inline __m256i Taps(const In* p, const std::int16_t* w, int k, __m128i pair_bytes,
                    __m256i pair_words) {
  // Four 8-bit pixels fill 16 bytes and are paired before widening. Four 16-bit pixels fill 32
  // bytes, and the byte shuffle works within each 128-bit half, which holds just two pixels, so
  // its pattern is written twice. Either load covers exactly the four taps at k.
  if constexpr (sizeof(In) == 1) {
    const __m128i px =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)), pair_bytes);
    // Lane 0 receives p0c0 * w0 + p1c0 * w1 and lane 4 receives p2c0 * w2 + p3c0 * w3; Fold later
    // adds the two.
    return _mm256_madd_epi16(_mm256_cvtepu8_epi16(px), WeightQuad(w + k));
  } else {
    const __m256i px = _mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * k)), pair_words);
    return _mm256_madd_epi16(px, WeightQuad(w + k));
  }
}

// The rounded sums of four pixels' four channels, as 16-bit samples: pixels 0 and 1, 2 and 3.
template <typename In>
inline void FourSums(const In* src, const int* start, const std::int16_t* weights, int stride,
                     int i, __m128i& w01, __m128i& w23) {
  const __m128i pair_bytes = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i pair_words = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                              0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  // Reads start[i] to start[i + 3], so the caller must have four output pixels left.
  const In* p0 = src + 4 * static_cast<std::size_t>(start[i]);
  const In* p1 = src + 4 * static_cast<std::size_t>(start[i + 1]);
  const In* p2 = src + 4 * static_cast<std::size_t>(start[i + 2]);
  const In* p3 = src + 4 * static_cast<std::size_t>(start[i + 3]);
  const std::int16_t* q0 = weights + static_cast<std::size_t>(i) * stride;
  const std::int16_t* q1 = q0 + stride;
  const std::int16_t* q2 = q1 + stride;
  const std::int16_t* q3 = q2 + stride;
  __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
  for (int k = 0; k < stride; k += 4) {
    a0 = _mm256_add_epi32(a0, Taps(p0, q0, k, pair_bytes, pair_words));
    a1 = _mm256_add_epi32(a1, Taps(p1, q1, k, pair_bytes, pair_words));
    a2 = _mm256_add_epi32(a2, Taps(p2, q2, k, pair_bytes, pair_words));
    a3 = _mm256_add_epi32(a3, Taps(p3, q3, k, pair_bytes, pair_words));
  }
  // Added after Fold, not used as the accumulators' starting value: each channel is spread over
  // two lanes there, and the rounding term would be counted twice.
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  const auto done = [&](__m256i acc) {
    return _mm_srai_epi32(_mm_add_epi32(Fold(acc), half), kWeightBits);
  };
  // The signed pack caps results at 32767, which is also kLinearMax. Negative results survive it,
  // so each caller still has to clamp at zero.
  w01 = _mm_packs_epi32(done(a0), done(a1));
  w23 = _mm_packs_epi32(done(a2), done(a3));
}

// Drops the fourth sample of each pixel: 16 bytes of four pixels to 12, or 16 bytes of two
// 16-bit pixels to 12.
inline __m128i DropFourthBytes() {
  return _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
}
inline __m128i DropFourthWords() {
  return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
}

void AcrossU8(const std::uint8_t* src, const int* start, const std::int16_t* weights, int stride,
              int count, int channels, std::uint8_t* out) {
  // Pixels 0 and 1, then 2 and 3, laid side by side channel by channel (p0c0 p1c0 p0c1 ...).
  const __m128i pair = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  int i = 0;
  for (; i + 4 <= count; i += 4, out += 4 * channels) {
    __m128i w01, w23;
    FourSums(src, start, weights, stride, i, w01, w23);
    // Unsigned saturation does the 0..255 clamp of the scalar code: -5 becomes 0 and 300 becomes
    // 255.
    __m128i bytes = _mm_packus_epi16(w01, w23);
    if (channels == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    } else {
      bytes = _mm_shuffle_epi8(bytes, DropFourthBytes());
      // Copies 12 bytes only; a full 16-byte store would run past the end of `out` on the last
      // block of a three-channel row.
      std::memcpy(out, &bytes, 12);
    }
  }
  // Takes the up to three pixels left over: a count of 10 is two blocks of four and two single
  // pixels.
  for (; i < count; ++i, out += channels) {
    const std::uint8_t* p = src + 4 * static_cast<std::size_t>(start[i]);
    const std::int16_t* w = weights + static_cast<std::size_t>(i) * stride;
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < stride; k += 4) {
      const __m128i px =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)), pair);
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_cvtepu8_epi16(px), WeightQuad(w + k)));
    }
    const __m128i v = _mm_srai_epi32(_mm_add_epi32(Fold(acc), half), kWeightBits);
    // Only the low four bytes matter, and they hold this pixel's four channels; the second
    // operands merely fill the upper lanes.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const std::int32_t four = _mm_cvtsi128_si32(bytes);
    // Writes three or four bytes, so with three channels the fourth sample is dropped and the next
    // pixel's place is left alone.
    std::memcpy(out, &four, static_cast<std::size_t>(channels));
  }
}

void AcrossI16(const std::int16_t* src, const int* start, const std::int16_t* weights, int stride,
               int count, int channels, std::int16_t* out) {
  const __m256i pair = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1,
                                        8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m128i half = _mm_set1_epi32(kRoundHalf);
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= count; i += 4, out += 4 * channels) {
    __m128i w01, w23;
    FourSums(src, start, weights, stride, i, w01, w23);
    // The pack in FourSums already limited the top, so this is the remaining half of the clamp to
    // 0..kLinearMax.
    w01 = _mm_max_epi16(w01, zero);
    w23 = _mm_max_epi16(w23, zero);
    if (channels == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), w01);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), w23);
    } else {
      // Each register holds two pixels. Without their fourth samples they are six values, or 12
      // bytes, so the second pair starts at out + 6 rather than out + 8.
      w01 = _mm_shuffle_epi8(w01, DropFourthWords());
      w23 = _mm_shuffle_epi8(w23, DropFourthWords());
      std::memcpy(out, &w01, 12);
      std::memcpy(out + 6, &w23, 12);
    }
  }
  for (; i < count; ++i, out += channels) {
    const std::int16_t* p = src + 4 * static_cast<std::size_t>(start[i]);
    const std::int16_t* w = weights + static_cast<std::size_t>(i) * stride;
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < stride; k += 4) {
      const __m256i px = _mm256_shuffle_epi8(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * k)), pair);
      // Same arithmetic as Taps, with a single accumulator because there are no neighbouring
      // pixels to run beside it.
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, WeightQuad(w + k)));
    }
    const __m128i v = _mm_srai_epi32(_mm_add_epi32(Fold(acc), half), kWeightBits);
    const __m128i words = _mm_max_epi16(_mm_packs_epi32(v, v), zero);
    std::int64_t four;
    std::memcpy(&four, &words, sizeof four);
    // Copies 6 or 8 bytes, the three or four channels that sit in the low words.
    std::memcpy(out, &four, sizeof(std::int16_t) * static_cast<std::size_t>(channels));
  }
}

void DownU8(const std::uint8_t* const* rows, const std::int16_t* weights, int stride, std::size_t n,
            std::uint8_t* out) {
  // Here the accumulators can start from the rounding term: each lane belongs to one output sample
  // and no halves are folded together.
  const __m256i half = _mm256_set1_epi32(kRoundHalf);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t x = 0;
  for (; x + 32 <= n; x += 32) {
    // Per 128-bit half: samples 0-3, 4-7, 8-11, 12-15 of that half's sixteen.
    __m256i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
    // Rows are taken two at a time and rows[k + 1] is read whatever its weight. The stride must be
    // even, and padding rows must point to readable samples.
    for (int k = 0; k < stride; k += 2) {
      const __m256i w = WeightPair(weights + k);
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + x));
      // Puts the two rows' samples next to each other (a0 b0 a1 b1 ...). Unpacking with zero then
      // widens them unsigned, giving the pairs the multiply-add expects.
      const __m256i lo = _mm256_unpacklo_epi8(a, b);
      const __m256i hi = _mm256_unpackhi_epi8(a, b);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
    }
    const __m256i w01 = _mm256_packs_epi32(_mm256_srai_epi32(acc0, kWeightBits),
                                           _mm256_srai_epi32(acc1, kWeightBits));
    const __m256i w23 = _mm256_packs_epi32(_mm256_srai_epi32(acc2, kWeightBits),
                                           _mm256_srai_epi32(acc3, kWeightBits));
    // No permute is needed, because the packs undo the per-half order of the unpacks. acc0 holds
    // samples 0-3 and 16-19, acc1 holds 4-7 and 20-23, so w01 is 0-7 and 16-23; w23 is 8-15 and
    // 24-31, and the last pack yields 0 to 31 in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(w01, w23));
  }
  // Finishes the up to 31 samples past the last whole block, so no load or store passes n.
  DownTail(rows, weights, stride, x, n, out);
}

void DownI16(const std::int16_t* const* rows, const std::int16_t* weights, int stride,
             std::size_t n, std::int16_t* out) {
  const __m256i half = _mm256_set1_epi32(kRoundHalf);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    __m256i acc0 = half, acc1 = half;
    for (int k = 0; k < stride; k += 2) {
      const __m256i w = WeightPair(weights + k);
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + x));
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
    }
    // acc0 holds samples 0-3 and 8-11, acc1 holds 4-7 and 12-15; packing within each half puts
    // them back in order and caps them at kLinearMax.
    const __m256i v = _mm256_packs_epi32(_mm256_srai_epi32(acc0, kWeightBits),
                                         _mm256_srai_epi32(acc1, kWeightBits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_max_epi16(v, zero));
  }
  DownTail(rows, weights, stride, x, n, out);
}

// Filled by position, so the order must follow the members of Kernels.
constexpr Kernels kAvx2{AcrossU8, AcrossI16, DownU8, DownI16};

}  // namespace

const Kernels* Avx2Kernels() { return &kAvx2; }

}  // namespace pixtrel::imaging::resample

#else

namespace pixtrel::imaging::resample {
// Keeps the symbol defined in builds without AVX2 code; the null makes KernelsFor fall back to
// kScalar.
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace pixtrel::imaging::resample

#endif
