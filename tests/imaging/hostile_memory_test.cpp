#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "tests/support/test_support.h"

// Every file in tests/data/hostile (scripts/make-hostile-fixtures.py writes most; the HEIF ones
// were found by the fuzzer) is a few hundred bytes at most and claims a picture, row, chunk, strip,
// tile or grid canvas far larger than its data can fill.
// Each is loaded in a child process with the real limits, and the child's peak resident memory
// may exceed that of a child that loads nothing by no more than kBound: refusing such a file, or
// decoding what little it holds, needs next to nothing. Before the decoders bounded what they take
// ahead of their data, these files took from 768 MiB to 4 GiB each.

#if defined(__SANITIZE_ADDRESS__)
#define PIXTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTREL_ADDRESS_SANITIZER 1
#endif
#endif

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;

constexpr long kBoundKiB = 64 * 1024;

const fs::path& HostileDir() {
  static const fs::path dir = fs::path(PIXTREL_SOURCE_DIR) / "tests/data/hostile";
  return dir;
}

// The peak resident size (KiB) of a child process that runs `work` and exits, or -1 when the
// child did not end normally.
template <typename Work>
long ChildPeakKiB(Work work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      work();
    } catch (const ImageError&) {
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

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class HostileFile : public ::testing::TestWithParam<std::string> {};

// Runs `work` on the file in a child and checks its peak against the bound.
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

TEST_P(HostileFile, LoadsWithinTheMemoryBound) {
#ifdef PIXTREL_FUZZ_MAX_PIXELS
  GTEST_SKIP() << "this build lowers the pixel limit; the bound is meant for the real one";
#endif
  const fs::path path = HostileDir() / GetParam();
  ExpectWithinBound(GetParam(), [&] { LoadPicture(path.string()); });
}

// The metadata reader of the file's format keeps within the same bound.
TEST_P(HostileFile, MetadataReadsWithinTheMemoryBound) {
  const fs::path path = HostileDir() / GetParam();
  const std::string extension = path.extension().string();
  const Format* format = FindFormat(extension.empty() ? "" : extension.substr(1));
  if (format == nullptr || format->read_metadata == nullptr) {
    GTEST_SKIP() << "its format holds no metadata we read";
  }
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  ExpectWithinBound(GetParam(), [&] { format->read_metadata(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileFile,
                         ::testing::ValuesIn(testing::ListFiles(HostileDir())), TestName);

}  // namespace
}  // namespace pixtrel::imaging
