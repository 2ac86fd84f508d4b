// pixtrel-batch with a journal: killed at many moments and resumed, a run gives exactly the files
// of a run never killed; --undo takes back what it wrote and keeps what changed since; journals
// that are not this run's are refused with the files left alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/photo_tree.h"
#include "tests/support/test_support.h"

namespace pixtrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBinary = std::string(PIXTREL_BINARY_DIR) + "/pixtrel-batch";

// Starts the program in `cwd`, its output to /dev/null.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(cwd.c_str()) != 0 || null < 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunTool(const std::vector<std::string>& args, const fs::path& cwd) {
  return Wait(Start(args, cwd));
}

std::size_t Lines(const fs::path& path) {
  const std::string text = testing::ReadText(path);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Five photos; two entries that meet at "(n)" in a folder the run makes, and one into a folder
// where a file of the user's holds the name of the first photo's file.
constexpr int kPhotos = 5;

void MakeJob(const fs::path& root) {
  fs::create_directories(root / "in");
  fs::create_directories(root / "out");
  for (int i = 0; i < kPhotos; ++i) {
    testing::WriteFile(root / "in" / ("p" + std::to_string(i) + ".bmp"),
                       testing::TinyBmp(static_cast<std::uint8_t>(30 * i), 90, 200));
  }
  testing::WriteFile(root / "out/p0__7X5.bmp", "the user's own");
}

const std::vector<std::string> kJob = {"--size=120x90", "--smooth",  "--out=out/made",
                                       "--size=120x90", "--smooth",  "--out=out/made/",
                                       "--size=7x5",    "--out=out", "-j2"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  for (int i = 0; i < kPhotos; ++i) args.push_back("in/p" + std::to_string(i) + ".bmp");
  return args;
}

TEST(JournalCliTest, KilledAtManyMomentsAndResumedGivesTheFilesOfOneRun) {
  const testing::TempDir whole;
  MakeJob(whole.Path());
  const auto before = testing::TreeContents(whole.Path());
  ASSERT_EQ(RunTool(With(kJob, {}), whole.Path()), 0);
  const auto expected = testing::TreeContents(whole.Path());
  ASSERT_EQ(expected.count("out/made/p4__120X90_Smooth(2).bmp"), 1u);
  ASSERT_EQ(expected.count("out/p0__7X5(2).bmp"), 1u);

  // The header, the folder missing and then made, a line per pair, and "finished".
  constexpr std::size_t kLines = 1 + 2 + 3 * kPhotos + 1;
  constexpr int kKills = 50;
  // What went wrong after the kill-th kill, or "".
  const auto kill_and_resume = [&](int kill) -> std::string {
    const testing::TempDir dir;
    MakeJob(dir.Path());
    const fs::path journal = dir.Path() / "run.journal";
    const pid_t pid = Start(With(kJob, {"--journal=run.journal"}), dir.Path());
    // Killed once the journal has this many lines, at whatever the run is doing then.
    const std::size_t lines = static_cast<std::size_t>(kill) * kLines / kKills;
    const auto end = std::chrono::steady_clock::now() + 30s;
    for (siginfo_t info{}; Lines(journal) < lines && std::chrono::steady_clock::now() < end;) {
      if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
      std::this_thread::sleep_for(100us);
    }
    ::kill(pid, SIGKILL);
    Wait(pid);

    const std::vector<std::string> resume = fs::exists(journal)
                                                ? With(kJob, {"--journal=run.journal", "--resume"})
                                                : With(kJob, {"--journal=run.journal"});
    if (RunTool(resume, dir.Path()) != 0) return "the resumed run did not exit 0";
    auto got = testing::TreeContents(dir.Path());
    got.erase("run.journal");
    if (got != expected) return "the files are not those of one run";
    // Undo of the whole run gives the folders back, the user's file and all.
    if (kill % 10 == 0) {
      if (RunTool({"--undo=run.journal"}, dir.Path()) != 0) return "the undo did not exit 0";
      got = testing::TreeContents(dir.Path());
      got.erase("run.journal");
      if (got != before) return "the undo did not give the folders back";
    }
    return "";
  };
  // A few at once: each run spends most of its time waiting for the disk.
  constexpr int kAtOnce = 5;
  for (int first = 0; first < kKills; first += kAtOnce) {
    std::vector<std::future<std::string>> runs;
    for (int kill = first; kill < first + kAtOnce; ++kill) {
      runs.push_back(std::async(std::launch::async, kill_and_resume, kill));
    }
    for (int i = 0; i < kAtOnce; ++i) {
      EXPECT_EQ(runs[i].get(), "") << "killed at the " << first + i << "th moment";
    }
  }
}

TEST(JournalCliTest, UndoKeepsAFileChangedOrReplacedSinceAndWhatHoldsIt) {
  const testing::TempDir dir;
  MakeJob(dir.Path());
  ASSERT_EQ(RunTool(With(kJob, {"--journal=run.journal"}), dir.Path()), 0);
  testing::WriteFile(dir.Path() / "out/made/p1__120X90_Smooth.bmp", "edited since");
  fs::rename(dir.Path() / "out/made/p2__120X90_Smooth.bmp", dir.Path() / "out/moved.bmp");
  testing::WriteFile(dir.Path() / "out/made/p2__120X90_Smooth.bmp", "another file under the name");

  EXPECT_EQ(RunTool({"--undo=run.journal", "--dry-run"}, dir.Path()), 1);
  EXPECT_TRUE(fs::exists(dir.Path() / "out/made/p3__120X90_Smooth.bmp"));
  EXPECT_EQ(RunTool({"--undo=run.journal"}, dir.Path()), 1);
  auto tree = testing::TreeContents(dir.Path());
  std::vector<std::string> left;
  for (const auto& [name, bytes] : tree) {
    if (name.rfind("in", 0) != 0) left.push_back(name);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"out", "out/made", "out/made/p1__120X90_Smooth.bmp",
                                            "out/made/p2__120X90_Smooth.bmp", "out/moved.bmp",
                                            "out/p0__7X5.bmp", "run.journal"}));
  EXPECT_EQ(tree["out/made/p1__120X90_Smooth.bmp"], "edited since");
}

