#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>

#include "engine/int_conversion.h"
#include "engine/output.h"
#include "engine/pair_memory.h"
#include "engine/resize_photo.h"
#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using imaging::Bitmap;
using imaging::Rect;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// A photo whose columns and rows can be told apart: colour = (x, y, 0x80) in red, green, blue.
Bitmap Gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetArgb(x, y, 0xFF000080u | (std::uint32_t(x % 256) << 16) | (std::uint32_t(y % 256) << 8));
  return b;
}

void WritePhoto(const std::string& path, const Bitmap& b) {
  const ByteBuffer bytes = imaging::EncodeBmp(b);
  testing::WriteBytes(path, bytes);
}

Bitmap ReadBmp(const std::string& path) {
  return imaging::DecodeBmp(testing::ReadBytes(path)).pixels;
}

ResizeEntry Entry(std::string w, std::string h, std::string keep, std::string save_path,
                  std::string format = ".bmp") {
  return SizedEntry(w, h)
      .KeepAspect(keep)
      .ToOriginal(save_path.empty() ? "Yes" : "No")
      .SavePath(save_path)
      .Format(format);
}

// Every run test runs with one job (all on the calling thread) and with several workers: the
// results must be the same.
class RunTest : public ::testing::TestWithParam<unsigned> {
 protected:
  RunResult Run(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
                RecordingLog& log, RunOptions options = {}) {
    options.jobs = GetParam();
    return RunBatch(photos, entries, log, options);
  }
};

INSTANTIATE_TEST_SUITE_P(Jobs, RunTest, ::testing::Values(1u, 3u));

struct PlacementCase {
  int cw, ch, pw, ph;
  Rect expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, CentresTheBoxAndLeavesWhiteBars) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(PlacementRect(c.cw, c.ch, c.pw, c.ph, true, false), c.expected);
  EXPECT_EQ(PlacementRect(c.cw, c.ch, c.pw, c.ph, false, false), (Rect{0, 0, c.cw, c.ch}));
  EXPECT_EQ(PlacementRect(c.cw, c.ch, c.pw, c.ph, true, true), (Rect{0, 0, c.cw, c.ch}));
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementTest,
                         ::testing::Values(PlacementCase{800, 600, 4000, 3000, {0, 0, 800, 600}},
                                           PlacementCase{600, 600, 4000, 3000, {0, 75, 600, 525}},
                                           PlacementCase{800, 600, 3000, 4000, {175, 0, 625, 600}},
                                           // Ratios within 0.001 of each other count as equal.
                                           PlacementCase{1000, 750, 4001, 3000, {0, 0, 1000, 750}},
                                           PlacementCase{7, 3, 2, 2, {2, 0, 5, 3}}));

