// Where a staged output cannot be given its name the usual way: file systems without hard links
// (FAT and exFAT cards: link() refused, and through FUSE renameat2's RENAME_NOREPLACE too) and
// systems without /proc (a plain chroot, a sandbox). linkat, renameat2, access and fsync are
// replaced in this program by versions that refuse as those systems do, then make the real
// system call; everything else is the real disk. The same program counts how many names the
// "(n)" search tries.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/output.h"
#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace {

// A system that refuses some ways of naming a file: the errno each kind of call fails with (0:
// the real call is made).
struct System {
  int descriptor_links = 0;  // linkat(fd, "", ..., AT_EMPTY_PATH)
  int proc_links = 0;        // linkat("/proc/self/fd/N", ..., AT_SYMLINK_FOLLOW)
  int name_links = 0;        // a link of a file by its name
  int renames = 0;           // renameat2
  bool no_proc = false;      // access() finds no /proc
  int file_syncs = 0;        // fsync of a regular file
};

// The system in force, changed only while no save runs (saves and a run's commits come from the
// test's own thread), and the calls counted.
struct Refusals {
  System system;
  std::atomic<int> link_calls{0};
  std::atomic<int> rename_calls{0};
};

Refusals& Refused() {
  static Refusals refusals;
  return refusals;
}

void Apply(const System& system) {
  Refused().system = system;
  Refused().link_calls = 0;
  Refused().rename_calls = 0;
}

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

extern "C" int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path,
                      int flags) noexcept {
  ++Refused().link_calls;
  const System& s = Refused().system;
  const int error = (flags & AT_EMPTY_PATH) != 0                        ? s.descriptor_links
                    : std::strncmp(old_path, "/proc/self/fd/", 14) == 0 ? s.proc_links
                                                                        : s.name_links;
  if (error != 0) return Fail(error);
  return static_cast<int>(::syscall(SYS_linkat, old_dir, old_path, new_dir, new_path, flags));
}

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned flags) noexcept {
  ++Refused().rename_calls;
  if (const int error = Refused().system.renames) return Fail(error);
  return static_cast<int>(::syscall(SYS_renameat2, old_dir, old_path, new_dir, new_path, flags));
}

extern "C" int access(const char* path, int mode) noexcept {
  if (Refused().system.no_proc && std::strncmp(path, "/proc", 5) == 0) return Fail(ENOENT);
  return static_cast<int>(::syscall(SYS_faccessat, AT_FDCWD, path, mode));
}

