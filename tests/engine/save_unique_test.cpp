// SaveGraphicUnique's choice of name: the own name, else the first free "(n)" from 2 up, whatever
// takes the others, and nothing ever overwritten, also with several writers at once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/output.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The last two kinds are symbolic links. A dangling one takes a name although a check that follows
// links, such as fs::exists, reports nothing there.
enum class Kind { kFile, kDirectory, kDanglingLink, kLinkToFile };

// Kind defaults to a plain file, so the tables below can write {"photo(2).bmp"} and spell out the
// kind only for directories and links.
struct Taken {
  std::string name;
  Kind kind = Kind::kFile;
};

// "<stem><ext>" and "<stem>(2)<ext>" ... "<stem>(<last>)<ext>", as files. Past the first few names
// taken, the search reads the directory: a run this long takes both ways.
std::vector<Taken> NameAndNumbers(const std::string& stem, const std::string& ext, int last,
                                  std::vector<Taken> more = {}) {
  // With `last` below 2 the loop adds nothing and only the plain name is taken before `more`. The
  // entries of `more` keep their order, which matters to Make: "sub" has to exist before
  // "sub/photo(31).bmp" is written into it.
  std::vector<Taken> taken = {{stem + ext}};
  for (int n = 2; n <= last; ++n) taken.push_back({stem + "(" + std::to_string(n) + ")" + ext});
  taken.insert(taken.end(), more.begin(), more.end());
  return taken;
}