// The placement checked on the pixels of the written file: bars white, box filled by the photo.
TEST(ResizePhoto, KeepAspectLeavesWhiteBarsOnPixels) {
  TempDir dir;
  const std::string photo = dir / "wide.bmp";
  WritePhoto(photo, Gradient(400, 300));
  RecordingLog log;
  ResizePhoto(log, photo, 60, 60, "No", "Yes", "Yes", "", "No", ".bmp");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].status, PairStatus::kWritten);
  EXPECT_EQ(log.lines[0].text, dir / "wide-60X60_KeepAspectRatio.bmp");
  const Bitmap out = ReadBmp(log.lines[0].text);
  ASSERT_EQ(out.Width(), 60);
  ASSERT_EQ(out.Height(), 60);
  for (int x = 0; x < 60; ++x) {
    for (int y : {0, 7, 53, 59}) EXPECT_EQ(out.Argb(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    for (int y : {8, 30, 52}) EXPECT_EQ(out.Argb(x, y) & 0xFF, 0x80u) << x << "," << y;
  }
}

TEST(ResizePhoto, EnlargesTwoByTwoIntoBlocks) {
  TempDir dir;
  const std::string photo = dir / "tiny.bmp";
  WritePhoto(photo, Gradient(2, 2));
  RecordingLog log;
  ResizePhoto(log, photo, 4, 4, "No", "No", "Yes", "", "No", ".bmp");
  ASSERT_EQ(log.lines.size(), 1u);
  const Bitmap out = ReadBmp(log.lines[0].text);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(out.Argb(x, y) & 0xFFFFFF, 0x000080u | (x / 2) << 16 | (y / 2) << 8);
}

struct NamingCase {
  const char* name;
  ResizeEntry entry;
  const char* expected;  // relative to the temporary directory; {save} is the save path
};

TEST_P(RunTest, NamesOutputsAfterTheEntry) {
  TempDir dir;
  const std::string photo = dir / "IMG_01.bmp";
  WritePhoto(photo, Gradient(8, 6));
  const std::string save = dir / "out/new/deeper";
  const NamingCase cases[] = {
      {"own directory", Entry("800", "600", "No", ""), "IMG_01-800X600.bmp"},
      {"keep aspect", Entry("8", "6", "Yes", ""), "IMG_01-8X6_KeepAspectRatio.bmp"},
      {"save path, created", Entry("8", "6", "No", save), "out/new/deeper/IMG_01__8X6.bmp"},
      {"hex sizes", Entry("$10", "0x20", "No", ""), "IMG_01-16X32.bmp"},
      {"same size", SizedEntry("-1", "-1").SameSize().KeepAspect().ToOriginal().Format(".BMP"),
       "IMG_01--1X-1_KeepAspectRatio.bmp"},
      {"same format", SizedEntry("4", "4").ToOriginal().SameFormat("yes").Format(".png"),
       "IMG_01-4X4.bmp"},
      // The same directory as above, so the name is taken and gets "(2)".
      {"trailing slash", Entry("8", "6", "No", save + "/"), "out/new/deeper//IMG_01__8X6(2).bmp"},
  };
  for (const NamingCase& c : cases) {
    RecordingLog log;
    Run({{"IMG_01.bmp", photo}}, {c.entry}, log);
    ASSERT_EQ(log.lines.size(), 1u) << c.name;
    EXPECT_EQ(log.lines[0].status, PairStatus::kWritten) << c.name << ": " << log.lines[0].text;
    EXPECT_EQ(log.lines[0].text, dir / c.expected) << c.name;
    EXPECT_TRUE(fs::is_regular_file(log.lines[0].text)) << c.name;
  }
  // The same size entry really made a canvas of the photo's own size.
  EXPECT_EQ(ReadBmp(dir / "IMG_01--1X-1_KeepAspectRatio.bmp").Width(), 8);
}

TEST_P(RunTest, TakenNamesGetTheNextNumberAndNothingIsOverwritten) {
  TempDir dir;
  const std::string photo = dir / "Cat.bmp";
  WritePhoto(photo, Gradient(8, 6));
  // Taken by a file we must keep, by a directory and by a dangling link.
  testing::WriteBytes(dir / "Cat-4X4.bmp", {'k', 'e', 'e', 'p'});
  fs::create_directory(dir / "Cat-4X4(2).bmp");
  fs::create_symlink(dir / "nowhere", dir / "Cat-4X4(3).bmp");
  RecordingLog log;
  const ResizeEntry e = Entry("4", "4", "No", "");
  Run({{"Cat", photo}, {"Cat again", photo}}, {e}, log);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].text, dir / "Cat-4X4(4).bmp");
  EXPECT_EQ(log.lines[1].text, dir / "Cat-4X4(5).bmp");
  EXPECT_EQ(testing::ReadBytes(dir / "Cat-4X4.bmp"),
            (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_P(RunTest, EveryFailedPairLeavesOneRedLineAndNoFile) {
  TempDir dir;
  const std::string photo = dir / "p.bmp";
  WritePhoto(photo, Gradient(8, 6));
  testing::WriteBytes(dir / "notes.txt", {'h', 'i'});
  testing::WriteBytes(dir / "broken.bmp", {'B', 'M', 1, 2, 3});
  testing::WriteBytes(dir / "png_named.bmp", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
  testing::WriteBytes(dir / "a_file", {'x'});

  struct FailCase {
    const char* name;
    std::string photo;
    ResizeEntry entry;
    std::string expected_prefix;
    PairStatus status;
  };
  using enum PairStatus;
  const FailCase cases[] = {
      {"unknown extension", dir / "notes.txt", Entry("4", "4", "No", ""),
       "Cannot read photo '" + (dir / "notes.txt") + "': Unknown picture file extension (.txt)",
       kReadFailed},
      {"corrupt photo", dir / "broken.bmp", Entry("4", "4", "No", ""),
       "Cannot read photo '" + (dir / "broken.bmp") + "': ", kReadFailed},
      {"other format under .bmp", dir / "png_named.bmp", Entry("4", "4", "No", ""),
       "Cannot read photo '" + (dir / "png_named.bmp") + "': ", kReadFailed},
      {"empty save path", photo, SizedEntry("4", "4").Format(".bmp"), " Save path '' is not valid!",
       kSavePathInvalid},
      {"save path is a file", photo, Entry("4", "4", "No", dir / "a_file"),
       " Save path '" + (dir / "a_file") + "' is not valid!", kSavePathInvalid},
      {"unsupported format", photo, Entry("4", "4", "No", "", ".wmf"),
       "Unsupport File Format: .wmf", kUnsupportedFormat},
      {"empty format", photo, Entry("4", "4", "No", "", ""),
       "Unsupport File Format: ", kUnsupportedFormat},
      {"zero width", photo, Entry("0", "4", "Yes", ""),
       "Cannot resize '" + photo + "': ", kResizeFailed},
      {"negative height", photo, Entry("4", "-3", "No", ""),
       "Cannot resize '" + photo + "': ", kResizeFailed},
      {"huge canvas", photo, Entry("70000", "70000", "No", ""),
       "Cannot resize '" + photo + "': ", kResizeFailed},
      {"too wide for JPEG", photo, Entry("65501", "1", "No", "", ".jpg"),
       "Cannot write '" + (dir / "p-65501X1.jpg") + "': ", kWriteFailed},
  };
  for (const FailCase& c : cases) {
    const auto before = testing::ListFiles(dir.Path());
    RecordingLog log;
    Run({{"x", c.photo}}, {c.entry}, log);
    ASSERT_EQ(log.lines.size(), 1u) << c.name;
    EXPECT_EQ(log.lines[0].status, c.status) << c.name;
    EXPECT_EQ(log.lines[0].text.substr(0, c.expected_prefix.size()), c.expected_prefix)
        << c.name << ": " << log.lines[0].text;
    EXPECT_EQ(testing::ListFiles(dir.Path()), before) << c.name;
  }
}

// Each failed pair's outcome says the kind of fault where the photo, the canvas or the encoder met
// one; a save path, a format or a write that failed has none, nor has a pair written.
TEST_P(RunTest, OutcomesSayTheKindOfFault) {
  using Kind = imaging::ImageErrorKind;
  TempDir dir;
  const std::string photo = dir / "p.bmp";
  WritePhoto(photo, Gradient(8, 6));
  testing::WriteBytes(dir / "notes.txt", {'h', 'i'});
  testing::WriteBytes(dir / "broken.bmp", {'B', 'M', 1, 2, 3});
  fs::create_directory(dir / "folder.bmp");
  testing::WriteBytes(dir / "a_file", {'x'});
  struct KindCase {
    const char* name;
    std::string photo;
    ResizeEntry entry;
    PairStatus status;
    std::optional<Kind> kind;
  };
  using enum PairStatus;
  const KindCase cases[] = {
      {"unknown extension", dir / "notes.txt", Entry("4", "4", "No", ""), kReadFailed,
       Kind::kUnsupported},
      {"corrupt photo", dir / "broken.bmp", Entry("4", "4", "No", ""), kReadFailed, Kind::kCorrupt},
      {"huge canvas", photo, Entry("70000", "70000", "No", ""), kResizeFailed, Kind::kTooLarge},
      {"canvas of no pixels", photo, Entry("0", "4", "No", ""), kResizeFailed, Kind::kUnsupported},
      {"too wide for JPEG", photo, Entry("65501", "1", "No", "", ".jpg"), kWriteFailed,
       Kind::kTooLarge},
      {"save path is a file", photo, Entry("4", "4", "No", dir / "a_file"), kSavePathInvalid,
       std::nullopt},
      {"unsupported format", photo, Entry("4", "4", "No", "", ".wmf"), kUnsupportedFormat,
       std::nullopt},
      {"written", photo, Entry("4", "4", "No", ""), kWritten, std::nullopt},
  };
  for (const KindCase& c : cases) {
    RecordingLog log;
    Run({{"x", c.photo}}, {c.entry}, log);
    ASSERT_EQ(log.outcomes.size(), 1u) << c.name;
    EXPECT_EQ(log.outcomes[0].status, c.status) << c.name << ": " << log.lines[0].text;
    EXPECT_EQ(log.outcomes[0].error_kind, c.kind) << c.name;
  }
}

TEST(ResizePhoto, HostileHeaderSizeIsRefusedBeforeAllocation) {
  TempDir dir;
  // A 1 x 1 BMP whose header is then made to claim 65535 x 65535.
  ByteBuffer bytes = imaging::EncodeBmp(Gradient(1, 1));
  for (int off : {18, 22}) {
    bytes[off] = 0xFF;
    bytes[off + 1] = 0xFF;
  }
  testing::WriteBytes(dir / "huge.bmp", bytes);
  RecordingLog log;
  ResizePhoto(log, dir / "huge.bmp", 4, 4, "No", "No", "Yes", "", "No", ".bmp");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].status, PairStatus::kReadFailed);
  EXPECT_EQ(log.lines[0].text.rfind("Cannot read photo", 0), 0u) << log.lines[0].text;
}

// A FIFO put where a photo was once made the load wait for a writer for ever; now the pair fails
// with a red line and the run goes on.
TEST(ResizePhoto, AFifoAtThePhotoPathGivesARedLine) {
  TempDir dir;
  const std::string fifo = dir / "photo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string line = testing::InChildBesideFifo(fifo, [&] {
    RecordingLog log;
    ResizePhoto(log, fifo, 4, 4, "No", "No", "Yes", "", "No", ".bmp");
    return log.lines.size() == 1 ? log.lines[0].text : "not one line";
  });
  EXPECT_EQ(line, "Cannot read photo '" + fifo + "': not a regular file");
}

