/*
 * Runs ScanFolder over real folder trees built in a TempDir and checks the order, the paths and
 * the reported problems; NaturalLess and HasPhotoExtension are tested on plain strings. ScanAll
 * joins what the callbacks deliver into one Scan, which is then compared with the expected rows.
 * The two tests that must act while a scan runs, by removing files or by stopping it, fill in
 * ScanOptions themselves and act from inside a callback.
 */
#include "lists/folder_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/photo_tree.h"
#include "tests/support/test_support.h"

namespace pixtrel::lists {
namespace {

namespace fs = std::filesystem;
using engine::PhotoEntry;
using ::testing::HasSubstr;

struct Scan {
  std::vector<PhotoEntry> rows;
  std::vector<ScanProblem> problems;
  std::vector<ScanProgress> progress;
  bool finished = false;
};

// The callbacks hold references to the local scan, so they are valid only until ScanFolder
// returns. Photos may arrive in several batches; they are appended in order of arrival, so rows
// also shows the order between folders. An empty batch counts as a failure.
Scan ScanAll(const std::string& root, bool keep_tree = false) {
  Scan scan;
  ScanOptions options;
  options.keep_tree = keep_tree;
  options.on_photos = [&](std::vector<PhotoEntry>&& rows) {
    EXPECT_FALSE(rows.empty());
    scan.rows.insert(scan.rows.end(), rows.begin(), rows.end());
  };
  options.on_problem = [&](const ScanProblem& problem) { scan.problems.push_back(problem); };
  options.on_progress = [&](const ScanProgress& progress) { scan.progress.push_back(progress); };
  scan.finished = ScanFolder(root, options);
  return scan;
}

// Runs of digits compare by value: 9 comes before 10, and the long numbers after x are too large
// for 64 bits. With equal values the one with more leading zeros comes first, as in 0100 before
// 100 and a007x before a7x. Letter case decides only between names that are otherwise equal: A1
// comes just before a1, yet A10 stands after a8x.
TEST(NaturalLess, SortsAsAFileManagerShows) {
  const std::vector<std::string> sorted = {
      " space.jpg",
      "-dash.jpg",
      "0.jpg",
      "1.jpg",
      "2.jpg",
      "9.jpg",
      "10.jpg",
      "0100.jpg",
      "100.jpg",
      "_under.jpg",
      "a.jpg",
      "A1.jpg",
      "a1.jpg",
      "a1b.jpg",
      "a2.jpg",
      "a007x.jpg",
      "a7x.jpg",
      "a8x.jpg",
      "A10.jpg",
      "b.jpg",
      "B.JPG.jpg",
      "img.jpg",
      "img1.jpg",
      "img2.jpg",
      "img10.jpg",
      "img10a.jpg",
      "img10b.jpg",
      "img20.jpg",
      "img100.jpg",
      "x99999999999999999999999.jpg",
      "x100000000000000000000000.jpg",
      "Zebra.jpg",
      "zz.jpg",
      "\xC3\x84pfel.jpg",
  };
  // Reversing and then rotating by 7 gives a fixed start order, beginning with img10b.jpg, that is
  // neither sorted nor simply reversed.
  std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
  std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  EXPECT_EQ(shuffled, sorted);
  // A strict order: never both ways, never a name before itself.
  for (const std::string& a : sorted) {
    EXPECT_FALSE(NaturalLess(a, a)) << a;
    for (const std::string& b : sorted) {
      if (a != b) {
        // Two different names must not tie. std::sort is not stable, so a tie would leave their
        // order open and the comparison above could fail by chance.
        EXPECT_NE(NaturalLess(a, b), NaturalLess(b, a)) << a << " " << b;
      }
    }
  }
}

TEST(HasPhotoExtension, TheLoadersExtensionsInAnyCase) {
  for (const char* name : {"a.bmp", "a.JPG", "a.jpeg", "b.c.Png", "x.gif", "i.ico", "t.TIF",
                           "t.tiff", "m.wmf", "m.EMF"}) {
    EXPECT_TRUE(HasPhotoExtension(name)) << name;
  }
  // Only the last suffix counts, so a.jpg.txt is no photo, and a bare "jpg" without a dot has no
  // extension at all.
  for (const char* name : {"a.txt", "jpg", "a.jpg.txt", "a.", "a.jpgx", "a.pn", ""}) {
    EXPECT_FALSE(HasPhotoExtension(name)) << name;
  }
}

// The shared tree: order, hidden names, links, a loop, names that are not UTF-8, an unreadable
// folder; with and without the folder tree.
TEST(ScanFolder, FindsEveryPhotoInOrderAndReportsWhatItLeftOut) {
  testing::TempDir dir;
  const std::string root = dir / "tree";
  testing::MakePhotoTree(root);
  const testing::PermissionBitsApply permission_bits;
  if (!permission_bits.Holds()) GTEST_SKIP() << "a folder of mode 000 stays readable here";

  for (const bool keep_tree : {false, true}) {
    const Scan scan = ScanAll(root, keep_tree);
    EXPECT_TRUE(scan.finished);
    std::vector<PhotoEntry> expected;
    for (const testing::TreePhoto& photo : testing::TreePhotos()) {
      // Both runs must give the same rows in the same order; only the folder column differs, and
      // it stays empty without keep_tree.
      expected.emplace_back(fs::path(photo.relative_path).filename().string(),
                            root + "/" + photo.relative_path, keep_tree ? photo.folder : "");
    }
    EXPECT_EQ(scan.rows, expected);
    // This is an assertion because the loop below uses the same index for both lists.
    ASSERT_EQ(scan.problems.size(), testing::TreeProblems().size());
    for (std::size_t i = 0; i < scan.problems.size(); ++i) {
      EXPECT_EQ(scan.problems[i].path, root + "/" + testing::TreeProblems()[i].relative_path);
      EXPECT_THAT(scan.problems[i].reason, HasSubstr(testing::TreeProblems()[i].reason_part));
    }
    ASSERT_FALSE(scan.progress.empty());
    EXPECT_EQ(scan.progress.back().photos, expected.size());
  }
  // A trailing slash on the root does not double in the paths.
  EXPECT_EQ(ScanAll(root + "/").rows.front().path, root + "/Img1.bmp");
}

// An unreadable root does not count as a stopped scan: ScanFolder still returns true. A root that
// is itself a file is not taken as a photo, although its name would fit.
TEST(ScanFolder, RootThatCannotBeReadIsOneProblem) {
  testing::TempDir dir;
  testing::WriteFile(dir / "file.jpg", "");
  for (const auto& [root, reason] : std::vector<std::pair<std::string, std::string>>{
           {dir / "missing", "No such file or directory"}, {dir / "file.jpg", "Not a directory"}}) {
    const Scan scan = ScanAll(root);
    EXPECT_TRUE(scan.finished);
    EXPECT_TRUE(scan.rows.empty());
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems[0].path, root);
    EXPECT_EQ(scan.problems[0].reason, reason);
  }
}

// Odd things named like photos: a device or pipe, a link to nothing; a folder named like a photo
// is a folder.
TEST(ScanFolder, OnlyRegularFilesArePhotos) {
  testing::TempDir dir;
  // Opening a pipe without a writer for reading would block, so the scan has to judge it by its
  // file type.
  ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink(dir / "nowhere.jpg", dir / "dangling.png");
  // This link has no photo extension, so it is passed over without a problem; only dangling.png
  // and pipe.jpg are reported, in name order.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directory(dir / "folder.jpg");
  testing::WriteFile(dir / "folder.jpg/inside.gif", "");
  const Scan scan = ScanAll(dir.Path().string());
  EXPECT_EQ(scan.rows, (std::vector<PhotoEntry>{{"inside.gif", dir / "folder.jpg/inside.gif"}}));
  ASSERT_EQ(scan.problems.size(), 2u);
  EXPECT_EQ(scan.problems[0].path, dir / "dangling.png");
  EXPECT_EQ(scan.problems[0].reason, "a symbolic link to nothing");
  EXPECT_EQ(scan.problems[1].path, dir / "pipe.jpg");
  EXPECT_EQ(scan.problems[1].reason, "not a regular file");
}

// 200 levels, far beyond what recursion over open folders would allow comfortably.
TEST(ScanFolder, DeepTreeIsWalkedToTheBottom) {
  testing::TempDir dir;
  std::string path = dir.Path().string();
  std::string folder;
  for (int level = 0; level < 200; ++level) {
    path += "/d";
    // The folder is relative to the root and has no leading slash: three levels would give
    // "d/d/d".
    folder += folder.empty() ? "d" : "/d";
  }
  fs::create_directories(path);
  testing::WriteFile(path + "/bottom.png", "");
  testing::WriteFile(dir / "top.png", "");
  const Scan scan = ScanAll(dir.Path().string(), true);
  EXPECT_TRUE(scan.problems.empty());
  // A folder's own photos come before those of its subfolders, so top.png is first although "d"
  // sorts before "top.png".
  EXPECT_EQ(scan.rows, (std::vector<PhotoEntry>{{"top.png", dir / "top.png", ""},
                                                {"bottom.png", path + "/bottom.png", folder}}));
}

// Files removed while their folder is read: each either added before it went or reported, and the
// one being looked at when they went is reported.
TEST(ScanFolder, FileThatVanishesIsReported) {
  testing::TempDir dir;
  // The first progress call must come while files are still to be looked at; with too few files it
  // might come after the last one, and no problem would be reported.
  constexpr int kFiles = 5000;
  const auto file = [&](int i) { return dir.Path() / (std::to_string(i) + ".jpg"); };
  for (int i = 0; i < kFiles; ++i) testing::WriteFile(file(i), "");
  Scan scan;
  ScanOptions options;
  bool removed = false;
  options.on_photos = [&](std::vector<PhotoEntry>&& rows) { scan.rows = rows; };
  options.on_problem = [&](const ScanProblem& problem) { scan.problems.push_back(problem); };
  options.on_progress = [&](const ScanProgress&) {
    // Progress is reported repeatedly, but the files can be removed only once.
    if (removed) return;
    removed = true;
    for (int i = 0; i < kFiles; ++i) fs::remove(file(i));
  };
  EXPECT_TRUE(ScanFolder(dir.Path().string(), options));
  ASSERT_TRUE(removed);
  ASSERT_FALSE(scan.problems.empty());
  // A removed file that the directory read no longer returns lands in neither list, so the sum may
  // be below 5000 but not above it.
  EXPECT_LE(scan.rows.size() + scan.problems.size(), std::size_t{kFiles});
  for (const ScanProblem& problem : scan.problems) {
    EXPECT_EQ(problem.reason, "vanished while the folder was read") << problem.path;
  }
}

TEST(ScanFolder, StopsWithoutReportingMorePhotos) {
  testing::TempDir dir;
  for (const char* sub : {"a", "b", "c"}) {
    fs::create_directory(dir / sub);
    testing::WriteFile(dir / (std::string(sub) + "/p.jpg"), "");
  }
  std::atomic<bool> stop{false};
  std::vector<PhotoEntry> rows;
  ScanOptions options;
  options.stop = &stop;
  options.on_photos = [&](std::vector<PhotoEntry>&& found) {
    rows.insert(rows.end(), found.begin(), found.end());
    // Setting the flag while the photos of folder a are delivered must keep those of b and c from
    // being delivered, and ScanFolder then returns false.
    stop = true;
  };
  EXPECT_FALSE(ScanFolder(dir.Path().string(), options));
  EXPECT_EQ(rows, (std::vector<PhotoEntry>{{"p.jpg", dir / "a/p.jpg"}}));
}

}  // namespace
}  // namespace pixtrel::lists
