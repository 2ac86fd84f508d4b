// A journaled run cut off after any number of pairs, with or without the last file recorded (a
// kill between naming a file and writing its line), then resumed: the files are those of a run
// that was never cut off, "(n)" and all. Undo of the resumed run gives the folders back.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/journal.h"
#include "engine/run_batch.h"
#include "tests/support/photo_tree.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;
using testing::SizedEntry;
using testing::TempDir;

// Photos of one name in two folders and a third, into one save path where a file of the name
// the first pair would take is there already; two entries alike but for their save path's
// spelling, so that they meet at "(n)"; one more next to each photo; and the folders of the photo
// list below a save path that is not there yet.
struct Job {
  explicit Job(const fs::path& root) : root(root) {
    fs::create_directories(root / "in/a");
    fs::create_directories(root / "in/b");
    fs::create_directories(root / "out");
    testing::WriteFile(root / "in/a/IMG.bmp", testing::TinyBmp(200, 10, 10));
    testing::WriteFile(root / "in/b/IMG.bmp", testing::TinyBmp(10, 200, 10));
    testing::WriteFile(root / "in/c.bmp", testing::TinyBmp(10, 10, 200));
    testing::WriteFile(root / "out/IMG__8X6.bmp", "a file of the user's");
    const std::string in = (root / "in").string();
    photos = {{"IMG.bmp", in + "/a/IMG.bmp"},
              {"IMG.bmp", in + "/b/IMG.bmp"},
              {"c.bmp", in + "/c.bmp", "sub/deeper"}};
    const std::string out = (root / "out").string();
    entries = {SizedEntry("8", "6").SavePath(out).Format(".bmp"),
               SizedEntry("8", "6").SavePath(out + "/").Format(".bmp"),
               SizedEntry("4", "4").ToOriginal().Format(".bmp"),
               SizedEntry("2", "2").SavePath((root / "made/here").string()).Format(".bmp")};
  }
  std::size_t Pairs() const { return photos.size() * entries.size(); }

  fs::path root;
  std::vector<PhotoEntry> photos;
  std::vector<ResizeEntry> entries;
};

// Stops the run once `pairs` pairs are done.
RunOptions StopAfter(std::size_t pairs, std::atomic<bool>& stop, unsigned jobs) {
  RunOptions options;
  options.jobs = jobs;
  options.stop = &stop;
  options.on_progress = [pairs, &stop](const RunProgress& progress) {
    if (progress.done >= pairs) stop = true;
  };
  if (pairs == 0) stop = true;
  return options;
}

// The journal as a kill would leave it with `pairs` pair lines: no "stopped" line, the lines after
// that pair's gone and, when the last pair written was not recorded, nor the directories it made.
void AsIfKilled(const std::string& journal, std::size_t pairs, bool last_recorded) {
  std::istringstream in(testing::ReadText(journal));
  std::vector<std::string> kept;
  std::size_t seen = 0;
  for (std::string line; std::getline(in, line);) {
    const bool pair = line.find("\"entry_index\":") != std::string::npos &&
                      line.find("\"entry_index\":null") == std::string::npos;
    if (line.find("\"status\":\"stopped\"") != std::string::npos) continue;
    if (pair && seen++ == pairs) break;
    kept.push_back(line);
  }
  while (!last_recorded && kept.back().find("directory_made") != std::string::npos) {
    kept.pop_back();
  }
  std::ofstream out(journal, std::ios::binary | std::ios::trunc);
  for (const std::string& line : kept) out << line << "\n";
}

class ResumeRunTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(ResumeRunTest, CutOffAnywhereAndResumedGivesTheFilesOfOneRun) {
  const TempDir whole_dir;
  const Job whole(whole_dir.Path());
  const auto before = testing::TreeContents(whole.root);
  RecordingLog whole_log;
  RunOptions options;
  options.jobs = GetParam();
  ASSERT_EQ(RunBatch(whole.photos, whole.entries, whole_log, options).files_written, whole.Pairs());
  const auto expected = testing::TreeContents(whole.root);
  ASSERT_EQ(expected.count("out/IMG__8X6(4).bmp"), 1u);
  ASSERT_EQ(expected.count("made/here/sub/deeper/c__2X2.bmp"), 1u);