// The run takes a photo through a link, and only a regular file counts as there: a FIFO or a
// device at a photo path, or a link to one, is a missing photo, never read.
TEST_P(RunTest, TakesPhotosThroughLinksAndOnlyRegularFiles) {
  TempDir dir;
  WritePhoto(dir / "a.bmp", Gradient(4, 4));
  fs::create_symlink("a.bmp", dir / "link.bmp");
  ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  fs::create_symlink("fifo.bmp", dir / "link_to_fifo.bmp");
  fs::create_symlink("/dev/null", dir / "device.bmp");
  RecordingLog log;
  const RunResult r = Run({{"fifo", dir / "fifo.bmp"},
                           {"link", dir / "link.bmp"},
                           {"link to fifo", dir / "link_to_fifo.bmp"},
                           {"device", dir / "device.bmp"}},
                          {Entry("2", "2", "No", "")}, log);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text, dir / "link-2X2.bmp");
  EXPECT_EQ(log.missing, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(r.photos_missing, 3u);
}

TEST_P(RunTest, WalksPhotosThenEntriesAndSkipsMissingPhotosSilently) {
  TempDir dir;
  WritePhoto(dir / "a.bmp", Gradient(4, 4));
  WritePhoto(dir / "b.bmp", Gradient(4, 4));
  fs::create_directory(dir / "folder.bmp");
  RecordingLog log;
  std::vector<RunProgress> seen;
  RunOptions options;
  options.on_progress = [&](const RunProgress& p) { seen.push_back(p); };
  const RunResult r = Run({{"a", dir / "a.bmp"},
                           {"gone", dir / "gone.bmp"},
                           {"dir", dir / "folder.bmp"},
                           {"b", dir / "b.bmp"}},
                          {Entry("2", "2", "No", ""), Entry("3", "3", "YES", "")}, log, options);
  std::vector<std::string> texts;
  for (const auto& l : log.lines) texts.push_back(l.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{dir / "a-2X2.bmp", dir / "a-3X3_KeepAspectRatio.bmp",
                                      dir / "b-2X2.bmp", dir / "b-3X3_KeepAspectRatio.bmp"}));
  EXPECT_EQ(r.pairs_done, 8u);
  EXPECT_EQ(r.files_written, 4u);
  EXPECT_EQ(r.pairs_failed, 0u);
  EXPECT_EQ(r.photos_missing, 2u);
  EXPECT_EQ(log.missing, (std::vector<std::size_t>{1, 2}));
  ASSERT_EQ(log.outcomes.size(), 4u);
  EXPECT_EQ(log.outcomes[3].photo_index, 3u);
  EXPECT_EQ(log.outcomes[3].entry_index, 1u);
  EXPECT_EQ(log.outcomes[3].photo_path, dir / "b.bmp");
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(log.stopped_after.empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().done, 8u);
  EXPECT_EQ(seen.back().total, 8u);
}