struct NameCase {
  const char* label;
  const char* name;  // saved under this name, in the case's own directory
  std::vector<Taken> taken;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// Differs from the bytes that the tests save, so a file that a save wrote over no longer compares
// equal.
const std::vector<std::uint8_t> kKept = {'k', 'e', 'p', 't'};

// Creates one entry directly under its given name; parent folders must already be there. A
// kLinkToFile entry leaves two names in the directory, the link and its "target".
void Make(const fs::path& dir, const Taken& t) {
  const fs::path path = dir / t.name;
  switch (t.kind) {
    case Kind::kFile:
      return testing::WriteBytes(path, kKept);
    case Kind::kDirectory:
      fs::create_directory(path);
      return;
    case Kind::kDanglingLink:
      // "nowhere" is never created here. A save that wrote through the link would bring it into
      // being, which SaveNameTest checks at its end.
      fs::create_symlink(dir / "nowhere", path);
      return;
    case Kind::kLinkToFile:
      testing::WriteBytes(dir / "target", kKept);
      fs::create_symlink(dir / "target", path);
      return;
  }
}

// The entries of `dir` itself, sorted.
std::vector<std::string> Entries(const fs::path& dir) {
  // Lists names without following links, so a dangling link is included, and does not descend into
  // sub-folders. Directory iteration has no defined order, hence the sort before any comparison.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveNameTest, TakesTheOwnNameOrTheFirstFreeNumber) {
  const NameCase& c = GetParam();
  TempDir dir;
  for (const Taken& t : c.taken) Make(dir.Path(), t);
  // Taken after all of Make's work, so helper entries such as "target" count as present before the
  // save.
  std::vector<std::string> before = Entries(dir.Path());
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  std::string name = dir / c.name;
  // `name` goes in as the wanted path and comes back as the path really used; the checks below
  // read the file through the changed value.
  SaveGraphicUnique(bytes, name);
  EXPECT_EQ(name, dir / c.expected);
  EXPECT_EQ(testing::ReadBytes(name), bytes);
  // Exactly one entry more, and everything that was there is as it was.
  before.push_back(c.expected);
  // The new name was appended at the end and has to move to its sorted place: "photo(3).bmp"
  // belongs before an existing "photo(4).bmp".
  std::sort(before.begin(), before.end());
  EXPECT_EQ(Entries(dir.Path()), before);
  for (const Taken& t : c.taken) {
    const fs::path path = dir.Path() / t.name;
    if (t.kind == Kind::kFile) {
      EXPECT_EQ(testing::ReadBytes(path), kKept) << t.name;
    } else if (t.kind == Kind::kDirectory) {
      EXPECT_TRUE(fs::is_directory(path)) << t.name;
    }
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
}

// NameAndNumbers with 30 takes the plain name and 2 to 30, so 31 is the answer unless an extra
// entry really holds it. With 31 to 33 taken by a directory and two links the answer is 34. A
// look-alike such as "photo(031).bmp" would push the result to 32 if it were read as number 31.
// The number goes before the last dot, after any parentheses of the name itself: "a(2).bmp"
// becomes "a(2)(31).bmp". The twenty-digit number does not fit in 64 bits and must not disturb the
// search.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveNameTest,
    ::testing::Values(
        NameCase{"free", "photo.bmp", {}, "photo.bmp"},
        NameCase{"numbers taken but not the name", "photo.bmp", {{"photo(2).bmp"}}, "photo.bmp"},
        NameCase{"taken", "photo.bmp", {{"photo.bmp"}}, "photo(2).bmp"},
        NameCase{"first gap",
                 "photo.bmp",
                 {{"photo.bmp"}, {"photo(2).bmp"}, {"photo(4).bmp"}},
                 "photo(3).bmp"},
        NameCase{"first gap far up", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 30, {{"photo(32).bmp"}}), "photo(31).bmp"},
        NameCase{"taken by anything", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 0,
                                {{"photo(2).bmp", Kind::kDirectory},
                                 {"photo(3).bmp", Kind::kDanglingLink},
                                 {"photo(4).bmp", Kind::kLinkToFile}}),
                 "photo(5).bmp"},
        NameCase{"taken by anything far up", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 30,
                                {{"photo(31).bmp", Kind::kDirectory},
                                 {"photo(32).bmp", Kind::kDanglingLink},
                                 {"photo(33).bmp", Kind::kLinkToFile}}),
                 "photo(34).bmp"},
        NameCase{"look-alikes take nothing", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 30,
                                {{"photo(031).bmp"},
                                 {"photo(+31).bmp"},
                                 {"photo( 31).bmp"},
                                 {"photo(31).BMP"},
                                 {"photo(31).bmp.part"},
                                 {"xphoto(31).bmp"},
                                 {"Photo(31).bmp"},
                                 {"photo(30)(31).bmp"},
                                 {"photo(31.bmp"},
                                 {"photo31).bmp"},
                                 {"photo().bmp"},
                                 {"photo(3 1).bmp"},
                                 {"photo(1E).bmp"},
                                 {"photo(31)", Kind::kDirectory}}),
                 "photo(31).bmp"},
        NameCase{"numbers too long to be reached", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 30,
                                {{"photo(999999999999999999).bmp"},
                                 {"photo(99999999999999999999).bmp"}}),
                 "photo(31).bmp"},
        NameCase{"numbers far apart", "photo.bmp",
                 NameAndNumbers("photo", ".bmp", 30, {{"photo(1000).bmp"}}), "photo(31).bmp"},
        NameCase{"parentheses in the name", "a(2).bmp",
                 NameAndNumbers("a(2)", ".bmp", 30, {{"a(31).bmp"}}), "a(2)(31).bmp"},
        NameCase{"no extension", "photo", NameAndNumbers("photo", "", 30, {{"photo(31).bmp"}}),
                 "photo(31)"},
        NameCase{"dots in the name", "arch.tar.gz",
                 NameAndNumbers("arch.tar", ".gz", 30, {{"arch(31).tar.gz"}}), "arch.tar(31).gz"},
        NameCase{
            "taken in a sub-folder only", "photo.bmp",
            NameAndNumbers("photo", ".bmp", 30, {{"sub", Kind::kDirectory}, {"sub/photo(31).bmp"}}),
            "photo(31).bmp"}));

TEST(SaveGraphicUnique, RelativeNameIsLookedUpInTheWorkingDirectory) {
  TempDir dir;
  for (const Taken& t : NameAndNumbers("photo", ".bmp", 30)) Make(dir.Path(), t);
  // The working directory belongs to the whole process, so it is put back right after the save and
  // before the check; later tests would otherwise run inside this one's directory.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
  std::string name = "photo.bmp";
  SaveGraphicUnique({1}, name);
  fs::current_path(previous);
  // The name comes back relative, as it was given, with no directory put in front.
  EXPECT_EQ(name, "photo(31).bmp");
}

