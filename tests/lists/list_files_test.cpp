/*
 * Saves photo and resize lists as INI files in a temporary directory, loads them again and
 * compares rows, bytes and error messages. Each row becomes one section numbered from 0, while
 * loading takes the sections in file order whatever their names. ReadText and WriteText go around
 * the list functions, so the exact file text can be checked and odd input prepared. Failures must
 * arrive as ListFileError with the path in the message, and a failed save must leave the directory
 * as it was.
 */
#include "lists/list_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::lists {
namespace {

namespace fs = std::filesystem;
using engine::PhotoEntry;
using engine::ResizeEntry;
using ::pixtrel::testing::SizedEntry;
using ::testing::HasSubstr;

// Gives an empty string for a file that is missing as well as for one that is empty, so tests that
// expect an empty file also check that it exists.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the next call reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// Saves as exactly the eight fixed keys, because its options all stand at their defaults. The
// option tests rely on this and put their extra lines after that block.
ResizeEntry Entry800x600() {
  return SizedEntry("800", "600").KeepAspect().SavePath("/home/anna/out").Format(".jpg");
}

// The rows depend only on the count, so a second call with the same count gives the expected
// value: Photos(2) is p0.jpg and p1.jpg under /photos.
std::vector<PhotoEntry> Photos(int count) {
  std::vector<PhotoEntry> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back({"p" + std::to_string(i) + ".jpg", "/photos/p" + std::to_string(i) + ".jpg"});
  }
  return rows;
}

class ListFilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees files that another one
  // left.
  testing::TempDir dir_;
};

// Compares whole files, so a change in key order, numbering or line ends shows up even if loading
// would still accept it.
TEST_F(ListFilesTest, WritesOneSectionPerRowWithTheKeysInOrder) {
  const std::string photos = dir_ / "PhotoList.ini";
  SavePhotoList(photos, {{"a.jpg", "/p/a.jpg"}, {"b c.png", "/p/b c.png"}});
  EXPECT_EQ(ReadText(photos),
            "[PhotoSection0]\nPhoto=a.jpg\nPath=/p/a.jpg\n"
            "[PhotoSection1]\nPhoto=b c.png\nPath=/p/b c.png\n");

  const std::string resize = dir_ / "ResizeList.ini";
  SaveResizeList(resize, {Entry800x600()});
  EXPECT_EQ(ReadText(resize),
            "[ResizeSection0]\nWidth=800\nHeight=600\nSameSizeAsTheOriginalPhoto=No\n"
            "KeepAspectRatio=Yes\nSaveToOriginalPhotoDirectory=No\nSavePath=/home/anna/out\n"
            "SameFileFormatAsTheOriginalPhoto=No\nFileFormat=.jpg\n");
}

// These rows hold what the INI rules would otherwise alter: outer blanks, enclosing quotes, equals
// signs, brackets and the longest value allowed. Empty names and paths are written as empty
// values, so they come back empty and not as "invalid".
TEST_F(ListFilesTest, RoundTripKeepsEveryValue) {
  const std::vector<PhotoEntry> photos = {
      {"IMG 01.jpg", "/home/anna/Bilder/Zürich 2019/IMG 01.jpg"},
      {"a=b.png", "/tmp/x=y/a=b.png"},
      {"Ωmega 東京.bmp", "/srv/Ωmega/東京 [1].bmp"},
      {"", ""},
      {" lead.jpg", "/tmp/trail /lead.jpg "},
      {"\"quoted\"", "'single'"},
      {"longest", std::string(2047, 'p')},
  };
  const std::string photo_file = dir_ / "photos.ini";
  SavePhotoList(photo_file, photos);
  EXPECT_EQ(LoadPhotoList(photo_file), photos);

  const std::vector<ResizeEntry> entries = {
      Entry800x600(),
      SizedEntry("-1", "-1").SameSize().ToOriginal().SameFormat(),
      SizedEntry("$20", " 7")
          .SameSize("yes")
          .KeepAspect("NO")
          .ToOriginal("maybe")
          .SavePath("/out/Zürich = 2 ")
          .Format(".JPEG"),
  };
  const std::string resize_file = dir_ / "resize.ini";
  SaveResizeList(resize_file, entries);
  EXPECT_EQ(LoadResizeList(resize_file), entries);
}

