#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

// x265, which codes the HEIC files of these tests, keeps blocks of its own to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using imaging::ByteBuffer;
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

// ---------------------------------------------------------------------------------------------
// A JPEG made JPEG XL at its own size: from its coded data where nothing changes its pixels.

// A little-endian EXIF block: IFD0 with Model and Orientation, and a GPS directory.
ByteBuffer ExifWithGps(int orientation) {
  ByteBuffer b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // IFD0 at 8: three entries, then the GPS directory at 8 + 2 + 36 + 4 = 50, then "Cam7" at
  // 50 + 2 + 12 + 4 = 68.
  put(3, 2);
  put(0x0110, 2), put(2, 2), put(5, 4), put(68, 4);  // Model, ASCII, 5 bytes
  put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 4);
  put(0x8825, 2), put(4, 2), put(1, 4), put(50, 4);  // GPS directory
  put(0, 4);
  put(1, 2);
  put(0x0001, 2), put(2, 2), put(2, 4), b.push_back('N'), b.push_back(0), put(0, 2);
  put(0, 4);
  b.insert(b.end(), {'C', 'a', 'm', '7', 0});
  return b;
}

std::string Hex(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool HasBox(const ByteBuffer& file, const char* type) {
  return Hex(file).find(type) != std::string::npos;
}

struct JxlFromJpegCase {
  const char* name;
  imaging::PhotoMetadata metadata;  // of the photo
  ResizeEntry entry;
  // Made from the coded data: djxl gives the JPEG back, as it was or with other metadata.
  bool coded;
  bool same_jpeg;
  int width = 40;  // of the output, upright
};

void PrintTo(const JxlFromJpegCase& c, std::ostream* os) { *os << c.name; }

ResizeEntry JxlEntry(const std::string& same_size, MetadataKept metadata,
                     JxlFromJpeg how = JxlFromJpeg::kLossless) {
  ResizeEntry entry{"20", "15", same_size, "No", "Yes", "", "No", ".jxl"};
  entry.options.metadata = metadata;
  entry.options.jxl_from_jpeg = how;
  return entry;
}

const JxlFromJpegCase kJxlFromJpeg[] = {
    {"plain", {}, JxlEntry("Yes", MetadataKept::kNone), true, true},
    {"keep", {ExifWithGps(1), {}, {}}, JxlEntry("Yes", MetadataKept::kKeep), true, true},
    {"without_location",
     {ExifWithGps(1), {}, {}},
     JxlEntry("Yes", MetadataKept::kKeepWithoutLocation),
     true,
     false},
    {"metadata_left_out",
     {ExifWithGps(1), {}, "<x/>"},
     JxlEntry("Yes", MetadataKept::kNone),
     true,
     false},
    {"pixels_asked", {}, JxlEntry("Yes", MetadataKept::kNone, JxlFromJpeg::kPixels), false, false},
    {"resized", {}, JxlEntry("No", MetadataKept::kNone), false, false, 20},
    {"turned_by_exif",
     {ExifWithGps(6), {}, {}},
     JxlEntry("Yes", MetadataKept::kKeep),
     false,
     false,
     30},
    // Without its profile its colours would be taken for sRGB.
    {"profile_left_out",
     {{}, ByteBuffer(200, 7), {}},
     JxlEntry("Yes", MetadataKept::kNone),
     false,
     false},
};

class JxlFromJpegRun : public ::testing::TestWithParam<JxlFromJpegCase> {};

TEST_P(JxlFromJpegRun, CodedDataWhereNothingChangesThePixels) {
  const JxlFromJpegCase& c = GetParam();
  TempDir dir;
  const std::string photo = dir / "photo.jpg";
  const ByteBuffer jpeg = imaging::EncodeJpeg(testing::PatternBitmap(40, 30), 90, &c.metadata);
  testing::WriteBytes(photo, jpeg);
  RecordingLog log;
  RunBatch({{"p", photo}}, {c.entry}, log);
  ASSERT_EQ(log.lines.size(), 1u);
  ASSERT_EQ(log.lines[0].status, PairStatus::kWritten) << log.lines[0].text;
  const ByteBuffer jxl = testing::ReadBytes(log.lines[0].text);
  EXPECT_EQ(HasBox(jxl, "jbrd"), c.coded);
  const auto picture = imaging::LoadPicture(log.lines[0].text);
  EXPECT_EQ(picture->Width(), c.width);
  if (!c.coded || std::system("command -v djxl >/dev/null 2>&1") != 0) return;
  const std::string back = dir / "back.jpg";
  const std::string command = "djxl '" + log.lines[0].text + "' '" + back + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const ByteBuffer given_back = testing::ReadBytes(back);
  EXPECT_EQ(given_back == jpeg, c.same_jpeg);
  // The JPEG given back holds the pixels as they were and the metadata the entry keeps.
  EXPECT_EQ(imaging::JpegWithMetadata(given_back, nullptr),
            imaging::JpegWithMetadata(jpeg, nullptr));
  const imaging::PhotoMetadata kept = imaging::ReadJpegMetadata(given_back);
  const std::string exif = Hex(kept.exif);
  switch (c.entry.options.metadata) {
    case MetadataKept::kKeep:
      EXPECT_EQ(kept, c.metadata);
      break;
    case MetadataKept::kKeepWithoutLocation:
      EXPECT_NE(exif.find("Cam7"), std::string::npos);
      EXPECT_EQ(imaging::ReadExifTree(kept.exif)->present[imaging::ExifTree::kGpsIfd], false);
      break;
    case MetadataKept::kNone:
      EXPECT_EQ(kept, imaging::PhotoMetadata{});
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JxlFromJpegRun, ::testing::ValuesIn(kJxlFromJpeg),
                         [](const auto& info) { return std::string(info.param.name); });

// An icon entry with sizes: one image a size, in the order of the sizes, whatever the canvas.
TEST(FormatsRun, IconSizesGiveOneImageEach) {
  TempDir dir;
  const std::string photo = dir / "photo.png";
  testing::WriteBytes(photo, imaging::EncodePng(testing::PatternBitmap(30, 20)));
  ResizeEntry entry{"64", "64", "No", "Yes", "Yes", "", "No", ".ico"};
  entry.options.icon_sizes = {16, 32, 256};
  ResizeEntry single = entry;
  single.options.icon_sizes.clear();
  RecordingLog log;
  RunBatch({{"p", photo}}, {entry, single}, log);
  ASSERT_EQ(log.lines.size(), 2u);
  const ByteBuffer ico = testing::ReadBytes(dir / "photo-64X64_KeepAspectRatio.ico");
  ASSERT_GE(ico.size(), 6u + 3 * 16);
  EXPECT_EQ(ico[4], 3);
  EXPECT_EQ((std::vector<int>{ico[6], ico[22], ico[38]}), (std::vector<int>{16, 32, 0}));
  // Without sizes, today's icon of the canvas.
  const ByteBuffer one = testing::ReadBytes(dir / "photo-64X64_KeepAspectRatio(2).ico");
  EXPECT_EQ(one[4], 1);
  EXPECT_EQ(one[6], 64);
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
