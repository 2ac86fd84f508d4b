// The run journal: what is recorded reads back, a line cut short by a kill is left out, every
// other damage is named; what a resume skips and may take over; what an undo removes and keeps.

#include "engine/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/outcome_json.h"
#include "engine/sha256.h"
#include "tests/support/resize_entries.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using testing::SizedEntry;
using testing::TempDir;

// Binary mode keeps every byte as it is on disk, which the comparisons of damaged and cut journals
// rely on. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back at once.
// The folder must exist already: nothing here creates it, and a failed write goes unreported.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The newline is dropped, and a last piece without one still counts as a line, so a cut line would
// show up here. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Undoes Lines for text that ends in a newline, so a damage case that edits one line leaves the
// bytes of the others untouched.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The start time is in whole seconds, so it can be compared exactly after the trip through text.
// The counts 2 and 3 come back in the message a resume gives for other lists.
JournalHeader Header(std::string directory = "/work") {
  JournalHeader header;
  header.fingerprint = std::string(64, 'a');
  header.photos = 2;
  header.entries = 3;
  header.working_directory = std::move(directory);
  header.started = std::chrono::system_clock::time_point(std::chrono::seconds(1781529136));
  return header;
}

// The status is left at its default, which reads back as kWritten; a caller that wants a failure
// sets the status and reason afterwards. The photo path follows from the index: photo 0 becomes
// "photos/p0.jpg".
PairOutcome Written(std::size_t photo, std::size_t entry, std::string output) {
  PairOutcome o;
  o.photo_index = photo;
  o.entry_index = entry;
  o.photo_path = "photos/p" + std::to_string(photo) + ".jpg";
  o.output_path = std::move(output);
  o.time = std::chrono::system_clock::now();
  return o;
}

// Works on bytes in memory, so facts can be recorded for a file that was never put on disk, as
// WriteEveryKind does.
FileFacts FactsOf(const std::string& bytes) { return {bytes.size(), Sha256Hex(bytes)}; }

// A journal of every kind of line, as a run of two photos and three entries records it.
void WriteEveryKind(const std::string& path) {
  // The order of these calls fixes the line positions the tests use: index 0 is the header, 1 the
  // directory, 2 to 4 the pairs, 5 the missing photo, 6 the added photo and 7 the end.
  JournalWriter journal(path, Header());
  journal.DirectoryMade("out");
  journal.Pair(Written(0, 0, "out/p0-64X48.jpg"), 0, false, FactsOf("first"));
  PairOutcome failed = Written(0, 1, "");
  failed.status = PairStatus::kReadFailed;
  failed.reason = "Not a JPEG file";
  journal.Pair(failed, 0, false, std::nullopt);
  // The lone byte e9 is not valid UTF-8, and a raw newline would split the record into two lines,
  // so this name reads back only if the journal escapes both.
  journal.Pair(Written(0, 2, "out/caf\xe9\n.jpg"), 0, false, FactsOf("second"));
  journal.PhotoMissing(1, "photos/p1.jpg", "No such file or directory", false);
  journal.PhotoAdded({4, "in/new\xff.png", "sub", {123, 456789}});
  journal.Finished(2, 1);
}

