// The main() of a fuzz target built without libFuzzer: runs the target once on every file named on
// the command line and on every regular file below every directory named there, so that inputs the
// fuzzer once found are replayed by the normal test run. A finding aborts the program (an uncaught
// exception, a failed check or a sanitizer report); the file being replayed is printed first. An
// input that takes more than kMaxSeconds of processor time is a finding too (a hang the fuzzer
// reported as a timeout).

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// The fuzzers stop at 10 s an input under the sanitizers; replays are faster, so this leaves room.
constexpr double kMaxSeconds = 10;

bool ReadAll(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (fs::is_regular_file(arg, ec)) {
      files.push_back(arg);
    } else {
      std::fprintf(stderr, "%s: no such file or directory\n", argv[i]);
      return 2;
    }
  }
  // Every target has fixtures; finding none means a broken checkout, not a pass.
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 2;
  }
  std::sort(files.begin(), files.end());

  std::vector<std::uint8_t> bytes;
  for (const fs::path& file : files) {
    std::fprintf(stderr, "%s\n", file.c_str());
    if (!ReadAll(file, bytes)) {
      std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
      return 2;
    }
    // A copy of exactly the file's size, so that a sanitizer sees any read past its end.
    const std::unique_ptr<std::uint8_t[]> copy(
        new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    const std::clock_t start = std::clock();
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (seconds > kMaxSeconds) {
      std::fprintf(stderr, "%s: took %.1f s (more than %.0f s)\n", file.c_str(), seconds,
                   kMaxSeconds);
      return 1;
    }
  }
  std::fprintf(stderr, "replayed %zu inputs\n", files.size());
  return 0;
}