  for (std::size_t cut = 0; cut <= whole.Pairs(); ++cut) {
    for (const bool recorded : {true, false}) {
      if (!recorded && cut == 0) continue;
      SCOPED_TRACE("cut after " + std::to_string(cut) + " pairs" +
                   (recorded ? "" : ", the last not recorded"));
      const TempDir dir;
      const Job job(dir.Path());
      const std::string journal = dir / "run.journal";
      std::atomic<bool> stop{false};
      RecordingLog first_log;
      const RunResult first = RunJournaled(journal, false, job.photos, job.entries, first_log,
                                           StopAfter(cut, stop, GetParam()));
      ASSERT_EQ(first.pairs_done, cut);
      AsIfKilled(journal, recorded ? cut : cut - 1, recorded);

      RecordingLog resumed_log;
      RunOptions again;
      again.jobs = GetParam();
      const RunResult resumed =
          RunJournaled(journal, true, job.photos, job.entries, resumed_log, again);
      EXPECT_FALSE(resumed.stopped);
      EXPECT_EQ(resumed.pairs_skipped, recorded ? cut : cut - 1);
      EXPECT_EQ(resumed.files_written + resumed.pairs_skipped, job.Pairs());
      EXPECT_EQ(resumed_log.outcomes.size(), job.Pairs() - resumed.pairs_skipped);

      std::map<std::string, std::string> got = testing::TreeContents(job.root);
      got.erase("run.journal");
      EXPECT_EQ(got, expected);
      const JournalContents contents = ReadJournal(journal);
      EXPECT_TRUE(contents.finished);
      std::vector<std::string> made = contents.directories;
      std::sort(made.begin(), made.end());
      EXPECT_EQ(
          made,
          (std::vector<std::string>{
              (job.root / "made").string(), (job.root / "made/here").string(),
              (job.root / "made/here/sub").string(), (job.root / "made/here/sub/deeper").string(),
              (job.root / "out/sub").string(), (job.root / "out/sub/deeper").string()}));

      const UndoResult undo = UndoJournal(journal);
      std::map<std::string, std::string> after = testing::TreeContents(job.root);
      after.erase("run.journal");
      EXPECT_EQ(after, before);
      EXPECT_EQ(undo.files.size(), job.Pairs());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, ResumeRunTest, ::testing::Values(1u, 3u));

// A photo whose every pair is done is not looked at again: gone since, it is not reported missing.
TEST(ResumeRunTest, APhotoWhosePairsAreAllDoneIsNotLookedAt) {
  const TempDir dir;
  const Job job(dir.Path());
  const std::string journal = dir / "run.journal";
  std::atomic<bool> stop{false};
  RecordingLog log;
  RunJournaled(journal, false, job.photos, job.entries, log,
               StopAfter(job.entries.size(), stop, 1));
  fs::remove(job.photos[0].path);
  for (const unsigned jobs : {1u, 3u}) {
    RecordingLog resumed_log;
    RunOptions options;
    options.jobs = jobs;
    const ResumePlan plan(ReadJournal(journal), JournalKind::kRun,
                          ListsFingerprint(job.photos, job.entries), false, job.entries.size());
    ResumeWith(plan, options);
    options.dry_run = true;
    const RunResult result = RunBatch(job.photos, job.entries, resumed_log, options);
    EXPECT_TRUE(resumed_log.missing.empty());
    EXPECT_EQ(result.pairs_skipped, job.entries.size());
    EXPECT_EQ(result.pairs_done, job.Pairs());
    ASSERT_FALSE(resumed_log.outcomes.empty());
    EXPECT_EQ(resumed_log.outcomes.front().photo_index, 1u);
  }
}

}  // namespace
}  // namespace pixtrel::engine