// Every save starts the search afresh: a number freed between saves is taken again.
TEST(SaveGraphicUnique, SavesInARowFillEveryGapInOrder) {
  TempDir dir;
  const auto numbered = [](int n) { return "photo(" + std::to_string(n) + ").bmp"; };
  // Together with 3 and 6 made below, this takes 8 to 34 and 36 to 40. Free are the plain name, 2,
  // 4, 5, 7, 35, and everything from 41 up.
  for (int n = 8; n <= 40; ++n) {
    if (n != 35) Make(dir.Path(), {numbered(n)});
  }
  Make(dir.Path(), {numbered(3)});
  Make(dir.Path(), {numbered(6)});
  std::vector<std::string> names;
  const auto save = [&] {
    std::string name = dir / "photo.bmp";
    // The content is the index of the save, so each file can be told from those of the other saves
    // and from kKept.
    const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(names.size())};
    SaveGraphicUnique(bytes, name);
    EXPECT_EQ(testing::ReadBytes(name), bytes) << name;
    names.push_back(fs::path(name).filename());
  };
  // These four fill the plain name, 2, 4 and 5. After 2 is removed, the next three take 2 again,
  // then 7 and 35; after 20 is removed, the last two take 20 and then 41.
  for (int i = 0; i < 4; ++i) save();
  fs::remove(dir / "photo(2).bmp");
  for (int i = 0; i < 3; ++i) save();
  fs::remove(dir / "photo(20).bmp");
  for (int i = 0; i < 2; ++i) save();
  EXPECT_THAT(names, ::testing::ElementsAre("photo.bmp", "photo(2).bmp", "photo(4).bmp",
                                            "photo(5).bmp", "photo(2).bmp", "photo(7).bmp",
                                            "photo(35).bmp", "photo(20).bmp", "photo(41).bmp"));
  // Samples of the files made beforehand, among them the neighbours of the gaps at 7 and 35.
  for (int n : {3, 6, 8, 34, 36, 40}) EXPECT_EQ(testing::ReadBytes(dir / numbered(n)), kKept) << n;
}

struct WritersCase {
  const char* label;
  int processes;
  int threads;  // in each process
};

void PrintTo(const WritersCase& c, std::ostream* os) { *os << c.label; }

class SeveralWritersTest : public ::testing::TestWithParam<WritersCase> {};

// Writers that save the same name at the same moment each see names taken by the others after
// reading the directory; all the same every save gets a name of its own and no number is left out.
TEST_P(SeveralWritersTest, EverySaveGetsItsOwnNumberAndNoneIsLeftOut) {
  const WritersCase& c = GetParam();
  // Small enough that the save index, like the process and thread numbers, fits the single byte it
  // is stored in.
  constexpr int kSaves = 60;  // by each thread
  TempDir dir;
  const std::string wanted = dir / "photo.bmp";
  // Each file holds who wrote it: process, thread, save.
  const auto run_threads = [&](int process) {
    std::vector<std::thread> threads;
    for (int t = 0; t < c.threads; ++t) {
      // `t` is captured by value because the loop changes it while the thread runs. The references
      // stay valid because run_threads joins every thread before it returns.
      threads.emplace_back([&, t] {
        for (int i = 0; i < kSaves; ++i) {
          // A fresh copy for each save, since SaveGraphicUnique replaces its argument with the
          // name it chose.
          std::string name = wanted;
          SaveGraphicUnique({static_cast<std::uint8_t>(process), static_cast<std::uint8_t>(t),
                             static_cast<std::uint8_t>(i)},
                            name);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  };
  std::vector<pid_t> children;
  for (int p = 0; p < c.processes; ++p) {
    // Threads are started only in the children, so this loop never forks after starting threads of
    // its own. Even the case with one process runs its threads in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child then leaves through _exit, without unwinding into the test runner or running
      // destructors, so the directory stays the parent's to read.
      run_threads(p);
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exception that escapes a writer thread ends the child by std::terminate, which shows here
    // as a status that is not a normal exit with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  const int total = c.processes * c.threads * kSaves;
  std::vector<std::string> expected_names = {"photo.bmp"};
  for (int n = 2; n <= total; ++n) expected_names.push_back("photo(" + std::to_string(n) + ").bmp");
  // Sorted as text to match Entries: "photo(10).bmp" comes before "photo(2).bmp".
  std::sort(expected_names.begin(), expected_names.end());
  ASSERT_EQ(Entries(dir.Path()), expected_names);
  std::set<std::string> contents;
  for (const std::string& name : expected_names) {
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(dir / name);
    // Built from a range rather than a C string, because the bytes may be 0, as in the first save
    // of thread 0 in process 0.
    contents.insert(std::string(bytes.begin(), bytes.end()));
  }
  // Each save wrote a different triple, so the set reaches the total only if none was lost or
  // written twice. Every case has four writers of 60 saves, which makes 240.
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(total));
}

INSTANTIATE_TEST_SUITE_P(Cases, SeveralWritersTest,
                         ::testing::Values(WritersCase{"processes", 4, 1},
                                           WritersCase{"threads", 1, 4},
                                           WritersCase{"processes with threads", 2, 2}));

}  // namespace
}  // namespace pixtrel::engine
