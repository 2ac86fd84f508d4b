#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/output.h"
#include "tests/support/test_support.h"

// How output files come into being: written whole, on disk before they get their name, with the
// mode asked for less the umask (which no save changes), and without the temporary files of killed
// runs staying behind. Both ways of staging a file are tried: the unnamed file (O_TMPFILE), and the
// named temporary file used where the file system has no unnamed ones, which a child process gets
// by having open() refuse O_TMPFILE as such a file system does.
//
// umask, fsync, link and linkat are replaced in this program by versions that watch what the
// engine does with them and then make the real system call.

namespace {

// The files (device, inode) fsync was called on, in order, and the order of the links made.
struct SyncRecord {
  std::mutex mutex;
  std::vector<std::pair<dev_t, ino_t>> synced;
  int links = 0;
  int links_of_unsynced_files = 0;
  int umask_changes = 0;
};

SyncRecord& Record() {
  static SyncRecord record;
  return record;
}

void ResetRecord() {
  SyncRecord& r = Record();
  std::lock_guard lock(r.mutex);
  r.synced.clear();
  r.links = r.links_of_unsynced_files = r.umask_changes = 0;
}

std::pair<dev_t, ino_t> IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Counts a link of the file at `path` (relative to `dir`, the descriptor itself with
// AT_EMPTY_PATH) made before the file was fsynced.
void NoteLink(int dir, const char* path, int flags) {
  struct stat st {};
  if (::fstatat(dir, path, &st, flags & AT_EMPTY_PATH) != 0) return;
  SyncRecord& r = Record();
  std::lock_guard lock(r.mutex);
  ++r.links;
  bool synced = false;
  for (const auto& id : r.synced) synced = synced || id == IdOf(st);
  if (!synced) ++r.links_of_unsynced_files;
}

}  // namespace

extern "C" mode_t umask(mode_t mask) noexcept {
  const auto old = static_cast<mode_t>(::syscall(SYS_umask, mask));
  if (old != mask) {
    std::lock_guard lock(Record().mutex);
    ++Record().umask_changes;
  }
  return old;
}

extern "C" int fsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    std::lock_guard lock(Record().mutex);
    Record().synced.push_back(IdOf(st));
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path,
                      int flags) noexcept {
  NoteLink(old_dir, old_path, flags);
  return static_cast<int>(::syscall(SYS_linkat, old_dir, old_path, new_dir, new_path, flags));
}

extern "C" int link(const char* old_path, const char* new_path) noexcept {
  NoteLink(AT_FDCWD, old_path, 0);
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, old_path, AT_FDCWD, new_path, 0));
}

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

enum class Staging { kUnnamed, kNamed };

void PrintTo(Staging staging, std::ostream* os) {
  *os << (staging == Staging::kUnnamed ? "unnamed file" : "named temporary file");
}

std::string StagingName(const ::testing::TestParamInfo<Staging>& info) {
  return info.param == Staging::kUnnamed ? "UnnamedFile" : "NamedTemporaryFile";
}

constexpr int kSkipExit = 77;

// Makes open() and openat() refuse O_TMPFILE in this process, as a file system without unnamed
// files does. False where the filter cannot be installed or does not take (another architecture).
bool RefuseUnnamedFiles(const fs::path& dir) {
#if defined(__x86_64__)
  constexpr unsigned kTmpFileBit = O_TMPFILE & ~O_DIRECTORY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // openat's flags
      BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),  // open's flags
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    return false;
  }
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EOPNOTSUPP;
#else
  (void)dir;
  return false;
#endif
}

// Runs `work` (which returns true when all went well) for the staging: in this process for
// unnamed files, in a child without O_TMPFILE for named ones. Skips the test where that child
// cannot be made.
template <typename Work>
void RunStaged(Staging staging, const fs::path& dir, Work work) {
  if (staging == Staging::kUnnamed) {
    EXPECT_TRUE(work());
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!RefuseUnnamedFiles(dir)) ::_exit(kSkipExit);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipExit) GTEST_SKIP() << "cannot refuse O_TMPFILE here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

