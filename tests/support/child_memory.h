#pragma once

// How much memory a piece of work takes: it runs in a child process, whose peak resident size is
// compared with that of a child that does nothing.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "imaging/bitmap.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTREL_ADDRESS_SANITIZER 1
#endif
#endif

namespace pixtrel::testing {

// What refusing a hostile file, or decoding what little it holds, may take beyond the baseline.
constexpr long kBoundKiB = 64 * 1024;

// The peak resident size (KiB) of a child process that runs `work` and exits, or -1 when the
// child did not end normally. ImageError from `work` is an expected outcome.
template <typename Work>
long ChildPeakKiB(Work work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      work();
    } catch (const imaging::ImageError&) {
    }
    ::_exit(0);  // no test framework teardown, no leak check: the parent judges
  }
  if (pid < 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// Runs `work` (on the input `name`) in a child and checks its peak against kBoundKiB.
template <typename Work>
void ExpectWithinBound(const std::string& name, Work work) {
  const long baseline = ChildPeakKiB([] {});
  const long peak = ChildPeakKiB(work);
  ASSERT_GT(baseline, 0);
  ASSERT_GT(peak, 0) << "the child reading " << name << " did not end normally";
#ifdef PIXTREL_ADDRESS_SANITIZER
  // The sanitizer writes the shadow of every allocation, an eighth of its size, so a picture that
  // is reserved but never touched counts there (128 MiB for 1 GiB); the release build measures.
  GTEST_SKIP() << "loaded cleanly; AddressSanitizer's shadow memory hides what the decoder took";
#endif
  EXPECT_LE(peak - baseline, kBoundKiB)
      << name << " took " << (peak - baseline) / 1024 << " MiB beyond the baseline";
}

}  // namespace pixtrel::testing
