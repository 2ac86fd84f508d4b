// Who may read outputs, and where they may go: an output gets its photo's permission bits less
// the umask, and the save path is not followed through a symbolic link that another user may have
// planted in a sticky, world-writable folder such as /tmp.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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

// Runs small batches in a temporary directory and then looks at the disk: at the permission bits
// of the outputs, or at what arrived behind a symbolic link. WritePhoto() makes the input with an
// exact mode and ModeOf() reads modes back. The link test builds one tree of folders and links,
// gives parts of it to another user as the LinkCase row says, and does a dry run before the real
// one, expecting the same verdict from both. Rows that need another owner are skipped unless the
// test runs as root.
std::string WritePhoto(const fs::path& path, mode_t mode) {
  testing::WriteBytes(path, imaging::EncodeBmp(testing::PatternBitmap(4, 4)));
  // Set once the file exists, so the umask in force cannot take bits away from the mode asked for.
  fs::permissions(path, static_cast<fs::perms>(mode));
  return path.string();
}

// Gives 07777 when stat() fails, a value no row expects, so a missing output fails the comparison
// instead of passing by chance.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

struct ModeCase {
  mode_t photo;
  mode_t umask;
  // The photo's bits without the execute ones, less the umask: 0755 under 022 becomes 0644, and
  // 0664 under 077 becomes 0600.
  mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << std::oct << "photo 0" << c.photo << " under umask 0" << c.umask;
}

class OutputModeTest : public ::testing::TestWithParam<ModeCase> {};

// As cp makes a copy: never readable or writable by more people than the photo, never executable.
TEST_P(OutputModeTest, IsThePhotosLessTheUmask) {
  const ModeCase& c = GetParam();
  TempDir dir;
  const std::string photo = WritePhoto(dir.Path() / "p.bmp", c.photo);
  // The umask belongs to the whole process, so it is changed after the photo is made and put back
  // before the first assertion that can leave the test early.
  const mode_t before = ::umask(c.umask);
  RecordingLog log;
  RunBatch({{"p", photo}},
           {SizedEntry("3", "3").ToOriginal().Format(".bmp"),
            SizedEntry("3", "3").SavePath(dir / "out").Format(".png")},
           log);
  ::umask(before);
  ASSERT_EQ(log.outcomes.size(), 2u);
  for (const PairOutcome& o : log.outcomes) {
    ASSERT_EQ(o.status, PairStatus::kWritten) << o.reason;
    EXPECT_EQ(ModeOf(o.output_path), c.expected) << o.output_path;
  }
  // The first entry writes into the photo's own folder and must leave the photo's mode alone.
  EXPECT_EQ(ModeOf(photo), c.photo);
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputModeTest,
                         ::testing::Values(ModeCase{0600, 022, 0600}, ModeCase{0644, 022, 0644},
                                           ModeCase{0666, 002, 0664}, ModeCase{0755, 022, 0644},
                                           ModeCase{0664, 077, 0600}));

// Another user's id for links and folders made by root.
constexpr uid_t kOtherUser = 12345;

enum class Owner { kSelf, kOther };

