/*
 * Finds the vector levels the processor supports and picks the active one: a forced level first,
 * then the one named in PIXTREL_SIMD, then the highest detected. Detection runs once, and its list
 * is shared by all the functions that choose. Forced and named levels are both lowered to what the
 * processor has.
 */
#include "imaging/simd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace pixtrel::imaging {

namespace {

std::vector<SimdLevel> DetectLevels() {
  std::vector<SimdLevel> levels{SimdLevel::kScalar};
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse4.1")) levels.push_back(SimdLevel::kSse41);
  if (__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("avx2")) {
    levels.push_back(SimdLevel::kAvx2);
  }
#endif
  return levels;
}

const std::vector<SimdLevel>& Levels() {
  static const std::vector<SimdLevel> levels = DetectLevels();
  return levels;
}

// Relies on the levels being ordered from lowest to highest: where the list ends at kSse41, a
// request for kAvx2 becomes kSse41.
SimdLevel Clamped(SimdLevel level) { return std::min(level, Levels().back()); }

SimdLevel DefaultLevel() {
  const char* name = std::getenv("PIXTREL_SIMD");
  if (name != nullptr) {
    for (const SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse41, SimdLevel::kAvx2}) {
      if (SimdLevelName(level) == name) return Clamped(level);
    }
  }
  // Also reached when the variable matches no level name.
  return Levels().back();
}

// -1 while nothing is forced.
std::atomic<int> forced{-1};

}  // namespace

std::span<const SimdLevel> SupportedSimdLevels() { return Levels(); }

SimdLevel ActiveSimdLevel() {
  const int level = forced.load(std::memory_order_relaxed);
  if (level >= 0) return static_cast<SimdLevel>(level);
  // Worked out at the first unforced call; later changes to the variable have no effect.
  static const SimdLevel chosen = DefaultLevel();
  return chosen;
}

void ForceSimdLevel(std::optional<SimdLevel> level) {
  forced.store(level ? static_cast<int>(Clamped(*level)) : -1, std::memory_order_relaxed);
}

std::string_view SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kScalar:
      return "scalar";
    case SimdLevel::kSse41:
      return "sse4.1";
    case SimdLevel::kAvx2:
      return "avx2";
  }
  return "scalar";
}

}  // namespace pixtrel::imaging
