// The watched folder: photos copied, moved and written slowly into it are each given once,
// complete; across a restart only what is new; sub-folders as they appear; a flood past the
// system's queue; the folder itself going away or becoming unreadable.

#include "lists/watch_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/photo_tree.h"
#include "tests/support/test_support.h"

namespace pixtrel::lists {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// Generous: only a broken watch waits this long.
constexpr auto kPatience = 60s;

// Replaces what the path held, in place. The stream is a temporary, so it is closed when the
// statement ends: on return the bytes are written out and no writer has the file open.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Waits on the watch until `enough` holds for what it gave so far, or patience runs out.
template <typename Enough>
std::vector<ArrivedPhoto> GiveUntil(FolderWatch& watch, std::vector<ArrivedPhoto>& given,
                                    Enough enough) {
  // The condition is tested before each wait, so one that holds at the start takes nothing from
  // the watch. Each wait is short, 200 ms, so that the condition and the deadline are looked at
  // again even when no photo comes. A batch is added whole, which can carry the result past what
  // was asked for.
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!enough(given) && std::chrono::steady_clock::now() < end) {
    for (ArrivedPhoto& photo : watch.Wait(200ms)) given.push_back(std::move(photo));
  }
  return given;
}

// Gives at least `count` photos, or fewer when patience runs out, so callers compare names or
// sizes afterwards. Photos beyond the count that came in the same batch are kept, so a duplicate
// among them shows.
std::vector<ArrivedPhoto> GiveCount(FolderWatch& watch, std::size_t count) {
  std::vector<ArrivedPhoto> given;
  return GiveUntil(watch, given, [count](const auto& g) { return g.size() >= count; });
}

// Waits a while longer for anything more, which there must not be: several settle times.
std::vector<ArrivedPhoto> GiveMore(FolderWatch& watch, std::chrono::milliseconds settle) {
  // Four waits of `settle` each: with 100 ms, a quiet watch is listened to for up to about 400 ms,
  // long enough for a held-back photo to settle and be given wrongly.
  std::vector<ArrivedPhoto> given;
  for (int i = 0; i < 4; ++i) {
    for (ArrivedPhoto& photo : watch.Wait(settle)) given.push_back(std::move(photo));
  }
  return given;
}

// Paths relative to the root, in the order the watch gave them. Tests where that order is not
// fixed sort the names before comparing.
std::vector<std::string> Names(const std::vector<ArrivedPhoto>& photos, const fs::path& root) {
  std::vector<std::string> names;
  for (const ArrivedPhoto& photo : photos) {
    names.push_back(fs::relative(photo.path, root).string());
  }
  return names;
}

// Whether a read lease tells here that a file is open for writing.
bool LeasesWork(const fs::path& dir) {
  const std::string path = (dir / ".lease-probe").string();
  const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // A read lease can be taken only through a descriptor opened read-only, hence the second open.
  // The writer is closed before the lease is asked for: an open writer would make the system
  // refuse it, and the refusal would say nothing about the file system.
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ::close(writer);
  const bool works = ::fcntl(reader, F_SETLEASE, F_RDLCK) == 0;
  if (works) ::fcntl(reader, F_SETLEASE, F_UNLCK);
  ::close(reader);
  fs::remove(path);
  return works;
}

