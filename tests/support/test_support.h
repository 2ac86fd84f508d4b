#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
