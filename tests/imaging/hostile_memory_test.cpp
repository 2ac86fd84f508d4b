#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "tests/support/child_memory.h"
#include "tests/support/test_support.h"

// Every file in tests/data/hostile (scripts/make-hostile-fixtures.py writes most; the HEIF ones
// were found by the fuzzer) is a few hundred bytes at most and claims a picture, row, chunk, strip,
// tile or grid canvas far larger than its data can fill.
// Each is loaded in a child process with the real limits, and the child's peak resident memory
// may exceed that of a child that loads nothing by no more than testing::kBoundKiB: refusing such a
// file, or decoding what little it holds, needs next to nothing. Before the decoders bounded what
// they take ahead of their data, these files took from 768 MiB to 4 GiB each.

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;

const fs::path& HostileDir() {
  static const fs::path dir = fs::path(PIXTREL_SOURCE_DIR) / "tests/data/hostile";
  return dir;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class HostileFile : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileFile, LoadsWithinTheMemoryBound) {
#ifdef PIXTREL_FUZZ_MAX_PIXELS
  GTEST_SKIP() << "this build lowers the pixel limit; the bound is meant for the real one";
#endif
  const fs::path path = HostileDir() / GetParam();
  testing::ExpectWithinBound(GetParam(), [&] { LoadPicture(path.string()); });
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
  testing::ExpectWithinBound(GetParam(), [&] { format->read_metadata(bytes); });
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
  testing::ExpectWithinBound(name, [&] { LoadPicture(path); });
  if (c.format->read_metadata != nullptr) {
    testing::ExpectWithinBound(name + " with metadata", [&] {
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