TEST(WatchFolderTest, CopiedMovedAndSlowlyWrittenPhotosAreGivenOnceWhenComplete) {
  const TempDir dir;
  const fs::path in = dir.Path() / "in";
  fs::create_directory(in);
  const std::string photo = testing::TinyBmp(10, 20, 30);
  WatchOptions options;
  options.settle = 100ms;
  FolderWatch watch(in.string(), options);

  Write(in / "copied.bmp", photo);
  // Written outside the watched folder and then renamed into it, so the watch sees only a move of
  // a finished file, never a write to it.
  Write(dir.Path() / "moved.bmp", photo);
  fs::rename(dir.Path() / "moved.bmp", in / "moved.bmp");
  Write(in / "notes.txt", "not a photo");
  Write(in / ".hidden.bmp", photo);
  // Written in two halves, with the file kept open between them.
  const std::string slow = (in / "slow.bmp").string();
  const int writer = ::open(slow.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(writer, 0);
  // Only the first 20 bytes, and the descriptor stays open, so nothing has yet closed the file.
  ASSERT_EQ(::write(writer, photo.data(), 20), 20);

  // Two of the five files are due here: the text file, the hidden one and the half-written one
  // must be held back. The names are compared unsorted, so the order of arrival counts too.
  std::vector<ArrivedPhoto> given = GiveCount(watch, 2);
  EXPECT_EQ(Names(given, in), (std::vector<std::string>{"copied.bmp", "moved.bmp"}));
  EXPECT_TRUE(GiveMore(watch, options.settle).empty());

  ASSERT_EQ(::write(writer, photo.data() + 20, photo.size() - 20),
            static_cast<ssize_t>(photo.size() - 20));
  ::close(writer);
  given = GiveCount(watch, 1);
  ASSERT_EQ(Names(given, in), std::vector<std::string>{"slow.bmp"});
  // The full size, not 20, shows that the stamp was taken after the second half was in.
  EXPECT_EQ(given[0].stamp.size, photo.size());
  // A photo directly in the watched folder has an empty sub-folder name.
  EXPECT_EQ(given[0].folder, "");
  EXPECT_TRUE(GiveMore(watch, options.settle).empty());

  // Written over: a new photo under the old name.
  Write(in / "copied.bmp", photo + "more");
  given = GiveCount(watch, 1);
  EXPECT_EQ(Names(given, in), std::vector<std::string>{"copied.bmp"});
  // The four bytes of "more" tell the new content's stamp from that of the copy given first.
  EXPECT_EQ(given[0].stamp.size, photo.size() + 4);
}

// A writer that keeps the file open and pauses longer than the settle time: only a lease can tell
// that the file is not complete yet.
TEST(WatchFolderTest, APhotoOpenForWritingWaitsForItsWriter) {
  const TempDir dir;
  if (!LeasesWork(dir.Path())) GTEST_SKIP() << "this file system grants no leases";
  WatchOptions options;
  options.settle = 50ms;
  FolderWatch watch(dir.Path().string(), options);
  const std::string path = (dir.Path() / "scan.bmp").string();
  const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(writer, 0);
  const std::string photo = testing::TinyBmp(1, 2, 3);
  ASSERT_EQ(::write(writer, photo.data(), 10), 10);
  // Moved away and back while open: a move gives an event, as a close does.
  fs::rename(path, dir.Path() / "elsewhere.bmp");
  // The file is back under its own name with its writer still open and only 10 bytes in it. Going
  // by events and settle time alone, the watch would give it now.
  fs::rename(dir.Path() / "elsewhere.bmp", path);
  // Each of the four waits is 4 * 50 = 200 ms, so the writer is idle for up to 800 ms, many times
  // the settle time.
  EXPECT_TRUE(GiveMore(watch, 4 * options.settle).empty());
  ASSERT_EQ(::write(writer, photo.data() + 10, photo.size() - 10),
            static_cast<ssize_t>(photo.size() - 10));
  ::close(writer);
  const std::vector<ArrivedPhoto> given = GiveCount(watch, 1);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].stamp.size, photo.size());
}

// What a journal remembers of photos given, handed to the next watch.
TEST(WatchFolderTest, ARestartGivesWhatArrivedMeanwhileAndNothingGivenBefore) {
  const TempDir dir;
  const std::string photo = testing::TinyBmp(5, 5, 5);
  Write(dir.Path() / "before.bmp", photo);
  WatchOptions options;
  options.settle = 50ms;
  // Stands for the journal: the stamp each photo had when it was given, by path.
  std::map<std::string, engine::PhotoStamp> taken;
  // Captures `taken` by reference, so the second watch, made from the same options, sees what was
  // recorded after the first. A known path counts as done only with an equal stamp: the same name
  // with other content is a new photo.
  options.done = [&taken](const ArrivedPhoto& p) {
    const auto it = taken.find(p.path);
    return it != taken.end() && it->second == p.stamp;
  };
  {
    // The inner scope ends this watch before the files below change. Two photos are due from it:
    // the one there before it started and the one written while it runs.
    FolderWatch watch(dir.Path().string(), options);
    Write(dir.Path() / "first.bmp", photo);
    for (const ArrivedPhoto& p : GiveCount(watch, 2)) taken[p.path] = p.stamp;
  }
  EXPECT_EQ(taken.size(), 2u);
  Write(dir.Path() / "meanwhile.bmp", photo);
  // One byte longer, so its stamp differs from the recorded one and `done` no longer holds for it.
  Write(dir.Path() / "first.bmp", photo + "x");  // replaced while no watch ran
  FolderWatch watch(dir.Path().string(), options);
  std::vector<ArrivedPhoto> given = GiveCount(watch, 2);
  std::vector<std::string> names = Names(given, dir.Path());
  // Both files were there before this watch began, so no order between them is counted on.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first.bmp", "meanwhile.bmp"}));
  EXPECT_TRUE(GiveMore(watch, options.settle).empty());
}