TEST_F(ListFilesTest, EverySectionIsARowAndMissingKeysTakeDefaults) {
  const std::string path = dir_ / "mixed.ini";
  WriteText(path,
            "[PhotoSection0]\nPhoto=a.jpg\nPath=/p/a.jpg\n"
            "[Misc]\nPATH = \"/p/b c.jpg\" \n"
            "[ResizeSection7]\nWidth=10\n");
  // All three sections give a photo row, even the one meant for a resize list. Missing photo keys
  // read as "invalid", and PATH matches in any letter case, with the blanks and quotes around its
  // value removed.
  EXPECT_EQ(LoadPhotoList(path),
            (std::vector<PhotoEntry>{
                {"a.jpg", "/p/a.jpg"}, {"invalid", "/p/b c.jpg"}, {"invalid", "invalid"}}));
  const std::vector<ResizeEntry> entries = LoadResizeList(path);
  // The same three sections give three resize rows, in which each missing fixed key reads as "1".
  // The last row takes its Width of 10 from the file.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], ResizeEntry({"1", "1", "1", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(entries[2], ResizeEntry({"10", "1", "1", "1", "1", "1", "1", "1"}));
}

// A photo's Folder is written after its Path only when it has one, so a list without folders keeps
// its bytes; a missing Folder reads as none.
TEST_F(ListFilesTest, FolderIsWrittenOnlyWhenSetAndReadBack) {
  const std::string path = dir_ / "PhotoList.ini";
  const std::vector<PhotoEntry> rows = {{"a.jpg", "/p/a.jpg"},
                                        {"b.jpg", "/p/2023/summer/b.jpg", "2023/summer"},
                                        {"c.jpg", "/p/Zürich/c.jpg", "Zürich"}};
  SavePhotoList(path, rows);
  EXPECT_EQ(ReadText(path),
            "[PhotoSection0]\nPhoto=a.jpg\nPath=/p/a.jpg\n"
            "[PhotoSection1]\nPhoto=b.jpg\nPath=/p/2023/summer/b.jpg\nFolder=2023/summer\n"
            "[PhotoSection2]\nPhoto=c.jpg\nPath=/p/Zürich/c.jpg\nFolder=Zürich\n");
  // The first row has no Folder key and must come back with an empty folder, unlike a missing
  // Photo or Path, which reads as "invalid".
  EXPECT_EQ(LoadPhotoList(path), rows);
}

// The Folder of a list file must not lead out of the save directory; the whole file is refused and
// the message names the row.
TEST_F(ListFilesTest, FolderLeadingOutOfTheSaveDirectoryIsRefused) {
  // "a/../../b" begins inside the directory but steps out of it again, so checking only the start
  // of the path would not be enough.
  for (const char* folder : {"../up", "/etc", "a/../../b", ".."}) {
    const std::string path = dir_ / "PhotoList.ini";
    WriteText(path,
              "[PhotoSection0]\nPhoto=a\nPath=/p/a.jpg\nFolder=ok\n"
              "[Second]\nPhoto=b\nPath=/p/b.jpg\nFolder=" +
                  std::string(folder) + "\n");
    try {
      LoadPhotoList(path);
      ADD_FAILURE() << folder << ": loaded";
    } catch (const ListFileError& e) {
      // The row is counted from 1, and the name in parentheses is the section name as it stands in
      // the file. The valid first row does not save the load.
      EXPECT_EQ(std::string(e.what()), path + ": the Folder of photo row 2 (Second) is '" + folder +
                                           "': it must be a relative path without '..'");
    }
  }
}