// A photo's folder mirrors its sub-folder below an entry's save path, made as the save path is; an
// entry saving next to the photo, or with no save path, is as without one.
TEST_P(RunTest, PhotoFolderGoesBelowTheSavePath) {
  TempDir dir;
  WritePhoto(dir / "a.bmp", Gradient(4, 4));
  const std::vector<PhotoEntry> photos{{"a", dir / "a.bmp", "2023/summer"},
                                       {"a", dir / "a.bmp", ""},
                                       {"a", dir / "a.bmp", "2023/summer"}};
  RecordingLog log;
  Run(photos,
      {Entry("2", "2", "No", dir / "out"), Entry("3", "3", "No", ""),
       SizedEntry("4", "4").Format(".bmp")},
      log);
  std::vector<std::string> texts;
  for (const auto& l : log.lines) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{dir / "out/2023/summer/a__2X2.bmp", dir / "a-3X3.bmp",
                                             " Save path '' is not valid!", dir / "out/a__2X2.bmp",
                                             dir / "a-3X3(2).bmp", " Save path '' is not valid!",
                                             dir / "out/2023/summer/a__2X2(2).bmp",
                                             dir / "a-3X3(3).bmp", " Save path '' is not valid!"}));
  EXPECT_EQ(testing::ListFiles(dir / "out"),
            (std::vector<std::string>{"2023", "2023/summer", "2023/summer/a__2X2(2).bmp",
                                      "2023/summer/a__2X2.bmp", "a__2X2.bmp"}));
}