TEST(WatchFolderTest, SubFoldersAreWatchedAsTheyAppearWithRecursive) {
  const std::string photo = testing::TinyBmp(7, 8, 9);
  for (const bool recursive : {false, true}) {
    SCOPED_TRACE(recursive ? "recursive" : "flat");
    const TempDir dir;
    const fs::path in = dir.Path() / "in";
    // Folders and photos that exist before the watch starts: only the recursive watch may give the
    // deep one, and neither may look into the hidden folder.
    fs::create_directories(in / "old/deep");
    fs::create_directories(in / ".hidden");
    Write(in / "old/deep/a.bmp", photo);
    Write(in / ".hidden/h.bmp", photo);
    WatchOptions options;
    options.recursive = recursive;
    options.settle = 50ms;
    FolderWatch watch(in.string(), options);
    std::vector<ArrivedPhoto> given;
    if (recursive) {
      given = GiveCount(watch, 1);
      ASSERT_EQ(Names(given, in), std::vector<std::string>{"old/deep/a.bmp"});
      EXPECT_EQ(given[0].folder, "old/deep");
    }
    // A folder made and filled at once, and a tree moved in whole.
    fs::create_directories(in / "new/inner");
    // The photo can be in place before the watch has taken up the new folder, so it may have to be
    // found by reading that folder rather than through a change reported for it.
    Write(in / "new/inner/b.bmp", photo);
    fs::create_directories(dir.Path() / "tree/t");
    Write(dir.Path() / "tree/t/c.bmp", photo);
    // The watched folder sees one move, of the top folder. The photo two levels down must be found
    // by walking the tree that came in.
    fs::rename(dir.Path() / "tree", in / "tree");
    Write(in / "top.bmp", photo);
    // Without recursion only `top.bmp` is due; had a photo of a sub-folder been given as well, the
    // comparison of names would fail.
    given = GiveCount(watch, recursive ? 3 : 1);
    std::vector<std::string> names = Names(given, in);
    std::sort(names.begin(), names.end());
    if (recursive) {
      EXPECT_EQ(names, (std::vector<std::string>{"new/inner/b.bmp", "top.bmp", "tree/t/c.bmp"}));
    } else {
      EXPECT_EQ(names, std::vector<std::string>{"top.bmp"});
    }
    // A photo found both by reading its folder and through its own event would turn up here a
    // second time.
    EXPECT_TRUE(GiveMore(watch, options.settle).empty());
  }
}

// Far more files than the system queues changes for: the folder is read again, and each photo
// is still given exactly once.
TEST(WatchFolderTest, TenThousandPhotosArrivingAtOnceAreEachGivenOnce) {
  const TempDir dir;
  WatchOptions options;
  options.settle = 50ms;
  FolderWatch watch(dir.Path().string(), options);
  constexpr int kPhotos = 10000;
  const std::string photo = testing::TinyBmp(1, 1, 1);
  for (int i = 0; i < kPhotos; ++i) {
    // Built piece by piece: GCC 12 takes "p" + std::to_string(i) for an overlapping copy.
    std::string name = std::to_string(i);
    name += ".bmp";
    Write(dir.Path() / ("p" + name), photo);
  }
  std::vector<ArrivedPhoto> given = GiveCount(watch, kPhotos);
  // The count above stops at 10000 photos given, repeated or not, so anything still to come is
  // added before counting.
  for (ArrivedPhoto& more : GiveMore(watch, options.settle)) given.push_back(std::move(more));
  std::map<std::string, int> times;
  for (const ArrivedPhoto& p : given) ++times[p.path];
  // The two checks work together. One photo given twice with none missing makes 10001 given and
  // 10000 paths; one given twice while another is lost makes 10000 given but only 9999 paths.
  EXPECT_EQ(given.size(), static_cast<std::size_t>(kPhotos));
  EXPECT_EQ(times.size(), static_cast<std::size_t>(kPhotos));
}

TEST(WatchFolderTest, OwnFilesAreNeverGiven) {
  const TempDir dir;
  WatchOptions options;
  options.settle = 50ms;
  FolderWatch watch(dir.Path().string(), options);
  const std::string output = (dir.Path() / "photo-64X48.bmp").string();
  // Named before the file exists, so that the watch already knows the path when the first change
  // to it is reported.
  watch.Ignore(output);
  Write(output, testing::TinyBmp(1, 1, 1));
  Write(dir.Path() / "photo.bmp", testing::TinyBmp(1, 1, 1));
  const std::vector<ArrivedPhoto> given = GiveCount(watch, 1);
  EXPECT_EQ(Names(given, dir.Path()), std::vector<std::string>{"photo.bmp"});
  EXPECT_TRUE(GiveMore(watch, options.settle).empty());
}

// One way for the watched folder to go: `away` does it to the root, `message_part` must be in the
// error, and `name` becomes the end of the test's name. The lambdas capture nothing, which lets
// them convert to a plain function pointer.
struct GoneCase {
  const char* name;
  void (*away)(const fs::path& root);
  const char* message_part;
};

class WatchedFolderGoneTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(WatchedFolderGoneTest, EndsTheWatchNamingWhatHappened) {
  const TempDir dir;
  const fs::path in = dir.Path() / "in";
  fs::create_directories(in / "sub");
  WatchOptions options;
  options.recursive = true;
  options.settle = 50ms;
  FolderWatch watch(in.string(), options);
  Write(in / "sub/a.bmp", testing::TinyBmp(1, 1, 1));
  // Shows that the watch was up and reading the sub-folder before anything is taken away.
  ASSERT_EQ(GiveCount(watch, 1).size(), 1u);
  fs::remove_all(in / "sub");  // a sub-folder going is nothing to stop for
  // An error thrown here would fail the test, since this wait is outside the `try` below.
  EXPECT_TRUE(watch.Wait(50ms).empty());
  GetParam().away(in);
  try {
    std::vector<ArrivedPhoto> given;
    // The condition never holds, so the loop ends either by the error thrown from a wait or after
    // the full patience, which is the failure on the next line.
    GiveUntil(watch, given, [](const auto&) { return false; });
    ADD_FAILURE() << "the watch went on";
  } catch (const WatchError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
    // The message names the path the watch was started with, also where the folder now has another
    // name.
    EXPECT_NE(std::string(e.what()).find(in.string()), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Away, WatchedFolderGoneTest,
    ::testing::Values(
        GoneCase{"removed", [](const fs::path& root) { fs::remove_all(root); }, "was removed"},
        GoneCase{"renamed",
                 [](const fs::path& root) { fs::rename(root, root.string() + "-renamed"); },
                 "was moved or renamed"},
        GoneCase{"replaced",
                 [](const fs::path& root) {
                   // Afterwards a folder exists at the watched path again, but a different one.
                   // The watch must still end, so a check that the path exists would not be
                   // enough.
                   fs::rename(root, root.string() + "-old");
                   fs::create_directory(root);
                 },
                 "was moved or renamed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WatchFolderTest, AFolderThatCannotBeWatchedIsRefusedAtOnce) {
  const TempDir dir;
  Write(dir.Path() / "file.bmp", "x");
  // A path that does not exist and one that is a file, not a folder. The error must come from the
  // constructor, since no wait is ever made.
  for (const std::string& root : {dir / "missing", dir / "file.bmp"}) {
    try {
      FolderWatch watch(root, {});
      ADD_FAILURE() << root;
    } catch (const WatchError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot watch '" + root + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(WatchFolderTest, AnUnreadableFolderIsNamedAndTakenUpAgainWhenReadable) {
  const TempDir dir;
  const fs::path in = dir.Path() / "in";
  fs::create_directories(in / "sub");
  const testing::PermissionBitsApply bits;
  // For a superuser, for one, permission bits do not stop reading, and the problem expected below
  // would never be reported.
  if (!bits.Holds()) GTEST_SKIP() << "permission bits do not hold here";
  std::vector<WatchProblem> problems;
  WatchOptions options;
  options.recursive = true;
  options.settle = 50ms;
  options.on_problem = [&problems](const WatchProblem& p) { problems.push_back(p); };
  FolderWatch watch(in.string(), options);
  fs::permissions(in / "sub", fs::perms::none);
  Write(dir.Path() / "waiting.bmp", testing::TinyBmp(1, 1, 1));
  std::vector<ArrivedPhoto> given;
  // Waits for the report, not for photos: losing access to the sub-folder gives none. Exactly one
  // report is then expected, not one for each wait.
  GiveUntil(watch, given, [&](const auto&) { return !problems.empty(); });
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, (in / "sub").string());
  EXPECT_NE(problems[0].message.find("cannot be read any more"), std::string::npos);
  // Made readable with a photo put in meanwhile (by someone who could).
  fs::permissions(in / "sub", fs::perms::owner_all);
  // Moved in only after the permissions are back, as the test itself could not enter the folder
  // before. The photo is complete already, and the watch must give it and also report the
  // recovery, as the second problem.
  fs::rename(dir.Path() / "waiting.bmp", in / "sub/waiting.bmp");
  given = GiveCount(watch, 1);
  EXPECT_EQ(Names(given, in), std::vector<std::string>{"sub/waiting.bmp"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[1].message.find("can be read again"), std::string::npos);
}

TEST(WatchFolderTest, InterruptEndsAWaitAtOnce) {
  const TempDir dir;
  FolderWatch watch(dir.Path().string(), {});
  std::thread other([&watch] {
    std::this_thread::sleep_for(10ms);
    watch.Interrupt();
  });
  // The wait is allowed the full 60 s, while the other thread interrupts after about 10 ms. An
  // interrupted wait returns with no photos and throws nothing.
  EXPECT_TRUE(watch.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience)).empty());
  // The thread uses `watch` by reference, so it has to finish before the watch is destroyed; a
  // `std::thread` destroyed unjoined would also end the program.
  other.join();
}

}  // namespace
}  // namespace pixtrel::lists
