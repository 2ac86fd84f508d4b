#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/activity_log.h"
#include "imaging/bitmap.h"

namespace pixtrel::testing {

// ../shared/corpora/<sub>, or "" when the corpora are not on this machine.
std::filesystem::path CorporaDir(const std::string& sub = "");

// Skips the current test when the corpora folder is absent.
#define PIXTREL_REQUIRE_CORPORA(sub)                                        \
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
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::string> ListFiles(const std::filesystem::path& dir);  // sorted names, recursive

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

// Collects log lines in memory.
class RecordingLog : public engine::ActivityLog {
 public:
  struct Line {
    std::string text;  // the text after "]:"
    engine::TColor color;
  };
  void Append(const std::string& line, engine::TColor color) override;
  std::vector<Line> lines;
};

}  // namespace pixtrel::testing