// A list file is outside input: a folder that would lead out of the save directory stops the run
// before anything is written.
TEST_P(RunTest, FolderLeadingOutOfTheSaveDirectoryIsRefusedBeforeAnyWrite) {
  for (const char* folder : {"..", "../x", "a/../../x", "a/..", "/tmp/x", "/"}) {
    TempDir dir;
    WritePhoto(dir / "a.bmp", Gradient(4, 4));
    RecordingLog log;
    try {
      Run({{"a", dir / "a.bmp"}, {"b", dir / "a.bmp", folder}},
          {Entry("2", "2", "No", dir / "out/in")}, log);
      ADD_FAILURE() << folder << ": accepted";
    } catch (const PhotoFolderError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The folder '" + std::string(folder) + "' of photo row 2 (" + dir / "a.bmp" +
                    ") is not a sub-folder: it must be a relative path without '..'");
    }
    EXPECT_TRUE(log.lines.empty()) << folder;
    EXPECT_FALSE(fs::exists(dir / "out")) << folder;
  }
}

TEST_P(RunTest, BadSizeTextStopsTheRunAfterThePairsBeforeIt) {
  TempDir dir;
  WritePhoto(dir / "a.bmp", Gradient(4, 4));
  WritePhoto(dir / "b.bmp", Gradient(4, 4));
  const std::vector<PhotoEntry> photos{{"a", dir / "a.bmp"}, {"b", dir / "b.bmp"}};
  RecordingLog log;
  // Height is converted first, so its text is the one named.
  const std::vector<ResizeEntry> entries{Entry("2", "2", "No", ""), Entry("abc", "x!", "No", "")};
  try {
    Run(photos, entries, log);
    FAIL() << "no conversion error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'x!' is not a valid integer value");
  }
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text, dir / "a-2X2.bmp");
  EXPECT_FALSE(fs::exists(dir / "b-2X2.bmp"));

  // Only a pair of an existing photo meets the text: a list of missing photos runs through.
  RecordingLog missing_log;
  const RunResult r =
      Run({{"gone", dir / "gone.bmp"}, {"gone too", dir / "gone2.bmp"}}, entries, missing_log);
  EXPECT_EQ(r.pairs_done, 4u);
  EXPECT_EQ(missing_log.missing, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(missing_log.lines.empty());
}

