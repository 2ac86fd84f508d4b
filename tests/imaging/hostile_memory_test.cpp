#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// A photo file far larger than its picture: a small photo of each format (a fuzz seed), whole or
// only its first half, followed by a hole of 3 GiB (a sparse file, a few KiB on disk). Loading
// it, with its metadata or without, costs what its picture costs and not the file's size; the
// file was once read whole before its header was looked at (3 GiB and 20 s, for the dry run too).
struct SparseCase {
  const Format* format;
  fs::path seed;
  bool whole = true;
};

void PrintTo(const SparseCase& c, std::ostream* os) {
  *os << c.seed.filename().string() << (c.whole ? " whole" : " first half");
}

std::vector<SparseCase> SparseCases() {
  std::vector<SparseCase> cases;
  for (const Format& format : Formats()) {
    const fs::path dir =
        fs::path(PIXTREL_SOURCE_DIR) / "tests/data/fuzz" / std::string(format.name);
    std::vector<std::string> seeds;
    for (const std::string& name : testing::ListFiles(dir)) {
      if (name.starts_with("seed-")) seeds.push_back(name);
    }
    if (seeds.empty()) continue;
    // One with metadata where there is one, for the metadata readers.
    const auto with_metadata = std::find_if(seeds.begin(), seeds.end(), [](const std::string& n) {
      return n.find("metadata") != std::string::npos;
    });
    const fs::path seed = dir / (with_metadata != seeds.end() ? *with_metadata : seeds.front());
    cases.push_back({&format, seed, true});
    cases.push_back({&format, seed, false});
  }
  return cases;
}

class SparseFile : public ::testing::TestWithParam<SparseCase> {};

TEST_P(SparseFile, LoadsWithinTheMemoryBound) {
  constexpr off_t kHole = off_t{3} << 30;
  const SparseCase& c = GetParam();
  const testing::TempDir dir;
  const std::string path = dir / ("photo." + std::string(c.format->extensions.front()));
  std::vector<std::uint8_t> bytes = testing::ReadBytes(c.seed);
  if (!c.whole) bytes.resize(bytes.size() / 2);
  testing::WriteBytes(path, bytes);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size()) + kHole), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  if (st.st_blocks * 512 > kHole / 2) GTEST_SKIP() << "the temporary folder keeps no sparse files";

  const std::string name = ::testing::PrintToString(c);
  ExpectWithinBound(name, [&] { LoadPicture(path); });
  if (c.format->read_metadata != nullptr) {
    ExpectWithinBound(name + " with metadata", [&] {
      PhotoMetadata metadata;
      LoadPicture(path, nullptr, metadata);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SparseFile, ::testing::ValuesIn(SparseCases()),
                         [](const ::testing::TestParamInfo<SparseCase>& info) {
                           return std::string(info.param.format->name) +
                                  (info.param.whole ? "_whole" : "_half");
                         });

}  // namespace
}  // namespace pixtrel::imaging