extern "C" int fsync(int fd) {
  struct stat st {};
  const int error = Refused().system.file_syncs;
  if (error != 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return Fail(error);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::SizedEntry;
using testing::TempDir;

// Whatever a test does, the next one starts on the real system.
struct RealSystemAfter {
  ~RealSystemAfter() { Apply({}); }
};

// FAT through the kernel: no links, renames that keep names. FAT through FUSE: renameat2's flags
// are refused as well. The process that may not link a descriptor (not root) and has no /proc.
constexpr System kNoLinks{EPERM, EPERM, EPERM, 0};
constexpr System kNoLinksNoRenames{EPERM, EPERM, EPERM, EINVAL};
constexpr System kNoProc{ENOENT, ENOENT, 0, 0, true};

struct FallbackCase {
  const char* label;
  System system;
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.label; }

const std::vector<std::uint8_t> kKept = {'k', 'e', 'p', 't'};

class FallbackTest : public ::testing::TestWithParam<FallbackCase> {};

// Each save gets the next free name with its own bytes and the mode asked for, nothing taken is
// touched, and no temporary file stays behind; alone or as part of a run that learns what the
// system refuses.
TEST_P(FallbackTest, SavesGetTheFreeNamesAndLeaveNothingElse) {
  RealSystemAfter restore;
  for (const bool with_memory : {false, true}) {
    SCOPED_TRACE(with_memory ? "with the run's memory" : "saves on their own");
    TempDir dir;
    testing::WriteBytes(dir / "photo.bmp", kKept);
    const mode_t umask_before = ::umask(022);
    Apply(GetParam().system);
    SaveMemory memory;
    std::vector<std::string> names;
    for (std::uint8_t i = 0; i < 3; ++i) {
      std::string name = dir / "photo.bmp";
      SaveGraphicUnique({i, i, i}, name, {-1, 0640, with_memory ? &memory : nullptr});
      names.push_back(fs::path(name).filename());
    }
    Apply({});
    ::umask(umask_before);
    EXPECT_EQ(names, (std::vector<std::string>{"photo(2).bmp", "photo(3).bmp", "photo(4).bmp"}));
    EXPECT_EQ(
        testing::ListFiles(dir.Path()),
        (std::vector<std::string>{"photo(2).bmp", "photo(3).bmp", "photo(4).bmp", "photo.bmp"}));
    EXPECT_EQ(testing::ReadBytes(dir / "photo.bmp"), kKept);
    for (std::uint8_t i = 0; i < 3; ++i) {
      EXPECT_EQ(testing::ReadBytes(dir / names[i]), (std::vector<std::uint8_t>{i, i, i}));
      struct stat st {};
      ASSERT_EQ(::stat((dir / names[i]).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << names[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FallbackTest,
    ::testing::Values(FallbackCase{"no hard links", kNoLinks},
                      FallbackCase{"no hard links, no renames that keep names", kNoLinksNoRenames},
                      FallbackCase{"no proc", kNoProc},
                      FallbackCase{"no proc, no hard links", {ENOENT, ENOENT, EPERM, 0, true}},
                      FallbackCase{"no proc, no hard links, no renames that keep names",
                                   {ENOENT, ENOENT, EPERM, EINVAL, true}}));

// Once a run has found a way refused, its later saves do not try it again (and so do not write
// the bytes twice).
TEST(NamingFallbacks, LaterSavesOfARunGoStraightToTheWayThatWorks) {
  RealSystemAfter restore;
  for (const System& system : {kNoLinksNoRenames, kNoProc}) {
    TempDir dir;
    Apply(system);
    SaveMemory memory;
    std::string first = dir / "a.bmp";
    SaveGraphicUnique({1}, first, {-1, 0666, &memory});
    const int links = Refused().link_calls, renames = Refused().rename_calls;
    std::string second = dir / "b.bmp";
    SaveGraphicUnique({2}, second, {-1, 0666, &memory});
    // Without /proc, the named file's one link is all that is left.
    EXPECT_EQ(Refused().link_calls - links, system.no_proc ? 1 : 0);
    EXPECT_EQ(Refused().rename_calls - renames, 0);
    Apply({});
    EXPECT_EQ(testing::ListFiles(dir.Path()), (std::vector<std::string>{"a.bmp", "b.bmp"}));
  }
}

struct FailureCase {
  const char* label;
  System system;
  std::vector<const char*> message_parts;
  // The run has found the file system without links: nothing is staged, the name is created.
  bool links_known_refused = false;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// A save that fails leaves the directory as it was, and says what failed.
TEST_P(FailureTest, LeavesNothingAndSaysWhatFailed) {
  RealSystemAfter restore;
  const FailureCase& c = GetParam();
  TempDir dir;
  testing::WriteBytes(dir / "photo.bmp", kKept);
  Apply(c.system);
  SaveMemory memory;
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path().c_str(), &st), 0);
  if (c.links_known_refused) memory.RefuseLinks(st.st_dev);
  std::string name = dir / "photo.bmp";
  std::string message;
  try {
    SaveGraphicUnique({1, 2, 3}, name, {-1, 0666, &memory});
  } catch (const WriteError& e) {
    message = e.what();
  }
  Apply({});
  for (const char* part : c.message_parts) {
    EXPECT_NE(message.find(part), std::string::npos)
        << "'" << message << "' lacks '" << part << "'";
  }
  EXPECT_EQ(testing::ListFiles(dir.Path()), std::vector<std::string>{"photo.bmp"});
  EXPECT_EQ(testing::ReadBytes(dir / "photo.bmp"), kKept);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FailureTest,
    ::testing::Values(FailureCase{"no hard links, no renames, and the created file's write fails",
                                  {EPERM, EPERM, EPERM, EINVAL, false, EIO},
                                  {"Input/output error"},
                                  true},
                      FailureCase{"no hard links, and the temporary file's rename fails",
                                  {EPERM, EPERM, EPERM, EIO},
                                  {"Input/output error"}},
                      FailureCase{
                          "no proc, and the temporary file's link fails",
                          {ENOENT, ENOENT, EIO, 0, true},
                          {"Input/output error", "/proc/self/fd: No such file or directory"}}));

// With /proc really gone (a mount namespace without it), outputs are written all the same. Needs
// root for the namespace; AT_EMPTY_PATH is refused in the child, as it is to other users.
TEST(NamingFallbacks, WithoutProcMountedOutputsAreWritten) {
  RealSystemAfter restore;
  if (::geteuid() != 0) GTEST_SKIP() << "unmounting /proc in a namespace needs root";
  TempDir dir;
  testing::WriteBytes(dir / "photo.bmp", kKept);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr int kSkip = 77;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0) {
      ::_exit(kSkip);
    }
    Refused().system.descriptor_links = ENOENT;
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
      std::string name = dir / "photo.bmp";
      try {
        SaveGraphicUnique({static_cast<std::uint8_t>(i)}, name);
      } catch (const WriteError&) {
        ok = false;
      }
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot unmount /proc in a mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ListFiles(dir.Path()),
            (std::vector<std::string>{"photo(2).bmp", "photo(3).bmp", "photo.bmp"}));
  EXPECT_EQ(testing::ReadBytes(dir / "photo(3).bmp"), std::vector<std::uint8_t>{1});
}

class SameNameRunTest : public ::testing::TestWithParam<unsigned> {};

// Photos that share a file name, resized into one folder: each save tries its own name and then
// the number after the one the run took last, not every number taken before it. A later run
// searches afresh and so takes a number freed in between.
TEST_P(SameNameRunTest, EachSaveTriesAFewNames) {
  RealSystemAfter restore;
  constexpr int kPhotos = 150;
  TempDir dir;
  std::vector<PhotoEntry> photos;
  const ByteBuffer photo = imaging::EncodeBmp(testing::PatternBitmap(2, 2));
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path folder = dir.Path() / std::string("u").append(std::to_string(i));
    fs::create_directories(folder);
    testing::WriteBytes(folder / "original.bmp", photo);
    photos.push_back({"original.bmp", (folder / "original.bmp").string()});
  }
  const std::string out = dir / "out";
  const std::vector<ResizeEntry> entries = {SizedEntry("2", "2").SavePath(out).Format(".bmp")};
  RunOptions options;
  options.jobs = GetParam();
  testing::RecordingLog log;
  Apply({});
  RunBatch(photos, entries, log, options);
  ASSERT_EQ(log.outcomes.size(), static_cast<std::size_t>(kPhotos));
  EXPECT_EQ(log.outcomes.back().output_path,
            out + "/original__2X2(" + std::to_string(kPhotos) + ").bmp");
  // Two names a save, each one link; another user also tries AT_EMPTY_PATH once a save.
  EXPECT_LE(Refused().link_calls, 3 * kPhotos);

  fs::remove(out + "/original__2X2(2).bmp");
  testing::RecordingLog again;
  RunBatch({photos[0], photos[1]}, entries, again, options);
  ASSERT_EQ(again.outcomes.size(), 2u);
  EXPECT_EQ(again.outcomes[0].output_path, out + "/original__2X2(2).bmp");
  EXPECT_EQ(again.outcomes[1].output_path,
            out + "/original__2X2(" + std::to_string(kPhotos + 1) + ").bmp");
}

INSTANTIATE_TEST_SUITE_P(Jobs, SameNameRunTest, ::testing::Values(1u, 3u));

}  // namespace
}  // namespace pixtrel::engine