TEST(JournalTest, EveryLineReadsBackAsRecorded) {
  const TempDir dir;
  const std::string path = dir / "run.journal";
  WriteEveryKind(path);
  const JournalContents contents = ReadJournal(path);
  EXPECT_EQ(contents.header.kind, JournalKind::kRun);
  EXPECT_EQ(contents.header.fingerprint, std::string(64, 'a'));
  EXPECT_EQ(contents.header.photos, 2u);
  EXPECT_EQ(contents.header.entries, 3u);
  EXPECT_EQ(contents.header.working_directory, "/work");
  EXPECT_EQ(contents.header.started, Header().started);
  // Three, although five photo records were made: a missing photo and an added photo are not
  // pairs.
  ASSERT_EQ(contents.pairs.size(), 3u);
  EXPECT_EQ(contents.pairs[0].status, PairStatus::kWritten);
  EXPECT_EQ(contents.pairs[0].output, "out/p0-64X48.jpg");
  EXPECT_EQ(contents.pairs[0].facts, FactsOf("first"));
  EXPECT_EQ(contents.pairs[1].status, PairStatus::kReadFailed);
  EXPECT_EQ(contents.pairs[1].entry_index, 1u);
  EXPECT_EQ(contents.pairs[1].facts, std::nullopt);
  EXPECT_EQ(contents.pairs[2].output, "out/caf\xe9\n.jpg");
  EXPECT_EQ(contents.pairs[2].photo, "photos/p0.jpg");
  EXPECT_EQ(contents.directories, std::vector<std::string>{"out"});
  ASSERT_EQ(contents.photos.size(), 1u);
  EXPECT_EQ(contents.photos[0].path, "in/new\xff.png");
  EXPECT_EQ(contents.photos[0].folder, "sub");
  EXPECT_EQ(contents.photos[0].stamp, (PhotoStamp{123, 456789}));
  EXPECT_TRUE(contents.finished);
  EXPECT_FALSE(contents.undone);
  EXPECT_FALSE(contents.cut_short);
  // With a whole last line the complete size is the file size. A writer that goes on from these
  // contents continues at this offset.
  EXPECT_EQ(contents.complete_size, fs::file_size(path));

  // Each pair's line is the JSON log's object, with the file's facts after its fields.
  const std::vector<std::string> lines = Lines(ReadText(path));
  // Index 2 is the pair (0, 0), which has facts. The keys are compared as a vector, so their order
  // counts: CheckLeftOut and OtherVersion cut the line at "check" and need it to be the last
  // field.
  const std::optional<JsonObject> line = ParseJsonObject(lines[2]);
  ASSERT_TRUE(line);
  std::vector<std::string> keys;
  for (const auto& field : line->fields) keys.push_back(field.first);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"status", "photo_index", "photo", "entry_index", "output",
                                      "reason", "time", "dry_run", "size", "sha256", "check"}));
}

// A kill while a line is being written leaves it cut anywhere: the lines before it are the
// journal, and the next writer goes on after them as if the cut line had never been.
TEST(JournalTest, LastLineCutShortAnywhereIsLeftOutAndCutOffByTheNextWriter) {
  const TempDir dir;
  const std::string whole_path = dir / "whole.journal";
  WriteEveryKind(whole_path);
  const std::string whole = ReadText(whole_path);
  const std::vector<std::string> lines = Lines(whole);
  // The offset of the first byte of the last line. The extra 1 is its newline: in a file of 100
  // bytes with a last line of 20 characters, 100 - 20 - 1 = 79.
  const std::size_t last_start = whole.size() - lines.back().size() - 1;
  // The cuts run from one byte of the last line up to all of it but its newline. Even that last
  // one must count as cut short, because only the newline proves that a line is complete. A cut at
  // last_start itself would leave a file of whole lines.
  for (std::size_t cut = last_start + 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string path = dir / ("cut" + std::to_string(cut));
    WriteText(path, whole.substr(0, cut));
    const JournalContents contents = ReadJournal(path);
    EXPECT_TRUE(contents.cut_short);
    EXPECT_FALSE(contents.finished);
    EXPECT_EQ(contents.pairs.size(), 3u);
    EXPECT_EQ(contents.complete_size, last_start);
    {
      // The inner block ends the writer before the journal is read again. Its constructor gets the
      // contents just read, and with them the offset where the cut line starts.
      JournalWriter writer(path, contents);
      writer.Finished(2, 1);
    }
    const JournalContents after = ReadJournal(path);
    EXPECT_FALSE(after.cut_short);
    EXPECT_TRUE(after.finished);
    const std::string text = ReadText(path);
    EXPECT_EQ(text.substr(0, last_start), whole.substr(0, last_start));
    // One line goes and two come: 8 - 1 + 2 = 9.
    EXPECT_EQ(Lines(text).size(), lines.size() + 1);  // "resumed" and "finished" after the cut
  }
}

// One way to spoil a journal and a piece of the message it must cause. The lines come by value, so
// a case may edit them freely, and cases that build an unrelated file ignore them.
struct DamageCase {
  const char* name;
  // Makes the damaged file from the lines of a whole journal.
  std::string (*damage)(std::vector<std::string> lines);
  const char* message_part;
};