TEST_P(RunTest, StopsAfterThePairInProgress) {
  TempDir dir;
  WritePhoto(dir / "a.bmp", Gradient(4, 4));
  std::atomic<bool> stop{false};
  RunOptions options;
  options.stop = &stop;
  options.on_progress = [&](const RunProgress& p) {
    if (p.done == 1) stop = true;
  };
  RecordingLog log;
  const RunResult r = Run({{"a", dir / "a.bmp"}},
                          {Entry("2", "2", "No", ""), Entry("3", "3", "No", "")}, log, options);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.pairs_done, 1u);
  EXPECT_EQ(r.files_written, 1u);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.stopped_after, std::vector<std::size_t>{1});
}

TEST_P(RunTest, EmptyListsWriteNothing) {
  RecordingLog log;
  EXPECT_EQ(Run({}, {Entry("2", "2", "No", "")}, log).pairs_done, 0u);
  EXPECT_EQ(Run({{"a", "/nonexistent/a.bmp"}}, {}, log).pairs_done, 0u);
  EXPECT_TRUE(log.lines.empty());
}

// What a run leaves behind, compared between one job and several.
struct RunTrace {
  std::vector<std::string> lines;
  std::vector<std::string> indices;  // photo and entry of each outcome, then missing photos
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  std::string counts;  // written, failed and missing, which decide the exit status
  std::string error;
};

// Runs `photos` x `entries` with `jobs` and records everything under `root`.
RunTrace TraceRun(unsigned jobs, const fs::path& root, const std::vector<PhotoEntry>& photos,
                  const std::vector<ResizeEntry>& entries, RunOptions options = {}) {
  RunTrace trace;
  RecordingLog log;
  options.jobs = jobs;
  try {
    const RunResult r = RunBatch(photos, entries, log, options);
    trace.counts = std::to_string(r.files_written) + " written, " + std::to_string(r.pairs_failed) +
                   " failed, " + std::to_string(r.photos_missing) + " missing";
  } catch (const ConversionError& e) {
    trace.error = e.what();
  }
  for (const auto& l : log.lines) {
    std::string text = l.text;
    const std::string prefix = root.string();
    for (auto pos = text.find(prefix); pos != std::string::npos; pos = text.find(prefix))
      text.replace(pos, prefix.size(), "<root>");
    trace.lines.push_back(std::to_string(static_cast<int>(l.status)) + " " + text);
  }
  for (const PairOutcome& o : log.outcomes) {
    trace.indices.push_back(std::to_string(o.photo_index) + "/" + std::to_string(o.entry_index));
  }
  for (const std::size_t p : log.missing) trace.indices.push_back("missing " + std::to_string(p));
  for (const std::string& name : testing::ListFiles(root)) {
    trace.files.emplace_back(name, fs::is_regular_file(root / name)
                                       ? testing::ReadBytes(root / name)
                                       : std::vector<std::uint8_t>{});
  }
  return trace;
}