// Each journal a resume must refuse, and what it is: nothing is written, nothing removed.
struct RefusedCase {
  const char* name;
  std::string (*make)(const std::string& journal);
  std::vector<std::string> more = {};  // arguments that differ from the run's
};

TEST(JournalCliTest, AJournalThatIsNotThisRunsIsRefusedAndNothingIsTouched) {
  const std::vector<RefusedCase> cases = {
      {"edited",
       [](const std::string& j) {
         std::string text = j;
         text.replace(text.find("p3"), 2, "p9");
         return text;
       }},
      {"not_a_journal", [](const std::string&) { return std::string("[Photo1]\nPath=x\n"); }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"cut_in_its_first_line", [](const std::string& j) { return j.substr(0, 20); }},
      {"of_other_lists", [](const std::string& j) { return j; }, {"--size=9x9"}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    MakeJob(dir.Path());
    ASSERT_EQ(RunTool(With(kJob, {"--journal=run.journal"}), dir.Path()), 0);
    fs::remove(dir.Path() / "out/made/p4__120X90_Smooth.bmp");
    testing::WriteFile(dir.Path() / "run.journal",
                       c.make(testing::ReadText(dir.Path() / "run.journal")));
    const auto before = testing::TreeContents(dir.Path());
    std::vector<std::string> args = kJob;
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(RunTool(With(args, {"--journal=run.journal", "--resume"}), dir.Path()), 2);
    EXPECT_EQ(testing::TreeContents(dir.Path()), before);
  }
}

TEST(JournalCliTest, ANewJournalNeverReplacesAFile) {
  const testing::TempDir dir;
  MakeJob(dir.Path());
  testing::WriteFile(dir.Path() / "run.journal", "notes");
  const auto before = testing::TreeContents(dir.Path());
  EXPECT_EQ(RunTool(With(kJob, {"--journal=run.journal"}), dir.Path()), 2);
  EXPECT_EQ(testing::TreeContents(dir.Path()), before);
}

// Waits until `path` is there, or patience runs out.
bool Appears(const fs::path& path) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!fs::exists(path) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  return fs::exists(path);
}

TEST(JournalCliTest, AWatchRunsWhatArrivesAndStopsCleanlyOnSigterm) {
  const testing::TempDir dir;
  fs::create_directories(dir.Path() / "in");
  const std::vector<std::string> watch = {"--watch=in", "--size=7x5", "--out=out",
                                          "--journal=watch.journal"};
  pid_t pid = Start(watch, dir.Path());
  ASSERT_TRUE(Appears(dir.Path() / "watch.journal"));
  testing::WriteFile(dir.Path() / "a.bmp", testing::TinyBmp(1, 2, 3));
  fs::rename(dir.Path() / "a.bmp", dir.Path() / "in/a.bmp");
  ASSERT_TRUE(Appears(dir.Path() / "out/a__7X5.bmp"));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 0);

  // Started again, it takes only what arrived meanwhile.
  testing::WriteFile(dir.Path() / "in/b.bmp", testing::TinyBmp(4, 5, 6));
  pid = Start(watch, dir.Path());
  ASSERT_TRUE(Appears(dir.Path() / "out/b__7X5.bmp"));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), 0);
  std::vector<std::string> out;
  for (const auto& item : fs::directory_iterator(dir.Path() / "out")) {
    out.push_back(item.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, (std::vector<std::string>{"a__7X5.bmp", "b__7X5.bmp"}));

  // A folder that is not there is named at once, and leaves no journal.
  EXPECT_EQ(RunTool({"--watch=nowhere", "--size=7x5", "--journal=other.journal"}, dir.Path()), 2);
  EXPECT_FALSE(fs::exists(dir.Path() / "other.journal"));
}

}  // namespace
}  // namespace pixtrel
