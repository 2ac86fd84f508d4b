#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pixtrel::imaging {

// The instruction sets the resampler has code for, lowest first. Every level computes the same
// integer sums in another order, so each gives exactly the bytes of kScalar.
enum class SimdLevel {
  kScalar,  // plain C++ (the compiler may still vectorise it for the build's baseline)
  kSse41,   // x86-64 with SSE4.1
  kAvx2,    // x86-64 with AVX2
};

// The levels this machine can run, lowest first; kScalar always.
std::span<const SimdLevel> SupportedSimdLevels();

// The level drawings use now: the one forced by ForceSimdLevel, else the one the environment
// variable PIXTREL_SIMD names ("scalar", "sse4.1", "avx2") when the machine supports it, else
// the highest supported. Thread-safe.
SimdLevel ActiveSimdLevel();

// Makes every later drawing use `level` (clamped to the highest supported one), or with
// std::nullopt goes back to the default choice. For tests and benchmarks that compare levels;
// drawings running at the same time may use either level.
void ForceSimdLevel(std::optional<SimdLevel> level);

// "scalar", "sse4.1", "avx2".
std::string_view SimdLevelName(SimdLevel level);

}  // namespace pixtrel::imaging