void ExpectSameRun(const RunTrace& one, const RunTrace& many) {
  EXPECT_EQ(one.lines, many.lines);
  EXPECT_EQ(one.indices, many.indices);
  EXPECT_EQ(one.files, many.files);  // directories included: none made beyond the stop
  EXPECT_EQ(one.counts, many.counts);
  EXPECT_EQ(one.error, many.error);
}

// A mixed list run with one job and with four must give the same files with the same bytes under
// the same names, and the same log lines in the same order.
TEST(RunBatch, WorkersGiveExactlyTheSequentialResult) {
  // `bad_width_entry` puts an entry whose Width is not a number in the middle of the list.
  const auto run = [](unsigned jobs, const fs::path& root, bool bad_width_entry,
                      std::uint64_t memory_budget = 0) {
    fs::create_directories(root);
    WritePhoto((root / "a.bmp").string(), Gradient(40, 30));
    WritePhoto((root / "b.bmp").string(), Gradient(17, 33));
    testing::WriteBytes(root / "bad.bmp", {'B', 'M'});
    const std::string a = (root / "a.bmp").string();
    const std::vector<PhotoEntry> photos{{"a", a},
                                         {"gone", (root / "gone.bmp").string()},
                                         {"b", (root / "b.bmp").string()},
                                         {"bad", (root / "bad.bmp").string()},
                                         {"a again", a},
                                         {"b again", (root / "b.bmp").string()}};
    std::vector<ResizeEntry> entries{Entry("20", "20", "Yes", ""),
                                     Entry("9", "5", "No", (root / "out").string(), ".png"),
                                     Entry("3", "3", "No", "", ".wmf"),
                                     SizedEntry("-1", "-1").SameSize().ToOriginal().SameFormat(),
                                     Entry("7", "7", "No", (root / "later").string(), ".jpg")};
    if (bad_width_entry) entries[3].width = "12px";
    RunOptions options;
    options.memory_budget = memory_budget;
    return TraceRun(jobs, root, photos, entries, options);
  };
  TempDir dir;
  for (bool bad_width_entry : {false, true}) {
    const fs::path base = dir.Path() / (bad_width_entry ? "bad_width" : "clean");
    const RunTrace one = run(1, base / "one", bad_width_entry);
    const RunTrace four = run(4, base / "four", bad_width_entry);
    ExpectSameRun(one, four);
    // Within a budget of one byte only the next pair to commit runs: the same again.
    ExpectSameRun(one, run(4, base / "one_byte", bad_width_entry, 1));
    if (bad_width_entry) {
      // The first photo's first three entries, then the stop.
      EXPECT_EQ(one.lines.size(), 3u);
      EXPECT_EQ(one.error, "'12px' is not a valid integer value");
      EXPECT_FALSE(fs::exists(base / "four/later"));
    } else {
      EXPECT_EQ(one.lines.size(), 25u);
    }
  }
}

