#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// A small tmpfs mounted over a directory for the length of a test; needs root.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const fs::path& where, const char* options) : where_(where) {
    fs::create_directories(where);
    mounted_ = ::mount("pixtrel-test", where.c_str(), "tmpfs", 0, options) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

ResizeEntry IntoDir(const fs::path& dir, const char* size = "300") {
  return SizedEntry(size, size).SavePath(dir.string()).Format(".bmp");
}

std::string WritePhoto(const TempDir& dir) {
  const std::string path = dir / "photo.bmp";
  testing::WriteBytes(path, imaging::EncodeBmp(testing::PatternBitmap(16, 16)));
  return path;
}

TEST(Faults, FullDiskGivesARedLineAndLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  TempDir dir;
  const std::string photo = WritePhoto(dir);
  ScopedTmpfs disk(dir.Path() / "small", "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  RecordingLog log;
  // A 300 x 300 BMP is 360 054 bytes, far more than the disk holds; the small one fits after it.
  RunBatch({{"p", photo}}, {IntoDir(dir.Path() / "small"), IntoDir(dir.Path() / "small", "20")},
           log);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].status, PairStatus::kWriteFailed);
  EXPECT_NE(log.lines[0].text.find("Cannot write '" + (dir / "small/photo__300X300.bmp") + "': "),
            std::string::npos)
      << log.lines[0].text;
  EXPECT_EQ(log.lines[1].status, PairStatus::kWritten) << log.lines[1].text;
  EXPECT_EQ(testing::ListFiles(dir.Path() / "small"),
            (std::vector<std::string>{"photo__20X20.bmp"}));
}

TEST(Faults, ReadOnlySaveDirectoryGivesARedLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  TempDir dir;
  const std::string photo = WritePhoto(dir);
  ScopedTmpfs disk(dir.Path() / "ro", "size=64k,mode=0555");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(::mount(nullptr, (dir.Path() / "ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
            0);
  RecordingLog log;
  RunBatch({{"p", photo}}, {IntoDir(dir.Path() / "ro", "8"), IntoDir(dir.Path() / "ro/sub", "8")},
           log);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].status, PairStatus::kWriteFailed);
  EXPECT_EQ(log.lines[0].text.rfind("Cannot write '", 0), 0u) << log.lines[0].text;
  EXPECT_EQ(log.lines[1].text, " Save path '" + (dir / "ro/sub") + "' is not valid!");
}

TEST(Faults, SavePathThroughALinkLoopGivesARedLine) {
  TempDir dir;
  const std::string photo = WritePhoto(dir);
  fs::create_symlink(dir / "loop_b", dir / "loop_a");
  fs::create_symlink(dir / "loop_a", dir / "loop_b");
  RecordingLog log;
  RunBatch({{"p", photo}}, {IntoDir(dir.Path() / "loop_a" / "out", "8")}, log);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text, " Save path '" + (dir / "loop_a/out") + "' is not valid!");
}

// Each entry has a size of its own and so names a file of its own: what is tested is the length
// of the lists, not the search for a free name.
TEST(Faults, LongListsOfMissingPhotosAndManyEntriesRunThrough) {
  TempDir dir;
  const std::string photo = WritePhoto(dir);
  std::vector<PhotoEntry> photos(10000, PhotoEntry{"gone", dir / "gone.bmp"});
  photos.push_back({"p", photo});
  std::vector<ResizeEntry> entries;
  for (int height = 1; height <= 1000; ++height) {
    entries.push_back(IntoDir(dir.Path() / "out", "1"));
    entries.back().height = std::to_string(height);
  }
  for (unsigned jobs : {1u, 2u}) {
    RecordingLog log;
    RunOptions options;
    options.jobs = jobs;
    const RunResult r = RunBatch(photos, entries, log, options);
    EXPECT_EQ(r.pairs_done, photos.size() * entries.size());
    ASSERT_EQ(log.lines.size(), 1000u);
    EXPECT_EQ(log.lines.back().status, PairStatus::kWritten);
    // The second run finds every name taken by the first.
    EXPECT_EQ(log.lines.back().text,
              dir / (jobs == 1 ? "out/photo__1X1000.bmp" : "out/photo__1X1000(2).bmp"));
  }
  EXPECT_EQ(testing::ListFiles(dir.Path() / "out").size(), 2000u);
}

// A run killed at any moment leaves only whole files: each is written unnamed and linked when done.
TEST(Faults, KilledRunLeavesOnlyWholeFiles) {
  TempDir dir;
  const std::string photo = WritePhoto(dir);
  const fs::path out = dir.Path() / "out";
  fs::create_directories(out);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RecordingLog log;
      RunBatch({{"p", photo}}, std::vector<ResizeEntry>(400, IntoDir(out, "700")), log);
      ::_exit(0);
    }
    // Let it write a few files, then kill it without warning, at a different moment each time.
    while (testing::ListFiles(out).size() < static_cast<std::size_t>(3 + 5 * attempt))
      ::usleep(1000);
    ::usleep(static_cast<useconds_t>(1000 * attempt));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  for (const std::string& name : testing::ListFiles(out)) {
    EXPECT_EQ(name.rfind("photo__700X700", 0), 0u) << name;
    // 700 x 700 x 4 bytes of pixels and 54 bytes of headers, nothing less.
    EXPECT_EQ(fs::file_size(out / name), 54u + 700u * 700u * 4u) << name;
  }
}

}  // namespace
}  // namespace pixtrel::engine