ByteBuffer SomeBytes(std::size_t size = 4096) {
  ByteBuffer bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

class OutputFiles : public ::testing::TestWithParam<Staging> {};

// After a crash of the machine, a name must never point at a file whose data was still in memory;
// and once a file is reported written, its name must survive too.
TEST_P(OutputFiles, AreOnDiskBeforeTheyAreNamedAndTheirNamesAfter) {
  TempDir dir;
  RunStaged(GetParam(), dir.Path(), [&] {
    ResetRecord();
    std::string first = dir / "out.png";
    std::string second = first;
    SaveGraphicUnique(SomeBytes(), first);
    SaveGraphicUnique(SomeBytes(), second);  // the taken name makes it try a second one
    struct stat dir_stat {};
    ::stat(dir.Path().c_str(), &dir_stat);
    SyncRecord& r = Record();
    std::lock_guard lock(r.mutex);
    const auto dir_syncs = std::count(r.synced.begin(), r.synced.end(), IdOf(dir_stat));
    return r.links >= 2 && r.links_of_unsynced_files == 0 && dir_syncs == 2 &&
           r.synced.back() == IdOf(dir_stat) && second == dir / "out(2).png";
  });
}

TEST_P(OutputFiles, GetTheUmaskWhichNoSaveChanges) {
  TempDir dir;
  const mode_t before = ::umask(027);
  RunStaged(GetParam(), dir.Path(), [&] {
    ResetRecord();
    std::string name = dir / "out.bmp";
    SaveGraphicUnique(SomeBytes(), name);
    std::lock_guard lock(Record().mutex);
    return Record().umask_changes == 0;
  });
  ::umask(before);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Staging, OutputFiles,
                         ::testing::Values(Staging::kUnnamed, Staging::kNamed), StagingName);

std::vector<std::string> TempFilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const std::string& name : testing::ListFiles(dir)) {
    if (name.rfind(".pixtrel-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A run killed while it writes without O_TMPFILE leaves its temporary file; the next run that
// writes into the directory removes it.
TEST(LeftoverTempFiles, AreRemovedByTheNextRunThatWritesThere) {
  TempDir dir;
  const ByteBuffer big = SomeBytes(std::size_t{4} << 20);
  bool left_over = false;
  for (int attempt = 0; attempt < 50 && !left_over; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!RefuseUnnamedFiles(dir.Path())) ::_exit(kSkipExit);
      for (;;) {
        std::string name = dir / "out.bmp";
        SaveGraphicUnique(big, name);
        fs::remove(name);
      }
    }
    // Kill it when it has a temporary file, at a different moment each time.
    for (int wait = 0; wait < 5000 && TempFilesIn(dir.Path()).empty(); ++wait) ::usleep(200);
    ::usleep(static_cast<useconds_t>(100 * attempt));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) {
      GTEST_SKIP() << "cannot refuse O_TMPFILE here";
    }
    left_over = !TempFilesIn(dir.Path()).empty();
  }
  ASSERT_TRUE(left_over) << "no kill left a temporary file behind";

  RunStaged(Staging::kNamed, dir.Path(), [&] {
    std::string name = dir / "next.png";
    SaveGraphicUnique(SomeBytes(), name);
    return true;
  });
  EXPECT_EQ(TempFilesIn(dir.Path()), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(dir / "next.png"));
}

// Only names of the exact form ".pixtrel-<digits>-XXXXXX.part" are removed, and only when no
// process holds the file locked (as a live run does, here another process).
TEST(LeftoverTempFiles, OnlyUnlockedFilesOfTheExactNameAreRemoved) {
  TempDir dir;
  const std::vector<std::string> kept_names = {
      ".pixtrel-12x-abcdef.part", ".pixtrel-12-abcdefg.part", ".pixtrel--abcdef.part",
      "pixtrel-12-abcdef.part",   ".pixtrel-12-abc_ef.part",  ".pixtrel-12-abcdef.part.jpg",
  };
  for (const std::string& name : kept_names) testing::WriteBytes(dir / name, {1});
  testing::WriteBytes(dir / ".pixtrel-12-abcdef.part", {1});
  testing::WriteBytes(dir / ".pixtrel-4194304-Zz09Aa.part", {1});
  const std::string live = ".pixtrel-99-LIVE00.part";
  testing::WriteBytes(dir / live, {1});

  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open((dir / live).c_str(), O_RDONLY);
    char c = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &c, 1);
    (void)::read(done[0], &c, 1);
    ::_exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');

  RunStaged(Staging::kNamed, dir.Path(), [&] {
    std::string name = dir / "next.png";
    SaveGraphicUnique(SomeBytes(), name);
    return true;
  });
  (void)::write(done[1], "x", 1);
  ::waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  std::vector<std::string> expected = kept_names;
  expected.push_back(live);
  expected.push_back("next.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing::ListFiles(dir.Path()), expected);
}

}  // namespace
}  // namespace pixtrel::engine