TEST_F(ListFilesTest, OneKindOfListLoadsAsTheOtherWithDefaults) {
  const std::string resize = dir_ / "ResizeList.ini";
  SaveResizeList(resize, {Entry800x600(), Entry800x600()});
  // None of the photo keys occur in a resize list, so each of its sections becomes a row of
  // defaults; the other direction works the same way with "1".
  EXPECT_EQ(LoadPhotoList(resize), std::vector<PhotoEntry>(2, {"invalid", "invalid"}));

  const std::string photos = dir_ / "PhotoList.ini";
  SavePhotoList(photos, Photos(3));
  EXPECT_EQ(LoadResizeList(photos),
            std::vector<ResizeEntry>(3, {"1", "1", "1", "1", "1", "1", "1", "1"}));
}

TEST_F(ListFilesTest, LongValueLoadsAsItsFirst2047Characters) {
  const std::string path = dir_ / "long.ini";
  // The path has 3000 characters, the slash included; loading keeps the slash and 2046 of the x.
  const std::string long_path = "/" + std::string(2999, 'x');
  WriteText(path, "[PhotoSection0]\nPhoto=x\nPath=" + long_path + "\n");
  const std::vector<PhotoEntry> rows = LoadPhotoList(path);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, long_path.substr(0, 2047));
}

TEST_F(ListFilesTest, FileThatIsNotIniGivesNoRows) {
  const std::string path = dir_ / "photo.png";
  // The bytes contain an equals sign and a closing bracket at the start of a line, but no opening
  // bracket, so no section and no row results.
  testing::WriteBytes(path, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,   0,    0,    13,
                             'I',  'H', 'D', 'R', 0,    0,    0,    1,    '=', 0xFF, '\n', ']'});
  EXPECT_TRUE(LoadPhotoList(path).empty());
  WriteText(path, "This is a note about photos = nice.\n");
  EXPECT_TRUE(LoadResizeList(path).empty());
}

TEST_F(ListFilesTest, SaveReplacesTheWholeFile) {
  const std::string path = dir_ / "PhotoList.ini";
  SavePhotoList(path, Photos(5));
  // The second list is shorter, so sections 3 and 4 of the first must be gone; updating the old
  // file key by key would leave them there.
  SavePhotoList(path, Photos(3));
  EXPECT_EQ(LoadPhotoList(path), Photos(3));

  WriteText(path, "[Old]\nPath=/keep/me\n");
  // An empty list still writes a file, an empty one, whether or not a file was there before.
  SavePhotoList(path, {});
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(ReadText(path), "");

  const std::string fresh = dir_ / "ResizeList.ini";
  SaveResizeList(fresh, {});
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_EQ(ReadText(fresh), "");
  // Also shows that the saves left no temporary files beside the lists.
  EXPECT_EQ(testing::ListFiles(dir_.Path()),
            (std::vector<std::string>{"PhotoList.ini", "ResizeList.ini"}));
}

// Moving a new file over the given path would replace the link itself, and a new file would not
// have the old permissions by itself. So the save has to follow the link and carry the mode over,
// here read and write for the owner and read for the group.
TEST_F(ListFilesTest, SaveThroughALinkReplacesItsTargetAndKeepsPermissions) {
  const std::string target = dir_ / "real.ini";
  const std::string link = dir_ / "link.ini";
  WriteText(target, "[Old]\n");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The relative target is resolved from the folder of the link, not from the working directory.
  fs::create_symlink("real.ini", link);
  SavePhotoList(link, Photos(1));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(LoadPhotoList(target), Photos(1));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Lowers the file size limit so that a write fails as on a full disk.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process when a write passes the limit; with the signal ignored,
  // the write fails with an error instead. Only the soft limit is lowered, since a process without
  // privileges could not raise the hard limit again. Both settings apply to the whole process, so
  // the object should live only around the save under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Also runs when the save throws, before the catch block is entered, so the checks there work
  // without the limit. The limit is raised before the old signal handler returns, so there is no
  // moment with the low limit and the default action together.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_handler_;
};

