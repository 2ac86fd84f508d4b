#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/activity_log.h"
#include "imaging/bitmap.h"

namespace pixtrel::testing {

// ../shared/corpora/<sub>, or "" when the corpora are not on this machine.
std::filesystem::path CorporaDir(const std::string& sub = "");

// Skips the current test when the corpora folder is absent.
#define PIXTREL_REQUIRE_CORPORA(sub)                                             \
  const std::filesystem::path corpora_dir = ::pixtrel::testing::CorporaDir(sub); \
  if (corpora_dir.empty()) GTEST_SKIP() << "corpora not present: " << (sub)

// A fresh directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// The rows of a tab-separated file after its first line (the column names), each split at its
// tabs; none when the file cannot be read.
std::vector<std::vector<std::string>> ReadTsvRows(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::string> ListFiles(const std::filesystem::path& dir);  // sorted names, recursive

// Runs `work` in a child process and returns the text it returned there. A reader the child
// blocks on the FIFO at `path` (an open for reading without O_NONBLOCK waits for a writer) is
// released by a writer that writes nothing: code that would wait there for ever reads an empty
// file instead, and the test sees a wrong answer rather than none. `path` may be any file; only a
// FIFO (links followed) is opened for writing.
std::string InChildBesideFifo(const std::filesystem::path& path,
                              const std::function<std::string()>& work);

// An independent decode of a PNG through libpng's simplified API, as 8-bit RGBA.
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // r, g, b, a
};
Rgba ReadPngRgba(const std::filesystem::path& path);

// A bitmap filled with one colour (0xAARRGGBB) or a deterministic pattern.
imaging::Bitmap SolidBitmap(int width, int height, std::uint32_t argb);
imaging::Bitmap PatternBitmap(int width, int height);

// A file a decoder must refuse, and a part of the message it must give.
struct BrokenInput {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* message_part;
};
void PrintTo(const BrokenInput& c, std::ostream* os);

// Expects decode(bytes) to throw imaging::ImageError whose message contains c.message_part.
template <class Decode>
void ExpectRefused(Decode decode, const BrokenInput& c) {
  try {
    decode(c.bytes);
    ADD_FAILURE() << c.name << ": decoded";
  } catch (const imaging::ImageError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
  }
}

// The first `keep` bytes.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep);

// While it lives, the calling thread may run on one CPU only (the first of its mask), as under
// `taskset -c`; a process it starts inherits that. Held() is false when the mask could not be set.
class OneCpu {
 public:
  OneCpu() {
    CPU_ZERO(&original_);
    if (sched_getaffinity(0, sizeof original_, &original_) != 0) return;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &original_)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    held_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCpu() {
    if (held_) sched_setaffinity(0, sizeof original_, &original_);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;
  bool Held() const { return held_; }
  // How many CPUs the mask held before.
  int Before() const { return CPU_COUNT(&original_); }

 private:
  cpu_set_t original_;
  bool held_ = false;
};

// Collects what a run reports: the log line of every pair outcome, the photos reported missing
// and the stop. Defined here (not in test_support.cpp) so that only the tests that use it need the
// engine library.
class RecordingLog : public engine::RunReport {
 public:
  struct Line {
    std::string text;  // the log line's text after "]:"
    engine::PairStatus status;
  };
  void PairFinished(const engine::PairOutcome& outcome) override {
    const std::string line = engine::LogLine(outcome);
    const auto pos = line.find("]:");
    lines.push_back({pos == std::string::npos ? line : line.substr(pos + 2), outcome.status});
    outcomes.push_back(outcome);
  }
  void PhotoMissing(std::size_t photo_index, const std::string&) override {
    missing.push_back(photo_index);
  }
  void RunStopped(std::size_t pairs_done) override { stopped_after.push_back(pairs_done); }

  std::vector<Line> lines;
  std::vector<engine::PairOutcome> outcomes;
  std::vector<std::size_t> missing;        // photo indices
  std::vector<std::size_t> stopped_after;  // one value, the pairs done, if the run stopped
};

}  // namespace pixtrel::testing