// Swaps eight characters for eight, so the line keeps its length and stays valid JSON; only its
// check can give the edit away.
std::string EditPath(std::vector<std::string> lines) {
  lines[2].replace(lines[2].find("p0-64X48"), 8, "p0-64X49");
  return Joined(lines);
}
// The searched text is 10 characters long, so the index lands on the first digit of the hash.
// Choosing between '0' and '1' makes sure that the digit really changes.
std::string EditHash(std::vector<std::string> lines) {
  const std::size_t at = lines[2].find("\"sha256\":\"") + 10;
  lines[2][at] = lines[2][at] == '0' ? '1' : '0';
  return Joined(lines);
}
// The lines left are each intact, so the gap shows only because a line's check also depends on
// what comes before it. The former fourth line is now the third and is the one named.
std::string RemoveLine(std::vector<std::string> lines) {
  lines.erase(lines.begin() + 2);
  return Joined(lines);
}
std::string SwapLines(std::vector<std::string> lines) {
  std::swap(lines[2], lines[3]);
  return Joined(lines);
}
std::string GarbageLine(std::vector<std::string> lines) {
  lines[3] = "this is not a line of a journal";
  return Joined(lines);
}
// Cuts from the last "check" field on and closes the object again, so the line is still
// well-formed JSON and is refused for lacking a check, not for its syntax.
std::string CheckLeftOut(std::vector<std::string> lines) {
  lines[4] = lines[4].substr(0, lines[4].rfind(",\"check\"")) + "}";
  return Joined(lines);
}
std::string EmptyFile(std::vector<std::string>) { return ""; }
std::string PngFile(std::vector<std::string>) { return "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"; }
std::string IniFile(std::vector<std::string>) { return "[PhotoSection0]\nPhoto=a.jpg\n"; }
// A line of the JSON log is a valid object much like a journal's own lines, yet without a header
// it must not pass for a journal.
std::string JsonLog(std::vector<std::string>) {
  return PhotoMissingJson(0, "a.jpg", "gone", false) + "\n";
}
// Without its newline the header itself is incomplete. A cut last line is normally left out, but
// here no whole line would remain, so the file is refused instead.
std::string FirstLineOnly(std::vector<std::string> lines) { return lines[0]; }
std::string OtherVersion(std::vector<std::string> lines) {
  // A header that is well formed and chained, of a version this build does not know.
  std::string object = lines[0].substr(0, lines[0].rfind(",\"check\"")) + "}";
  // The replacement comes before the hashing, so that the check below covers the changed version
  // number.
  object.replace(object.find("\"journal\":1"), 11, "\"journal\":9");
  // Rebuilds the check of a first line: SHA-256 over a fixed starting text and the object without
  // its check, shortened to 16 hex digits. With a matching check, the version is the only ground
  // left for refusing the file.
  Sha256 hash;
  hash.Update("pixtrel-journal\n");
  hash.Update(object);
  // Drops the closing brace, appends the check as the last field and closes the object again.
  return object.substr(0, object.size() - 1) + ",\"check\":\"" +
         HexDigest(hash.Finish()).substr(0, 16) + "\"}\n";
}

class JournalDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Reading and undoing must both refuse the file with a JournalError that names its path. The bytes
// are compared after each attempt, because an undo also writes to the journal and must not do so
// before it has accepted it.
TEST_P(JournalDamageTest, IsRefusedWithAClearMessageAndLeftAsItIs) {
  const TempDir dir;
  const std::string whole_path = dir / "whole.journal";
  WriteEveryKind(whole_path);
  const std::string path = dir / "damaged.journal";
  const std::string damaged = GetParam().damage(Lines(ReadText(whole_path)));
  WriteText(path, damaged);
  for (const bool undo : {false, true}) {
    try {
      if (undo) {
        UndoJournal(path);
      } else {
        ReadJournal(path);
      }
      // Reached only when the call above did not throw.
      ADD_FAILURE() << "read";
    } catch (const JournalError& e) {
      EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadText(path), damaged);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, JournalDamageTest,
    ::testing::Values(DamageCase{"path_edited", EditPath, "line 3 of the journal"},
                      DamageCase{"hash_edited", EditHash, "was changed after it was written"},
                      DamageCase{"line_removed", RemoveLine, "line 3 of the journal"},
                      DamageCase{"lines_swapped", SwapLines, "line 3 of the journal"},
                      DamageCase{"garbage_line", GarbageLine, "line 4 of the journal"},
                      DamageCase{"check_left_out", CheckLeftOut, "line 5 of the journal"},
                      DamageCase{"empty", EmptyFile, "is empty"},
                      DamageCase{"png", PngFile, "is not a journal"},
                      DamageCase{"ini", IniFile, "is not a journal"},
                      DamageCase{"json_log", JsonLog, "is not a journal"},
                      DamageCase{"first_line_cut", FirstLineOnly, "is not a journal"},
                      DamageCase{"other_version", OtherVersion, "another version of Pixtrel"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalTest, NeverReplacesAFileAndAdmitsOneWriterAtATime) {
  const TempDir dir;
  const std::string path = dir / "run.journal";
  WriteText(path, "precious");
  // A writer given a header starts a new journal, so an existing file, whatever it holds, is an
  // error of its own type, and its bytes stay as they were.
  EXPECT_THROW(JournalWriter(path, Header()), JournalExistsError);
  EXPECT_EQ(ReadText(path), "precious");

  const std::string journal = dir / "busy.journal";
  // This writer lives to the end of the test and keeps the journal in use. Reading it meanwhile is
  // allowed, while a second writer and an undo are refused.
  JournalWriter first(journal, Header());
  const JournalContents contents = ReadJournal(journal);
  try {
    JournalWriter second(journal, contents);
    ADD_FAILURE() << "a second writer";
  } catch (const JournalError& e) {
    EXPECT_NE(std::string(e.what()).find("is in use by another run"), std::string::npos);
  }
  EXPECT_THROW(UndoJournal(journal), JournalError);
  // The missing parent folder is not created for the journal.
  EXPECT_THROW(JournalWriter(dir / "no-such-dir/run.journal", Header()), JournalError);
  EXPECT_THROW(ReadJournal(dir.Path().string()), JournalError);
}

TEST(JournalTest, AWriterGoesOnOnlyFromWhatIsThere) {
  const TempDir dir;
  const std::string path = dir / "run.journal";
  { JournalWriter(path, Header()).Finished(0, 0); }
  // A snapshot of the journal at this moment. The next writer adds lines behind it, so a third
  // writer built from the same snapshot would continue from a line that is no longer the last.
  const JournalContents contents = ReadJournal(path);
  { JournalWriter(path, contents).Finished(0, 0); }
  // The lines read before are no longer the end of the file.
  EXPECT_THROW(JournalWriter(path, contents), JournalError);
}

TEST(FingerprintTest, ChangesWithEveryPartOfTheLists) {
  const std::vector<PhotoEntry> photos = {{"a.jpg", "in/a.jpg"}, {"b.jpg", "in/b.jpg", "sub"}};
  const std::vector<ResizeEntry> entries = {SizedEntry("64", "48").SavePath("out")};
  const std::string base = ListsFingerprint(photos, entries);
  EXPECT_EQ(base.size(), 64u);
  // Passing {0, 1} equals leaving the argument out, whereas {0, 2} below must give another
  // fingerprint.
  EXPECT_EQ(ListsFingerprint(photos, entries, {0, 1}), base);

  std::vector<std::string> others;
  others.push_back(ListsFingerprint(photos, entries, {0, 2}));
  // The same photos in another order count as other lists, since the journal refers to photos and
  // entries by index.
  others.push_back(ListsFingerprint({photos[1], photos[0]}, entries));
  others.push_back(ListsFingerprint({photos[0]}, entries));
  others.push_back(ListsFingerprint({{"a.jpg", "in/a.jpg"}, {"b.jpg", "in/b.jpg"}}, entries));
  others.push_back(ListsFingerprint(photos, {SizedEntry("64", "49").SavePath("out")}));
  others.push_back(ListsFingerprint(photos, {SizedEntry("64", "48").SavePath("out2")}));
  ResizeOptions smooth;
  smooth.resampling = Resampling::kSmooth;
  others.push_back(
      ListsFingerprint(photos, {SizedEntry("64", "48").SavePath("out").Options(smooth)}));
  // Fields run into each other differently but spell the same letters.
  others.push_back(
      ListsFingerprint({{"a.jpg", "in/a.jp"}, {"b.jpg", "gin/b.jpg", "sub"}}, entries));
  // A watch is fingerprinted from its folder, two flags and the entries. Turning on one flag after
  // the other must change the result each time, and none may equal that of a run.
  others.push_back(WatchFingerprint("in", false, false, entries));
  others.push_back(WatchFingerprint("in", true, false, entries));
  others.push_back(WatchFingerprint("in", true, true, entries));
  // Each variant is compared with the base and with the variants before it, so every pair is
  // compared once.
  for (std::size_t i = 0; i < others.size(); ++i) {
    EXPECT_NE(others[i], base) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(others[i], others[j]) << i << " " << j;
  }
}

// A journal of a run into `dir`/out: three files written by pairs (0, 0), (0, 1) and (1, 0).
class ResumeTest : public ::testing::Test {
 protected:
  // Each file holds its own name as its bytes, so FactsOf(name) matches what is on disk. The
  // outputs are recorded relative to the header's working directory, here the temporary folder. No
  // Finished call is made, so the journal looks like that of a killed run, and the writer is gone
  // before a test opens it.
  void SetUp() override {
    fs::create_directory(dir_ / "out");
    JournalHeader header = Header(dir_.Path().string());
    header.fingerprint = kLists;
    JournalWriter journal(journal_, header);
    for (const auto& [photo, entry, name] : {std::tuple{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}}) {
      WriteText(dir_ / ("out/" + std::string(name)), name);
      journal.Pair(Written(photo, entry, "out/" + std::string(name)), photo, false, FactsOf(name));
    }
  }

  // Reads the journal anew on each call, so a plan sees what a test did to it before. The fourth
  // argument is false because the tests do not run in the journal's working directory; the refusal
  // test passes true to get that error.
  ResumePlan Plan(JournalKind kind = JournalKind::kRun, const std::string& lists = kLists) {
    return ResumePlan(ReadJournal(journal_), kind, lists, false, 2);
  }

  // Static because Plan uses it as a default argument, which a non-static member cannot be. It
  // differs from the fingerprint that Header fills in, so SetUp has to replace that one.
  static inline const std::string kLists = std::string(64, 'b');
  const TempDir dir_;
  // Built from dir_, which therefore has to be declared before it: members are initialised in the
  // order of their declaration.
  const std::string journal_ = dir_ / "run.journal";
};

TEST_F(ResumeTest, SkipsThePairsWhoseFilesAreThereAsWritten) {
  // "B" is as long as "b", so the size still matches and only the hash shows the change.
  WriteText(dir_ / "out/b", "B");  // changed since
  fs::remove(dir_ / "out/c");      // removed since
  const ResumePlan plan = Plan();
  EXPECT_TRUE(plan.Done(0, 0));
  EXPECT_FALSE(plan.Done(0, 1));
  EXPECT_FALSE(plan.Done(1, 0));
  // Pairs without a line in the journal are not done, and an index beyond the two photos, such as
  // 9, is answered the same way.
  EXPECT_FALSE(plan.Done(1, 1));
  EXPECT_FALSE(plan.Done(0, 2));
  EXPECT_FALSE(plan.Done(9, 0));
  EXPECT_EQ(plan.DoneCount(), 1u);
}

TEST_F(ResumeTest, RefusesAJournalOfAnotherKindOtherListsOrAnUndoneRun) {
  // Runs the callable and returns the error's text. If nothing is thrown, the text "no error"
  // contains none of the expected parts, so the check fails.
  const auto message = [&](auto plan) {
    try {
      plan();
    } catch (const JournalError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message([&] {
              Plan(JournalKind::kRun, std::string(64, 'c'));
            }).find("belongs to a run of other lists (2 photos and 3 entries)"),
            std::string::npos);
  EXPECT_NE(message([&] { Plan(JournalKind::kWatch); }).find("a run's, not a watch's"),
            std::string::npos);
  EXPECT_NE(message([&] {
              ResumePlan(ReadJournal(journal_), JournalKind::kRun, kLists, true, 2);
            }).find("resume it from there"),
            std::string::npos);
  // Comes last because it marks the journal as undone for good; after that even the right kind and
  // lists are refused.
  UndoJournal(journal_);
  EXPECT_NE(message([&] { Plan(); }).find("was undone"), std::string::npos);
}

TEST_F(ResumeTest, AdoptsOnlyAFileOfTheKilledRunThatNoLineRecords) {
  WriteText(dir_ / "out/d", "d");
  WriteText(dir_ / "out/e", "e");
  // Made once out/d and out/e are on disk, as a killed run leaves files it wrote but had no time
  // to record.
  const ResumePlan plan = Plan();
  EXPECT_TRUE(plan.MayAdopt(dir_ / "out/d", FactsOf("d")));
  EXPECT_TRUE(plan.MayAdopt("out/d", FactsOf("d")));  // relative to where the run was started
  // Same size, other hash: the bytes have to be those this run would write.
  EXPECT_FALSE(plan.MayAdopt(dir_ / "out/d", FactsOf("D")));
  EXPECT_FALSE(plan.MayAdopt(dir_ / "out/a", FactsOf("a")));  // recorded: another pair's
  EXPECT_FALSE(plan.MayAdopt(dir_ / "out/none", FactsOf("d")));
  // The link leads to out/d, whose bytes match, and is still refused for being a link.
  fs::create_symlink("d", dir_ / "out/link");
  EXPECT_FALSE(plan.MayAdopt(dir_ / "out/link", FactsOf("d")));
  // A file changed after the plan was made is the resumed run's own, or someone else's.
  JournalContents later = ReadJournal(journal_);
  // Puts the journal's last time an hour ahead, which makes out/e older than the last record; such
  // a file is not taken for unrecorded work of the killed run.
  later.last_time = std::chrono::system_clock::now() + std::chrono::hours(1);
  EXPECT_FALSE(ResumePlan(later, JournalKind::kRun, kLists, false, 2)
                   .MayAdopt(dir_ / "out/e", FactsOf("e")));
  JournalContents earlier = ReadJournal(journal_);
  // The opposite case: out/f is newer than a last record of an hour ago, so it may be adopted.
  earlier.last_time = std::chrono::system_clock::now() - std::chrono::hours(1);
  WriteText(dir_ / "out/f", "f");
  EXPECT_TRUE(ResumePlan(earlier, JournalKind::kRun, kLists, false, 2)
                  .MayAdopt(dir_ / "out/f", FactsOf("f")));
}

// The tree below `root`: every path with, for a file, its bytes and, for a link, its target.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be listed as a folder, and a link to a file by that file's bytes.
    if (item.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(item.path()).string();
    } else if (item.is_directory()) {
      tree[name] = "/";
    } else {
      tree[name] = ReadText(item.path());
    }
  }
  return tree;
}

// Turns results into words, so that a failed comparison of maps can be read. The switch has no
// default, which lets compilers warn when a new result is not handled.
const char* ResultName(UndoItem::Result result) {
  switch (result) {
    case UndoItem::Result::kRemoved:
      return "removed";
    case UndoItem::Result::kWouldRemove:
      return "would remove";
    case UndoItem::Result::kGone:
      return "gone";
    case UndoItem::Result::kChanged:
      return "changed";
    case UndoItem::Result::kNotEmpty:
      return "not empty";
    case UndoItem::Result::kFailed:
      return "failed";
  }
  return "?";
}

// Keyed by the path as the journal spells it, relative or absolute. The order of the items is
// lost, and of two items with one path the later would win.
std::map<std::string, std::string> Results(const std::vector<UndoItem>& items) {
  std::map<std::string, std::string> results;
  for (const UndoItem& item : items) results[item.path] = ResultName(item.result);
  return results;
}

// A run that made out/ and out/deep/er/ and wrote six files; then the folders were used: one file
// changed, one replaced by a link, one moved away, one written over by the same bytes, and a file
// of someone else's put beside the run's in out/.
TEST(UndoTest, RemovesWhatTheRunWroteAndKeepsWhatChangedSince) {
  const TempDir dir;
  const fs::path root = dir.Path() / "photos";
  fs::create_directories(root / "old");
  WriteText(root / "old/before.jpg", "before the run");
  WriteText(root / "p.jpg", "photo");
  const std::map<std::string, std::string> before = Tree(root);

  const std::string journal_path = dir / "run.journal";
  {
    JournalWriter journal(journal_path, Header(root.string()));
    fs::create_directories(root / "out/deep/er");
    journal.DirectoryMade("out");
    // The absolute spelling with a trailing slash must be resolved like the relative ones and be
    // reported back just as recorded.
    journal.DirectoryMade(root.string() + "/out/deep/");
    journal.DirectoryMade("out/deep/er");
    std::size_t entry = 0;
    for (const char* name : {"out/a", "out/deep/er/b", "out/changed", "out/linked", "old/moved",
                             "out/same", "next-to-photo"}) {
      WriteText(root / name, name);
      journal.Pair(Written(0, entry++, name), 0, false, FactsOf(name));
    }
    // A failed pair has no facts, so the undo does not list its path at all, and the file that
    // appears there later is left alone.
    PairOutcome failed = Written(0, entry++, "out/never");
    failed.status = PairStatus::kWriteFailed;
    journal.Pair(failed, 0, false, std::nullopt);
  }
  // 14 bytes instead of the 11 of "out/changed", so the size alone shows the change, and the
  // reason checked below names it.
  WriteText(root / "out/changed", "edited by hand");
  fs::remove(root / "out/linked");
  fs::create_symlink("a", root / "out/linked");
  fs::rename(root / "old/moved", root / "moved-away");
  // Written again with the same bytes. The undo judges by size and hash and not by the time of the
  // change, so this file is still removed.
  WriteText(root / "out/same", "out/same");
  WriteText(root / "out/someone-else", "not the run's");
  WriteText(root / "out/never", "a file the run failed to write under this name");

  const std::map<std::string, std::string> used = Tree(root);
  // The second argument asks for a dry run: it reports what would go, but neither the tree nor the
  // journal changes, so the real undo below starts from the same state.
  const UndoResult dry = UndoJournal(journal_path, true);
  EXPECT_EQ(Tree(root), used);
  EXPECT_FALSE(ReadJournal(journal_path).undone);
  EXPECT_EQ(Results(dry.files).at("out/a"), "would remove");

  const UndoResult result = UndoJournal(journal_path);
  EXPECT_EQ(Results(result.files),
            (std::map<std::string, std::string>{{"out/a", "removed"},
                                                {"out/deep/er/b", "removed"},
                                                {"out/changed", "changed"},
                                                {"out/linked", "changed"},
                                                {"old/moved", "gone"},
                                                {"out/same", "removed"},
                                                {"next-to-photo", "removed"}}));
  // The directories were recorded parent first but have to be removed child first: out/deep is
  // empty only once er is gone. out stays because of the four files left in it.
  EXPECT_EQ(Results(result.directories),
            (std::map<std::string, std::string>{{"out/deep/er", "removed"},
                                                {root.string() + "/out/deep/", "removed"},
                                                {"out", "not empty"}}));
  std::map<std::string, std::string> reasons;
  for (const UndoItem& item : result.files) reasons[item.path] = item.reason;
  EXPECT_EQ(reasons["out/changed"], "its size is not the one written");
  EXPECT_EQ(reasons["out/linked"], "a symbolic link is there now");

  // What must remain is the tree from before the run plus what was changed or added by hand. The
  // moved file keeps its bytes, its old name, under the new path.
  std::map<std::string, std::string> expected = before;
  expected["out"] = "/";
  expected["out/changed"] = "edited by hand";
  expected["out/linked"] = "-> a";
  expected["out/someone-else"] = "not the run's";
  expected["out/never"] = "a file the run failed to write under this name";
  expected["moved-away"] = "old/moved";
  EXPECT_EQ(Tree(root), expected);
  // The journal counts as undone even though some files and a folder were kept.
  EXPECT_TRUE(ReadJournal(journal_path).undone);

  // Once the hand-made files go, the run leaves the folder as it was.
  for (const char* name :
       {"out/changed", "out/linked", "out/someone-else", "out/never", "moved-away"}) {
    fs::remove(root / name);
  }
  // An undo may be repeated on an undone journal: files already removed are no obstacle, and out,
  // empty by now, can go too.
  UndoJournal(journal_path);
  EXPECT_EQ(Tree(root), before);
}

}  // namespace
}  // namespace pixtrel::engine
