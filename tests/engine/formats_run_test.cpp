#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// A photo of every format goes through a whole run into PNG: placed with its aspect ratio, and at
// its own size.
TEST(FormatsRun, EveryPhotoFormatBecomesAPng) {
  PIXTREL_REQUIRE_CORPORA("");
  const fs::path photos[] = {
      corpora_dir / "pillow-selection/hopper.jpg",
      corpora_dir / "pillow-selection/hopper.png",
      corpora_dir / "bmpsuite/g/rgb24.bmp",
      corpora_dir / "gif-test-suite/transparent.gif",
      corpora_dir / "mozilla-ico-reftests/mozilla/ico-bmp-24bpp/ico-partial-transparent-24bpp.ico",
      corpora_dir / "libtiff-test-images/rgb-3c-8b.tiff",
      corpora_dir / "pillow-selection/drawing.wmf",
      corpora_dir / "pillow-selection/drawing.emf",
  };
  TempDir out;
  std::vector<PhotoEntry> rows;
  for (const fs::path& p : photos) rows.push_back({p.filename().string(), p.string()});
  const std::vector<ResizeEntry> entries{
      SizedEntry("64", "48").KeepAspect().SavePath(out.Path().string()).Format(".png"),
      SizedEntry("-1", "-1").SameSize().SavePath(out.Path().string()).Format(".png")};
  RecordingLog log;
  RunBatch(rows, entries, log);
  ASSERT_EQ(log.lines.size(), 2 * std::size(photos));
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < std::size(photos); ++i) {
    const std::string base = photos[i].stem().string();
    // hopper.jpg and hopper.png, drawing.wmf and drawing.emf: the second of each gets "(2)".
    const int n = ++seen[base];
    const std::string taken =
        n == 1 ? std::string() : std::string("(").append(std::to_string(n)).append(")");
    const auto& placed = log.lines[2 * i];
    const auto& same = log.lines[2 * i + 1];
    ASSERT_EQ(placed.status, PairStatus::kWritten) << placed.text;
    ASSERT_EQ(same.status, PairStatus::kWritten) << same.text;
    EXPECT_EQ(placed.text, out / (base + "__64X48_KeepAspectRatio" + taken + ".png"));
    EXPECT_EQ(same.text, out / (base + "__-1X-1" + taken + ".png"));
    const testing::Rgba a = testing::ReadPngRgba(placed.text);
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 48);
    const auto picture = imaging::LoadPicture(photos[i].string());
    const testing::Rgba b = testing::ReadPngRgba(same.text);
    EXPECT_EQ(b.width, picture->Width()) << base;
    EXPECT_EQ(b.height, picture->Height()) << base;
    // Nothing transparent survives into an output.
    for (std::size_t k = 3; k < b.pixels.size(); k += 4) ASSERT_EQ(b.pixels[k], 255) << base;
  }
}

// "Same file format" writes a photo in its own format only where the photo's row lets it: a photo
// of any other format gets "Unsupport File Format" with its extension, even where an entry could
// name a writer for that format. Every extension of every row is tried with the row's fuzz seed.
TEST(FormatsRun, SameFileFormatWritesOnlyTheFormatsWhoseRowsLetIt) {
  const fs::path seeds = fs::path(PIXTREL_SOURCE_DIR) / "tests/data/fuzz";
  TempDir dir;
  std::vector<PhotoEntry> rows;
  std::vector<std::pair<const imaging::Format*, std::string>> photos;
  for (const imaging::Format& format : imaging::Formats()) {
    fs::path seed;
    for (const auto& item : fs::directory_iterator(seeds / format.name)) {
      if (item.path().filename().string().rfind("seed-", 0) == 0 &&
          (seed.empty() || item.path() < seed)) {
        seed = item.path();
      }
    }
    ASSERT_FALSE(seed.empty()) << "no seed for " << format.name;
    for (const std::string_view extension : format.extensions) {
      const std::string path =
          dir / ("photo_" + std::string(extension) + "." + std::string(extension));
      fs::copy_file(seed, path);
      rows.push_back({"p", path});
      photos.emplace_back(&format, "." + std::string(extension));
    }
  }
  RecordingLog log;
  RunBatch(rows, {SizedEntry("4", "3").ToOriginal().SameFormat()}, log);
  ASSERT_EQ(log.lines.size(), rows.size());
  std::set<std::string_view> written;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& [format, extension] = photos[i];
    const auto& line = log.lines[i];
    SCOPED_TRACE(rows[i].path);
    if (!format->OfferedIn(imaging::kOfferedForSameFormat)) {
      EXPECT_EQ(line.status, PairStatus::kUnsupportedFormat) << line.text;
      EXPECT_EQ(line.text, "Unsupport File Format: " + extension);
      continue;
    }
    ASSERT_EQ(line.status, PairStatus::kWritten) << line.text;
    EXPECT_EQ(fs::path(line.text).extension(), extension);
    const auto picture = imaging::LoadPicture(line.text);
    EXPECT_EQ(picture->Width(), 4);
    EXPECT_EQ(picture->Height(), 3);
    written.insert(format->name);
  }
  // A format that gains a writer does not join by itself.
  EXPECT_EQ(written, (std::set<std::string_view>{"png", "jpeg", "bmp", "ico", "gif", "tiff", "webp",
                                                 "heif", "avif", "jxl"}));
}

// An empty or one-byte file under every photo extension is a red line, never a crash or a file.
TEST(FormatsRun, EmptyAndOneByteFilesOfEveryExtensionFailCleanly) {
  TempDir dir;
  std::vector<PhotoEntry> rows;
  for (const imaging::Format& format : imaging::Formats()) {
    for (const std::string_view ext : format.extensions) {
      for (int size : {0, 1}) {
        const std::string path = dir / ("photo" + std::to_string(size) + "." + std::string(ext));
        testing::WriteBytes(path, std::vector<std::uint8_t>(static_cast<std::size_t>(size), 'x'));
        rows.push_back({"p", path});
      }
    }
  }
  ASSERT_GE(rows.size(), 20u);
  RecordingLog log;
  RunBatch(rows, {SizedEntry("8", "8").ToOriginal().Format(".png")}, log);
  ASSERT_EQ(log.lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(log.lines[i].status, PairStatus::kReadFailed);
    EXPECT_EQ(log.lines[i].text.rfind("Cannot read photo '" + rows[i].path + "': ", 0), 0u)
        << log.lines[i].text;
  }
  EXPECT_EQ(testing::ListFiles(dir.Path()).size(), rows.size());
}

}  // namespace
}  // namespace pixtrel::engine