struct SaveFailureCase {
  const char* name;
  // Prepares the directory and returns the path to save to.
  std::function<std::string(const testing::TempDir&)> setup;
  // Set where the failure depends on permission bits, which do not hold root back.
  bool needs_non_root = false;
  // Makes the test save under a FileSizeLimit; the files from setup are written before the limit
  // applies.
  bool full_disk = false;
};
void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public ::testing::TestWithParam<SaveFailureCase> {};

// The listing and the old text are taken after setup and compared after the failed save, so both a
// leftover temporary file and a half-written list would show.
TEST_P(SaveFailureTest, ThrowsUnableToWriteAndLeavesEverythingAsItWas) {
  const SaveFailureCase& c = GetParam();
  if (c.needs_non_root && geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  testing::TempDir dir;
  const std::string path = c.setup(dir);
  const std::vector<std::string> files_before = testing::ListFiles(dir.Path());
  // For a missing path or a directory this stays empty, and the comparison at the end is skipped.
  const std::string text_before = fs::is_regular_file(path) ? ReadText(path) : "";

  try {
    if (c.full_disk) {
      // One section of this list, such as [PhotoSection0] with p0.jpg, already takes 49 bytes, so
      // the five rows cannot fit into 40.
      FileSizeLimit limit(40);
      SavePhotoList(path, Photos(5));
    } else {
      SavePhotoList(path, Photos(5));
    }
    FAIL() << "no error";
  } catch (const ListFileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Unable to write to " + path));
  }
  // The read-only case took away the owner's write permission; without it the files in the
  // directory could not be deleted afterwards.
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(testing::ListFiles(dir.Path()), files_before) << "a temporary file was left";
  if (fs::is_regular_file(path)) {
    EXPECT_EQ(ReadText(path), text_before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"directory_missing",
                        [](const testing::TempDir& d) { return d / "no/such/dir/list.ini"; }},
        SaveFailureCase{"path_is_a_directory",
                        [](const testing::TempDir& d) {
                          fs::create_directory(d / "list.ini");
                          WriteText(d / "list.ini/inside", "x");
                          return d / "list.ini";
                        }},
        SaveFailureCase{"read_only_directory",
                        [](const testing::TempDir& d) {
                          WriteText(d / "list.ini", "[PhotoSection0]\nPath=/old\n");
                          // Read and execute still allow listing the directory and reading
                          // list.ini, but no file can be created or renamed in it.
                          fs::permissions(d.Path(), fs::perms::owner_read | fs::perms::owner_exec);
                          return d / "list.ini";
                        },
                        true},
        SaveFailureCase{"disk_full",
                        [](const testing::TempDir& d) {
                          WriteText(d / "list.ini", "[PhotoSection0]\nPath=/old\n");
                          return d / "list.ini";
                        },
                        false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every case is tried on a file that exists and on one that does not: the first must keep its
// bytes, the second must not appear. Two of the bad values stand in later rows, so a save that
// wrote row by row into the file would already have changed it.
TEST_F(ListFilesTest, ValueThatCannotBeStoredIsRefusedAndNothingIsWritten) {
  const std::string existing = dir_ / "existing.ini";
  const std::string original = "[PhotoSection0]\nPhoto=keep\nPath=/keep\n";
  WriteText(existing, original);
  const std::string missing = dir_ / "missing.ini";

  struct Case {
    std::function<void(const std::string&)> save;
    std::vector<std::string> message_parts;
  };
  std::vector<PhotoEntry> lf_photos = Photos(3);
  // Stored as it is, this one path would read back as the end of a line followed by a whole
  // further section, so one row would become two.
  lf_photos[1].path = "/photos/evil\n[PhotoSection9]\nPath=/etc/passwd";
  std::vector<ResizeEntry> cr_entries(4, Entry800x600());
  // A carriage return alone also ends a line when the file is read, so it is refused just like a
  // line feed.
  cr_entries[3].save_path = "/out\r";
  std::vector<PhotoEntry> long_photos = Photos(1);
  long_photos[0].name = std::string(2048, 'n');
  const std::vector<Case> cases = {
      {[&](const std::string& p) { SavePhotoList(p, lf_photos); },
       {"Path of photo row 2 (PhotoSection1)", "line break"}},
      {[&](const std::string& p) { SaveResizeList(p, cr_entries); },
       {"SavePath of resize row 4 (ResizeSection3)", "line break"}},
      {[&](const std::string& p) { SavePhotoList(p, long_photos); },
       {"Photo of photo row 1 (PhotoSection0)", "2047"}},
  };
  for (const Case& c : cases) {
    for (const std::string& path : {existing, missing}) {
      try {
        c.save(path);
        ADD_FAILURE() << "no error for " << c.message_parts[0];
      } catch (const ListFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Unable to write to " + path));
        for (const std::string& part : c.message_parts) EXPECT_THAT(e.what(), HasSubstr(part));
      }
    }
    EXPECT_EQ(ReadText(existing), original);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(testing::ListFiles(dir_.Path()), std::vector<std::string>{"existing.ini"});
  }
}

TEST_F(ListFilesTest, FileThatCannotBeReadThrowsNamingFileAndReason) {
  fs::create_directory(dir_ / "folder.ini");
  // Opening a pipe without a writer for reading would wait forever, so the loaders must look at
  // the file type before they open it.
  ASSERT_EQ(mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir_ / "missing.ini", "No such file or directory"},
      {dir_ / "folder.ini", "Is a directory"},
      {dir_ / "fifo.ini", "not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    // Both loaders must report the same reasons, so each path is tried with each of them.
    for (const auto& load : std::vector<std::function<void()>>{[&] { LoadPhotoList(path); },
                                                               [&] { LoadResizeList(path); }}) {
      try {
        load();
        ADD_FAILURE() << "no error for " << path;
      } catch (const ListFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_THAT(e.what(), HasSubstr(reason));
      }
    }
  }
}

// The options beyond the eight fixed keys: written only away from their defaults, read in any
// letter case, and a value that is not one of theirs refused with the row, key and value named.
TEST_F(ListFilesTest, OptionsRoundTripAndOnlyNonDefaultsAreWritten) {
  // This row moves all six options away from their defaults, which shows the full order of the
  // optional keys. Quality 1 here and 100 in the fill row are the two ends of the allowed range.
  ResizeEntry all = Entry800x600();
  all.options.resampling = engine::Resampling::kSmooth;
  all.options.mode = engine::SizeMode::kPercent;
  all.options.only_shrink = true;
  all.options.quality = 1;
  // The leading zero must survive as six hex digits, giving #0A0B0C.
  all.options.background = 0x0A0B0C;
  all.options.metadata = engine::MetadataKept::kKeepWithoutLocation;
  ResizeEntry fill = Entry800x600();
  fill.options.mode = engine::SizeMode::kFill;
  fill.options.quality = 100;
  ResizeEntry fit = Entry800x600();
  fit.options.mode = engine::SizeMode::kFit;
  fit.options.metadata = engine::MetadataKept::kKeep;
  const std::vector<ResizeEntry> rows = {all, Entry800x600(), fill, fit};
  const std::string path = dir_ / "ResizeList.ini";
  SaveResizeList(path, rows);
  EXPECT_EQ(LoadResizeList(path), rows);
  const std::string fixed =
      "Width=800\nHeight=600\nSameSizeAsTheOriginalPhoto=No\nKeepAspectRatio=Yes\n"
      "SaveToOriginalPhotoDirectory=No\nSavePath=/home/anna/out\n"
      "SameFileFormatAsTheOriginalPhoto=No\nFileFormat=.jpg\n";
  // The second row stands at the defaults and gets the eight fixed keys only. The third has just
  // Mode and Quality, since its untouched options are left out one by one.
  EXPECT_EQ(ReadText(path), "[ResizeSection0]\n" + fixed +
                                "Resampling=Smooth\nMode=Percent\nOnlyShrink=Yes\nQuality=1\n"
                                "Background=#0A0B0C\nMetadata=KeepWithoutLocation\n"
                                "[ResizeSection1]\n" +
                                fixed + "[ResizeSection2]\n" + fixed +
                                "Mode=Fill\nQuality=100\n[ResizeSection3]\n" + fixed +
                                "Mode=Fit\nMetadata=Keep\n");
}

TEST_F(ListFilesTest, OptionValuesReadInAnyLetterCase) {
  const std::string path = dir_ / "ResizeList.ini";
  WriteText(path,
            "[ResizeSection0]\nWidth=8\nresampling=SMOOTH\nMODE=fit\nOnlyShrink=yes\n"
            "Quality=070\nBackground=#abcdef\nmetadata=keepwithoutLOCATION\n"
            "[ResizeSection1]\nMode=canvas\nResampling=nearest\nOnlyShrink=NO\nQuality=90\n"
            "Background=#FFFFFF\nMetadata=none\n");
  const std::vector<ResizeEntry> rows = LoadResizeList(path);
  ASSERT_EQ(rows.size(), 2u);
  engine::ResizeOptions expected;
  expected.resampling = engine::Resampling::kSmooth;
  expected.mode = engine::SizeMode::kFit;
  expected.only_shrink = true;
  // Written as 070 in the file: the leading zero is accepted and the number is read as decimal,
  // not as octal.
  expected.quality = 70;
  expected.background = 0xABCDEF;
  expected.metadata = engine::MetadataKept::kKeepWithoutLocation;
  EXPECT_EQ(rows[0].options, expected);
  // The second section spells out every default, so reading it must give the same options as
  // leaving all six keys out.
  EXPECT_EQ(rows[1].options, engine::ResizeOptions{});
}

// Unlike the fixed keys, which keep a text such as "maybe" as it is, options are checked on
// loading. The bad line always stands in the second section, so a message that simply named the
// first row would fail. Quality 0 and 101 lie just outside the range, and "Quality=" shows that an
// empty value is refused although a missing key would take the default.
TEST_F(ListFilesTest, BadOptionValueIsRefusedNamingRowKeyAndValue) {
  const struct {
    const char* line;
    const char* message_part;
  } cases[] = {
      {"Resampling=Bicubic",
       "Resampling of resize row 2 (ResizeSection1) is 'Bicubic': expected Nearest or Smooth"},
      {"Mode=Stretch",
       "Mode of resize row 2 (ResizeSection1) is 'Stretch': expected Canvas, Fit, Fill or Percent"},
      {"OnlyShrink=maybe",
       "OnlyShrink of resize row 2 (ResizeSection1) is 'maybe': expected No or Yes"},
      {"Quality=0",
       "Quality of resize row 2 (ResizeSection1) is '0': expected a whole number from 1 to 100"},
      {"Quality=101", "Quality of resize row 2 (ResizeSection1) is '101'"},
      {"Quality=", "Quality of resize row 2 (ResizeSection1) is ''"},
      {"Background=#12345",
       "Background of resize row 2 (ResizeSection1) is '#12345': expected #RRGGBB"},
      {"Metadata=All",
       "Metadata of resize row 2 (ResizeSection1) is 'All': expected None, Keep or "
       "KeepWithoutLocation"},
  };
  for (const auto& c : cases) {
    // Adds the tested line to any failure message, since all cases share the same checks and the
    // same file path.
    SCOPED_TRACE(c.line);
    const std::string path = dir_ / "ResizeList.ini";
    WriteText(path, std::string("[ResizeSection0]\nWidth=8\n[ResizeSection1]\nWidth=9\n") + c.line +
                        "\n");
    try {
      LoadResizeList(path);
      ADD_FAILURE() << "loaded";
    } catch (const ListFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(path + ": the " + c.message_part));
    }
  }
}

}  // namespace
}  // namespace pixtrel::lists