// Within a budget smaller than any photo, each photo runs alone at its turn, however many workers
// wait: the budget never counts more at once than one photo's run does on its own. What it counts
// is the photo file's bytes and decoder beside the pixels.
TEST(RunBatch, PhotoLargerThanTheBudgetRunsAlone) {
  TempDir dir;
  const Bitmap pixels = Gradient(512, 512);  // 1 MiB
  std::vector<PhotoEntry> photos;
  for (const char* name : {"a", "b", "c", "d"}) {
    const fs::path path = dir.Path() / (std::string(name) + ".bmp");
    WritePhoto(path.string(), pixels);
    photos.push_back({name, path.string()});
  }
  const auto peak = [&](std::size_t count, unsigned jobs) {
    const std::string out = (dir.Path() / ("out" + std::to_string(count))).string();
    const std::vector<ResizeEntry> entries{Entry("300", "200", "No", out),
                                           Entry("40", "30", "Yes", out, ".png")};
    RecordingLog log;
    RunOptions options;
    options.jobs = jobs;
    options.memory_budget = 64 << 10;
    const RunResult result =
        RunBatch({photos.begin(), photos.begin() + count}, entries, log, options);
    EXPECT_EQ(result.files_written, count * entries.size());
    return result.memory_peak;
  };
  const std::uint64_t alone = peak(1, 2);
  EXPECT_GE(alone, LoadCost(fs::file_size(photos[0].path)) + 512 * 512 * 4);
  EXPECT_EQ(peak(photos.size(), 4), alone);
}

// Workers find and load photos ahead of their turn; each photo must still be the file the one-job
// run finds when it gets there: one written by an earlier pair of the run, or one changed or
// removed while earlier pairs ran.
TEST(RunBatch, WorkersSeePhotosAsTheyAreAtTheirTurn) {
  TempDir dir;
  {
    // a.bmp's pair writes a-4X4.bmp, the next photo of the list, which then gets a-4X4-4X4.bmp.
    const auto run = [](unsigned jobs, const fs::path& root) {
      fs::create_directories(root);
      WritePhoto((root / "a.bmp").string(), Gradient(6, 6));
      return TraceRun(jobs, root,
                      {{"a", (root / "a.bmp").string()}, {"a-4X4", (root / "a-4X4.bmp").string()}},
                      {Entry("4", "4", "No", "")});
    };
    const RunTrace one = run(1, dir / "written/one");
    ExpectSameRun(one, run(4, dir / "written/four"));
    EXPECT_EQ(one.counts, "2 written, 0 failed, 0 missing");
    EXPECT_EQ(one.files,
              (std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
                  {"a-4X4-4X4.bmp", testing::ReadBytes(dir / "written/one/a-4X4-4X4.bmp")},
                  {"a-4X4.bmp", testing::ReadBytes(dir / "written/one/a-4X4.bmp")},
                  {"a.bmp", testing::ReadBytes(dir / "written/one/a.bmp")}}));
  }
  {
    // Once the first pair is done, b.bmp is replaced by another picture and c.bmp removed.
    const auto run = [](unsigned jobs, const fs::path& root) {
      fs::create_directories(root);
      for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WritePhoto((root / name).string(), Gradient(12, 9));
      RunOptions options;
      options.on_progress = [root](const RunProgress& p) {
        if (p.done != 1 || fs::exists(root / "changed")) return;
        WritePhoto((root / "b.bmp").string(), Gradient(5, 13));
        fs::remove(root / "c.bmp");
        testing::WriteBytes(root / "changed", {});
      };
      return TraceRun(
          jobs, root,
          {{"a", (root / "a.bmp").string()},
           {"b", (root / "b.bmp").string()},
           {"c", (root / "c.bmp").string()}},
          {Entry("3", "3", "No", ""), SizedEntry("-1", "-1").SameSize().ToOriginal().SameFormat()},
          options);
    };
    const RunTrace one = run(1, dir / "changed/one");
    ExpectSameRun(one, run(4, dir / "changed/four"));
    EXPECT_EQ(one.counts, "4 written, 0 failed, 1 missing");
    EXPECT_EQ(ReadBmp(dir / "changed/one/b--1X-1.bmp").Width(), 5);
  }
}

}  // namespace
}  // namespace pixtrel::engine