struct LinkCase {
  const char* label;
  bool sticky;                      // the folder holding the link: 1777 (else 0777)
  Owner link_owner;                 // the link "shared/link", which leads to "target"
  Owner folder_owner;               // "shared"
  const char* save_path;            // below the test's directory
  const char* photo_folder;         // the photo row's Folder
  const char* refused_link;         // the link the error names, or null when the link is followed
  std::vector<std::string> target;  // what "target" then holds
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class SaveLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveLinkTest, IsFollowedOnlyWhereNoOtherUserCouldHavePlantedIt) {
  const LinkCase& c = GetParam();
  const bool needs_root = c.link_owner == Owner::kOther || c.folder_owner == Owner::kOther;
  if (needs_root && ::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  TempDir dir;
  const std::string photo = WritePhoto(dir.Path() / "p.bmp", 0644);
  // sub exists from the start, so it is in each row's expected list; it is also where own_link
  // ends.
  fs::create_directories(dir.Path() / "target/sub");
  fs::create_directories(dir.Path() / "shared");
  fs::create_symlink(dir.Path() / "target", dir.Path() / "shared/link");
  // A link of our own in another such folder, leading through the planted one.
  fs::create_directories(dir.Path() / "other_shared");
  fs::create_symlink(dir.Path() / "shared/link/sub", dir.Path() / "other_shared/own_link");
  for (const char* folder : {"shared", "other_shared"}) {
    // chmod() sets the bits exactly, where a mode given at creation would lose some of them to the
    // umask.
    ASSERT_EQ(::chmod((dir / folder).c_str(), c.sticky ? 01777 : 0777), 0);
  }
  if (c.link_owner == Owner::kOther) {
    // lchown() changes the link itself; chown() would follow it and give away target instead.
    ASSERT_EQ(::lchown((dir / "shared/link").c_str(), kOtherUser, kOtherUser), 0);
  }
  // In the row that uses this the link is given away too, which makes it the folder owner's own
  // link, followed even in a sticky folder.
  if (c.folder_owner == Owner::kOther) {
    ASSERT_EQ(::chown((dir / "shared").c_str(), kOtherUser, kOtherUser), 0);
  }
  const std::vector<PhotoEntry> photos = {{"p", photo, c.photo_folder}};
  const std::vector<ResizeEntry> entries = {
      SizedEntry("3", "3").SavePath(dir / c.save_path).Format(".bmp")};
  // The dry run goes first and must write nothing: the real run then still finds p__3X3.bmp free,
  // while a file left there would push it to another name and break the comparison of target
  // below.
  for (const bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "run");
    RecordingLog log;
    RunOptions options;
    options.dry_run = dry_run;
    RunBatch(photos, entries, log, options);
    ASSERT_EQ(log.outcomes.size(), 1u);
    const PairOutcome& o = log.outcomes[0];
    if (c.refused_link != nullptr) {
      EXPECT_EQ(o.status, PairStatus::kSavePathInvalid);
      // rfind() from position 0 can match at the start alone, so the reason must begin with these
      // words.
      EXPECT_EQ(o.reason.rfind("the symbolic link '", 0), 0u) << o.reason;
      // The link named is the planted one, even where the path starts elsewhere: for
      // other_shared/own_link the reason must name shared/link, the second link on the way.
      EXPECT_NE(o.reason.find(dir / c.refused_link + "' is not followed"), std::string::npos)
          << o.reason;
    } else {
      ASSERT_EQ(o.status, PairStatus::kWritten) << o.reason;
    }
  }
  // Compared after both runs. In the refused rows it holds just sub, so not even the folder out
  // may have been made through the link.
  EXPECT_EQ(testing::ListFiles(dir.Path() / "target"), c.target);
}

// The first row is refused, and changing one thing in it, the link's owner, the folder's owner or
// the sticky bit, gives a row that is followed. In the same way own_link is refused while
// shared/link belongs to another user and followed when both links are our own, the output then
// landing in target/sub.
INSTANTIATE_TEST_SUITE_P(
    Links, SaveLinkTest,
    ::testing::Values(LinkCase{"another user's link in a sticky world-writable folder",
                               true,
                               Owner::kOther,
                               Owner::kSelf,
                               "shared/link/out",
                               "",
                               "shared/link",
                               {"sub"}},
                      LinkCase{"another user's link as the whole save path",
                               true,
                               Owner::kOther,
                               Owner::kSelf,
                               "shared/link",
                               "",
                               "shared/link",
                               {"sub"}},
                      LinkCase{"another user's link on the photo folder's way",
                               true,
                               Owner::kOther,
                               Owner::kSelf,
                               "shared",
                               "link/out",
                               "shared/link",
                               {"sub"}},
                      LinkCase{"another user's link that an own link leads through",
                               true,
                               Owner::kOther,
                               Owner::kSelf,
                               "other_shared/own_link",
                               "",
                               "shared/link",
                               {"sub"}},
                      LinkCase{"own link in a sticky world-writable folder",
                               true,
                               Owner::kSelf,
                               Owner::kSelf,
                               "shared/link/out",
                               "",
                               nullptr,
                               {"out", "out/p__3X3.bmp", "sub"}},
                      LinkCase{"the folder owner's link",
                               true,
                               Owner::kOther,
                               Owner::kOther,
                               "shared/link/out",
                               "",
                               nullptr,
                               {"out", "out/p__3X3.bmp", "sub"}},
                      LinkCase{"another user's link in a folder without the sticky bit",
                               false,
                               Owner::kOther,
                               Owner::kSelf,
                               "shared/link/out",
                               "",
                               nullptr,
                               {"out", "out/p__3X3.bmp", "sub"}},
                      LinkCase{"own link reached through an own link",
                               true,
                               Owner::kSelf,
                               Owner::kSelf,
                               "other_shared/own_link",
                               "",
                               nullptr,
                               {"sub", "sub/p__3X3.bmp"}}));

}  // namespace
}  // namespace pixtrel::engine
