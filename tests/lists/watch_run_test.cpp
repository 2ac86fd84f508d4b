// A watch run: photos copied and moved into the folder give their files once, the files it writes
// beside them are never taken in, and a watch stopped half-way through a photo and started again
// with its journal does the rest and what arrived meanwhile, with no "(n)" duplicates.

#include "lists/watch_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/journal.h"
#include "tests/support/photo_tree.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::lists {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::SizedEntry;
using testing::TempDir;

// Generous: only a broken watch waits this long.
constexpr auto kPatience = 60s;

// Counts the outcomes; stops the watch once `stop_after` are in.
class CountingReport : public engine::RunReport {
 public:
  CountingReport(std::atomic<bool>& stop, std::size_t stop_after)
      : stop_(stop), stop_after_(stop_after) {}
  void PairFinished(const engine::PairOutcome& outcome) override {
    std::lock_guard lock(mutex_);
    outcomes.push_back(outcome);
    if (outcomes.size() >= stop_after_) stop_ = true;
    cv_.notify_all();
  }
  std::vector<engine::PairOutcome> outcomes;

 private:
  std::atomic<bool>& stop_;
  const std::size_t stop_after_;
  std::mutex mutex_;
  std::condition_variable cv_;
};

// Runs the watch on a thread until it has `outcomes` outcomes (or patience runs out), then stops
// it. `arrive` is called once the watch is up.
std::vector<engine::PairOutcome> WatchFor(WatchRun run, std::size_t outcomes,
                                          const std::function<void()>& arrive) {
  std::atomic<bool> stop{false};
  CountingReport report(stop, outcomes);
  run.options.stop = &stop;
  run.settle = 50ms;
  std::exception_ptr error;
  std::thread watcher([&] {
    try {
      RunWatch(run, report);
    } catch (...) {
      error = std::current_exception();
      stop = true;
    }
  });
  arrive();
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  stop = true;
  watcher.join();
  if (error) std::rethrow_exception(error);
  return report.outcomes;
}

struct Watched {
  explicit Watched(const fs::path& root) : root(root) {
    fs::create_directories(root / "in");
    fs::create_directories(root / "elsewhere");
    run.folder = (root / "in").string();
    run.journal = (root / "watch.journal").string();
    // One file beside each photo, in the watched folder itself, and one in a folder made later.
    run.entries = {SizedEntry("4", "4").ToOriginal().Format(".bmp"),
                   SizedEntry("2", "2").SavePath((root / "out").string()).Format(".bmp")};
  }
  fs::path root;
  WatchRun run;
};

TEST(WatchRunTest, EachPhotoOnceAndNeverItsOwnFilesAcrossARestart) {
  const TempDir dir;
  Watched watched(dir.Path());
  const fs::path in = watched.root / "in";
  testing::WriteFile(in / "there.bmp", testing::TinyBmp(200, 10, 10));
  testing::WriteFile(watched.root / "elsewhere/moved.bmp", testing::TinyBmp(10, 200, 10));

  // There at the start and moved in: two photos, four pairs.
  std::vector<engine::PairOutcome> first = WatchFor(
      watched.run, 4, [&] { fs::rename(watched.root / "elsewhere/moved.bmp", in / "moved.bmp"); });
  ASSERT_EQ(first.size(), 4u);
  for (const auto& outcome : first) EXPECT_EQ(outcome.status, engine::PairStatus::kWritten);

  // Started again: what is there (the photos and the files written beside them) is done; only
  // the photo copied in meanwhile is taken, under the next row.
  testing::WriteFile(in / "copied.bmp", testing::TinyBmp(10, 10, 200));
  std::vector<engine::PairOutcome> second = WatchFor(watched.run, 2, [] {});
  ASSERT_EQ(second.size(), 2u);
  for (const auto& outcome : second) {
    EXPECT_EQ(fs::path(outcome.photo_path).filename(), "copied.bmp");
    EXPECT_EQ(outcome.photo_index, 2u);
  }

  auto tree = testing::TreeContents(watched.root);
  tree.erase("watch.journal");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "elsewhere", "in", "in/copied-4X4.bmp", "in/copied.bmp", "in/moved-4X4.bmp",
                       "in/moved.bmp", "in/there-4X4.bmp", "in/there.bmp", "out",
                       "out/copied__2X2.bmp", "out/moved__2X2.bmp", "out/there__2X2.bmp"}));

  // The journal takes back exactly what both starts wrote, and the folder they made.
  const engine::UndoResult undo = engine::UndoJournal(watched.run.journal);
  EXPECT_EQ(undo.files.size(), 6u);
  tree = testing::TreeContents(watched.root);
  tree.erase("watch.journal");
  names.clear();
  for (const auto& [name, bytes] : tree) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "in", "in/copied.bmp", "in/moved.bmp",
                                             "in/there.bmp"}));
}

TEST(WatchRunTest, AWatchStoppedWithinAPhotoDoesTheRestOfItOnceStartedAgain) {
  const TempDir dir;
  Watched watched(dir.Path());
  const fs::path in = watched.root / "in";
  testing::WriteFile(in / "a.bmp", testing::TinyBmp(200, 10, 10));
  // Stopped after the photo's first pair.
  std::vector<engine::PairOutcome> first = WatchFor(watched.run, 1, [] {});
  ASSERT_EQ(first.size(), 1u);

  std::vector<engine::PairOutcome> second = WatchFor(watched.run, 1, [] {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].entry_index, 1u);
  EXPECT_EQ(second[0].photo_index, 0u);
  EXPECT_TRUE(fs::exists(in / "a-4X4.bmp"));
  EXPECT_TRUE(fs::exists(watched.root / "out/a__2X2.bmp"));
  EXPECT_FALSE(fs::exists(in / "a-4X4(2).bmp"));
}

TEST(WatchRunTest, AJournalOfAnotherWatchOrNoJournalIsRefused) {
  const TempDir dir;
  Watched watched(dir.Path());
  testing::WriteFile(watched.root / "in/a.bmp", testing::TinyBmp(200, 10, 10));
  WatchFor(watched.run, 2, [] {});

  WatchRun other = watched.run;
  other.entries.pop_back();
  EXPECT_THROW(WatchFor(other, 1, [] {}), engine::JournalError);
  testing::WriteFile(watched.root / "not.journal", "[Photo1]\nPath=x\n");
  other = watched.run;
  other.journal = (watched.root / "not.journal").string();
  EXPECT_THROW(WatchFor(other, 1, [] {}), engine::JournalError);
  EXPECT_EQ(testing::TreeContents(watched.root)["not.journal"], "[Photo1]\nPath=x\n");
}

}  // namespace
}  // namespace pixtrel::lists
