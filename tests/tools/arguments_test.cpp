// pixtrel-batch's command line read in the test's own process: the usage errors, the entries the
// options make, and --help.

#include "tools/arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resize_options.h"
#include "tests/support/option_texts.h"
#include "tests/support/resize_entries.h"

namespace pixtrel::tools {
namespace {

using engine::OptionKey;
using engine::OptionKind;
using engine::OptionSpelling;
using engine::ResizeEntry;
using engine::ResizeOptions;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::OtherText;
using testing::SizedEntry;

// Hands ParseArguments the same shape main receives: a program name, the given words, then a null
// pointer. The strings live only in this call's `words`, so a CommandLine that kept pointers into
// argv instead of copies would dangle once Parse returns.
CommandLine Parse(const std::vector<std::string>& args) {
  // The program name fills argv[0], which getopt_long passes over; without it the first real
  // argument would be skipped. Test cases therefore list only what follows the name.
  std::vector<std::string> words = {"pixtrel-batch"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only after `words` has its final size. Growing it later could move the
  // strings, and a short string keeps its characters inside the object, so its pointer would go
  // stale.
  for (std::string& word : words) argv.push_back(word.data());
  // argv[argc] has to be null, as for main. argc is counted from `words`, so the null stays out of
  // it: {"--help"} gives argc 2 and three pointers.
  argv.push_back(nullptr);
  return ParseArguments(static_cast<int>(words.size()), argv.data());
}

// The message of the usage error, or "" when the command line is taken.
std::string Refusal(const std::vector<std::string>& args) {
  // Only UsageError is turned into text. Another exception type leaves this function and fails the
  // calling test, so it can't pass for a refusal.
  try {
    Parse(args);
  } catch (const UsageError& e) {
    return e.what();
  }
  // A case that expects a message fails against this empty text when the command line is accepted
  // by mistake.
  return "";
}

// One refused command line. `name` becomes part of the googletest test name, so it must be unique
// in the table and hold only letters, digits and underscores. `args` leaves out the program name,
// and `message` is the complete expected text rather than a part of it.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};
// googletest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// The comparison is for equality, so a changed word or quote in a message fails here. The text has
// no "pixtrel-batch: " in front; that prefix appears only in the standard error lines that
// batch_cli_test.cpp expects.
TEST_P(UsageErrorTest, NamesWhatIsWrong) {
  EXPECT_EQ(Refusal(GetParam().args), GetParam().message);
}

// A new row needs nothing but a unique name, which the lambda at the end turns into the test's
// suffix. Some rows pin finer rules. "--f" could begin --fit, --fill or --format and is refused as
// unrecognized. "-q0100" is reported under the long name --quality, while "--qual=5" before a size
// is quoted as typed. In fit_and_keep_aspect the first entry's --fit is no conflict; only the
// second entry, which has both options, is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{"no_operands", {}, "missing operand"},
        UsageCase{"one_operand", {"photos.ini"}, "missing resize list operand after 'photos.ini'"},
        UsageCase{"three_operands", {"photos.ini", "resize.ini", "x"}, "extra operand 'x'"},
        UsageCase{"no_photo_operand",
                  {"--resize-list=resize.ini"},
                  "missing photo operand after the resize list"},
        UsageCase{"unknown_long_option",
                  {"--frobnicate", "photos.ini", "resize.ini"},
                  "unrecognized option '--frobnicate'"},
        UsageCase{"ambiguous_abbreviation",
                  {"-s", "2x2", "--f", "wide.bmp"},
                  "unrecognized option '--f'"},
        UsageCase{
            "unknown_short_option", {"-x", "photos.ini", "resize.ini"}, "invalid option -- 'x'"},
        UsageCase{"option_without_argument",
                  {"wide.bmp", "--resize-list"},
                  "option '--resize-list' requires an argument"},
        UsageCase{"short_option_without_argument",
                  {"-s", "2x2", "-q"},
                  "option requires an argument -- 'q'"},
        UsageCase{"flag_given_an_argument",
                  {"-s", "2x2", "--fit=yes", "wide.bmp"},
                  "option '--fit' doesn't allow an argument"},
        UsageCase{
            "zero_jobs", {"--jobs=0", "photos.ini", "resize.ini"}, "invalid number of jobs: '0'"},
        UsageCase{"memory_with_unknown_suffix",
                  {"--memory=512X", "photos.ini", "resize.ini"},
                  "invalid memory size: '512X'"},
        UsageCase{
            "zero_memory", {"--memory=0", "photos.ini", "resize.ini"}, "invalid memory size: '0'"},
        UsageCase{"memory_beyond_counting",
                  {"--memory=99999999999999999999G", "photos.ini", "resize.ini"},
                  "invalid memory size: '99999999999999999999G'"},
        UsageCase{"bad_color",
                  {"--color=sometimes", "photos.ini", "resize.ini"},
                  "invalid argument 'sometimes' for '--color'"},
        UsageCase{"log_format",
                  {"--log-format=xml", "photos.ini", "resize.ini"},
                  "invalid log format 'xml': expected 'text' or 'json'"},
        UsageCase{"recursive_with_a_photo_list",
                  {"-R", "photos.ini", "resize.ini"},
                  "option '--recursive' takes folders among PHOTO operands, which come with "
                  "'--resize-list' or entries"},
        UsageCase{"undo_with_operands",
                  {"--undo=run.journal", "photos.ini"},
                  "extra operand 'photos.ini'"},
        UsageCase{"undo_with_a_run",
                  {"--undo=run.journal", "-s", "2x2"},
                  "option '--undo' takes the journal's files back and runs nothing else"},
        UsageCase{"resume_without_journal",
                  {"--resume", "photos.ini", "resize.ini"},
                  "option '--resume' needs '--journal'"},
        UsageCase{"watch_without_entries",
                  {"--watch=in"},
                  "option '--watch' needs '--resize-list' or entries"},
        UsageCase{"watch_with_operands",
                  {"--watch=in", "-s", "2x2", "wide.bmp"},
                  "extra operand 'wide.bmp'"},
        UsageCase{"watch_resumed",
                  {"--watch=in", "-s", "2x2", "--journal=w.journal", "--resume"},
                  "a watch goes on with its journal without '--resume'"},
        UsageCase{"watch_dry_run",
                  {"--watch=in", "-s", "2x2", "-n"},
                  "options '--watch' and '--dry-run' cannot be used together"},
        UsageCase{"watch_sharded",
                  {"--watch=in", "-s", "2x2", "--shard=0/2"},
                  "options '--watch' and '--shard' cannot be used together"},
        UsageCase{"journal_empty",
                  {"--journal=", "photos.ini", "resize.ini"},
                  "option '--journal' needs a file"},
        UsageCase{"keep_tree_without_recursive",
                  {"--keep-tree", "-r", "resize.ini", "wide.bmp"},
                  "option '--keep-tree' needs '--recursive'"},
        UsageCase{"shard_index_not_below_count",
                  {"--shard=4/4", "photos.ini", "resize.ini"},
                  "invalid shard '4/4': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_count_zero",
                  {"--shard=0/0", "photos.ini", "resize.ini"},
                  "invalid shard '0/0': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_text",
                  {"--shard=one/two", "photos.ini", "resize.ini"},
                  "invalid shard 'one/two': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_negative",
                  {"--shard=-1/4", "photos.ini", "resize.ini"},
                  "invalid shard '-1/4': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_without_count",
                  {"--shard=1", "photos.ini", "resize.ini"},
                  "invalid shard '1': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_with_trailing_text",
                  {"--shard=1/4x", "photos.ini", "resize.ini"},
                  "invalid shard '1/4x': expected K/N, whole numbers with 0 <= K < N"},
        UsageCase{"shard_without_value",
                  {"photos.ini", "resize.ini", "--shard"},
                  "option '--shard' requires an argument"},
        UsageCase{"entry_option_before_size",
                  {"--smooth", "--size=2x2", "wide.bmp"},
                  "option '--smooth' sets an entry: give --size or --percent before it"},
        UsageCase{"abbreviated_entry_option_before_size",
                  {"--qual=5", "--size=2x2", "wide.bmp"},
                  "option '--qual=5' sets an entry: give --size or --percent before it"},
        UsageCase{"fixed_field_before_size",
                  {"--keep-aspect", "-s", "2x2", "wide.bmp"},
                  "option '--keep-aspect' sets an entry: give --size or --percent before it"},
        UsageCase{"size_without_height",
                  {"--size=800", "wide.bmp"},
                  "invalid size '800': expected WIDTHxHEIGHT, as 800x600"},
        UsageCase{"size_of_zero",
                  {"--size=0x600", "wide.bmp"},
                  "invalid size '0x600': expected WIDTHxHEIGHT, as 800x600"},
        UsageCase{"percent_of_zero",
                  {"--percent=0", "wide.bmp"},
                  "invalid percent '0': expected a number above 0"},
        UsageCase{"quality_above_100",
                  {"-s", "2x2", "--quality=101", "wide.bmp"},
                  "invalid argument '101' for '--quality': expected a whole number from 1 to 100"},
        UsageCase{"quality_by_its_letter",
                  {"-s", "2x2", "-q0100", "wide.bmp"},
                  "invalid argument '0100' for '--quality': expected a whole number from 1 to 100"},
        UsageCase{"background_by_name",
                  {"-s", "2x2", "--background=red", "wide.bmp"},
                  "invalid argument 'red' for '--background': expected #RRGGBB"},
        UsageCase{"metadata_in_words",
                  {"-s", "2x2", "--metadata=without-gps", "wide.bmp"},
                  "invalid argument 'without-gps' for '--metadata': expected None, Keep or "
                  "KeepWithoutLocation"},
        UsageCase{"format_not_written",
                  {"-s", "2x2", "--format=wmf", "wide.bmp"},
                  "invalid format 'wmf': expected one of png, jpg, jpeg, bmp, ico, webp, avif, "
                  "gif, tif, tiff, heic, jxl"},
        UsageCase{
            "empty_out", {"-s", "2x2", "--out=", "wide.bmp"}, "option '--out' needs a directory"},
        UsageCase{"entries_and_resize_list",
                  {"-r", "resize.ini", "-s", "2x2", "wide.bmp"},
                  "entries come from --resize-list or from --size and --percent, not both"},
        UsageCase{
            "entries_without_photos", {"-s", "2x2"}, "missing photo operand after the entries"},
        // How the photo meets W x H: one way per entry, and a percentage has none.
        UsageCase{"fit_and_fill",
                  {"-s", "2x2", "--fit", "--smooth", "--fill", "wide.bmp"},
                  "options '--fit' and '--fill' cannot both apply to one entry"},
        UsageCase{"fill_and_fit",
                  {"-s", "2x2", "--fill", "--fit", "wide.bmp"},
                  "options '--fill' and '--fit' cannot both apply to one entry"},
        UsageCase{"fit_and_keep_aspect",
                  {"-s", "3x3", "--fit", "-s", "2x2", "--fit", "--keep-aspect", "wide.bmp"},
                  "options '--fit' and '--keep-aspect' cannot both apply to one entry"},
        UsageCase{"keep_aspect_and_fill",
                  {"-s", "2x2", "--keep-aspect", "--fill", "wide.bmp"},
                  "options '--keep-aspect' and '--fill' cannot both apply to one entry"},
        UsageCase{"percent_and_fit",
                  {"-p", "50", "--fit", "wide.bmp"},
                  "options '--percent' and '--fit' cannot both apply to one entry"},
        UsageCase{"percent_and_keep_aspect",
                  {"-p", "50", "--keep-aspect", "wide.bmp"},
                  "options '--percent' and '--keep-aspect' cannot both apply to one entry"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every spelling of every entry option, long and short, sets its option of the entry it follows
// as a list file's text would, and nothing else; a text its option refuses is named with the
// option's reason. Whatever option a later row adds is checked here without a line of its own.
TEST(EntryOptions, EverySpellingSetsItsOptionAsAListFileWould) {
  // The loop runs over the engine's own option table, and both the expected options and the words
  // to parse are built from it.
  for (const OptionKey& option : engine::OptionKeys()) {
    for (const OptionSpelling& spelling : option.spellings) {
      SCOPED_TRACE(spelling.name);
      // A spelling with a fixed value takes no argument and stands for that value; the others need
      // a text, which OtherText supplies.
      const std::string text = spelling.value != nullptr ? spelling.value : OtherText(option);
      ResizeOptions expected;
      // The option's own parser fills `expected` without going through the command line, which
      // gives the command line's result something independent to be compared with.
      option.parse(text, expected);
      // Guards the checks below against passing for nothing: if the text gave the default options,
      // a command line that ignored the spelling would still match.
      EXPECT_NE(expected, ResizeOptions{});
      // The long form is a single word, such as "--quality=80" for a spelling that takes a text or
      // plain "--fit" for one with a fixed value, since "--fit=yes" is refused.
      std::vector<std::vector<std::string>> forms = {
          {std::string("--") + spelling.name + (spelling.value != nullptr ? "" : "=" + text)}};
      // The short form passes its text as the next word, so it suits letters that take an
      // argument. The glued form, as in "-p50", is covered by the next test.
      if (spelling.short_name != 0) forms.push_back({std::string("-") + spelling.short_name, text});
      // Copied by value because the words around the option are added to it.
      for (std::vector<std::string> form : forms) {
        // The size has to come first, because an entry option with no entry before it is refused,
        // and the photo pushed next is needed because entries without one are refused too. A
        // finished form reads: -s 8x6 --fit a.jpg.
        form.insert(form.begin(), {"-s", "8x6"});
        form.push_back("a.jpg");
        const CommandLine line = Parse(form);
        // ASSERT leaves the test here on a wrong count, so entries[0] below is not read from an
        // empty vector.
        ASSERT_EQ(line.args.entries.size(), 1u);
        // With neither --out nor --format given, the expected entry saves next to the photo and in
        // the photo's format.
        ResizeEntry entry = SizedEntry("8", "6").ToOriginal().SameFormat();
        // The options are replaced as a whole, so an additional option set by the command line
        // makes the comparison fail, as a missing one does.
        entry.options = expected;
        // form[2] is the option word itself, after "-s" and "8x6", so a failure shows which form
        // went wrong.
        EXPECT_TRUE(line.args.entries[0] == entry) << form[2];
      }
      // Only a spelling that takes a text can be given a bad one. The parser is called directly
      // with "?" to learn its reason, and the options it parses into are thrown away.
      if (spelling.value == nullptr) {
        ResizeOptions untouched;
        std::string reason;
        try {
          option.parse("?", untouched);
        } catch (const engine::OptionError& e) {
          reason = e.what();
        }
        // The command line must wrap the parser's reason in its own words. With --quality that
        // reads: invalid argument '?' for '--quality': expected a whole number from 1 to 100.
        EXPECT_EQ(Refusal({"-s", "8x6", std::string("--") + spelling.name + "=?", "a.jpg"}),
                  std::string("invalid argument '?' for '--") + spelling.name + "': " + reason);
      }
    }
  }
}

// Entries on the command line, each with the options after it, in the fields a resize list file
// has; the operands wherever they stand, as getopt_long takes them.
TEST(EntryOptions, EachEntryTakesTheOptionsAfterIt) {
  // One command line mixes the accepted forms: a capital X in the size, "--sm" cut short for
  // --smooth, arguments glued to their letter (-p50, -s2x2) or standing apart, and photos between
  // options. The repeated --keep-aspect must do no harm, and after "--" the word "-c.jpg" is a
  // photo despite its dash.
  const CommandLine line = Parse({"-s",
                                  "800X600",
                                  "--fit",
                                  "--sm",
                                  "-q",
                                  "80",
                                  "-f",
                                  "JPG",
                                  "-o",
                                  "out",
                                  "a.jpg",
                                  "-p50",
                                  "--only-shrink",
                                  "b.png",
                                  "-s2x2",
                                  "--keep-aspect",
                                  "--keep-aspect",
                                  "--background=#a0b1c2",
                                  "--",
                                  "-c.jpg"});
  // "JPG" is expected to come out as ".jpg", in lower case with the dot a list file has.
  ResizeEntry fitted = SizedEntry("800", "600").SavePath("out").Format(".jpg");
  fitted.options.mode = engine::SizeMode::kFit;
  fitted.options.resampling = engine::Resampling::kSmooth;
  fitted.options.quality = 80;
  // A percentage sits in the width with "100" as the height, and the mode tells it from a size in
  // pixels. The height does not mean full height: batch_cli_test.cpp gets 2x1 from a 4x2 photo
  // with these same fields.
  ResizeEntry half = SizedEntry("50", "100").ToOriginal().SameFormat();
  half.options.mode = engine::SizeMode::kPercent;
  half.options.only_shrink = true;
  // KeepAspect is a field of the entry itself, unlike the background, which belongs to its
  // options. "#a0b1c2" becomes 0xA0B1C2, with red in the highest of the three bytes.
  ResizeEntry boxed = SizedEntry("2", "2").KeepAspect().ToOriginal().SameFormat();
  boxed.options.background = 0xA0B1C2;
  ASSERT_EQ(line.args.entries.size(), 3u);
  // Comparing whole entries also shows that nothing leaks from one to the next: the quality of 80
  // and the smoothing stay with the first.
  EXPECT_TRUE(line.args.entries[0] == fitted);
  EXPECT_TRUE(line.args.entries[1] == half);
  EXPECT_TRUE(line.args.entries[2] == boxed);
  EXPECT_THAT(line.args.operands, ElementsAre("a.jpg", "b.png", "-c.jpg"));
  EXPECT_FALSE(line.args.has_resize_list);
}

TEST(ToolOptions, SetTheRunAndItsLog) {
  // These options depend on one another: --keep-tree needs -R, and -R is accepted only when the
  // entries come from -r or from options, which makes "dir" a photo operand. --color without a
  // value means always, and the k of "1k" multiplies by 1024.
  const CommandLine line = Parse({"-j", "3", "--memory=1k", "--shard=1/4", "-R", "--keep-tree",
                                  "-n", "--log-format=json", "--color", "-r", "list.ini", "dir"});
  EXPECT_EQ(line.request, CommandLine::Request::kRun);
  const Arguments& a = line.args;
  EXPECT_EQ(a.jobs, 3u);
  EXPECT_EQ(a.memory, 1024u);
  EXPECT_EQ(a.shard.index, 1u);
  EXPECT_EQ(a.shard.count, 4u);
  EXPECT_TRUE(a.recursive && a.keep_tree && a.dry_run && a.has_resize_list);
  EXPECT_EQ(a.log_format, LogFormat::kJson);
  EXPECT_EQ(a.color, ColorMode::kAlways);
  EXPECT_EQ(a.resize_list, "list.ini");
  EXPECT_THAT(a.operands, ElementsAre("dir"));

  // The second line checks what the first cannot: the text log as default, a color given by value,
  // and two bare operands, which are the photo list and the resize list in that order.
  const Arguments lists = Parse({"--color=never", "--memory=2G", "p.ini", "r.ini"}).args;
  EXPECT_EQ(lists.color, ColorMode::kNever);
  // The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int can
  // hold.
  EXPECT_EQ(lists.memory, std::uint64_t{2} << 30);
  EXPECT_EQ(lists.log_format, LogFormat::kText);
  EXPECT_THAT(lists.operands, ElementsAre("p.ini", "r.ini"));
}

// --help and --version answer as soon as they are read: what follows is not looked at, what
// came before is.
TEST(ToolOptions, HelpAndVersionComeBeforeTheOperands) {
  EXPECT_EQ(Parse({"--help", "--frobnicate"}).request, CommandLine::Request::kHelp);
  // "--vers" is enough to name --version, and the single operand after it, which would otherwise
  // be refused for lacking a resize list, goes unread.
  EXPECT_EQ(Parse({"--vers", "x"}).request, CommandLine::Request::kVersion);
  // With the order turned round the bad word is met first, so its error wins over --help. The size
  // in the next check behaves the same way.
  EXPECT_EQ(Refusal({"--frobnicate", "--help"}), "unrecognized option '--frobnicate'");
  EXPECT_EQ(Refusal({"-s", "0x0", "--help"}),
            "invalid size '0x0': expected WIDTHxHEIGHT, as 800x600");
  try {
    Parse({"--color=sometimes"});
    // Reached only when Parse does not throw; without it an accepted "sometimes" would let the
    // test pass unnoticed.
    ADD_FAILURE() << "taken";
  } catch (const UsageError& e) {
    // Details() holds the list of valid values apart from what(), which carries just the line
    // checked in the bad_color case. Words on one row are alternatives for the same setting.
    EXPECT_EQ(e.Details(),
              "Valid arguments are:\n  - 'always', 'yes', 'force'\n  - 'never', 'no', 'none'\n"
              "  - 'auto', 'tty', 'if-tty'\n");
  }
}

// Splits at newlines and drops them. A newline at the very end adds no empty last line, blank
// lines in between are kept, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the line of --help that lists `head` ("--fit", "-q, --quality=N"), or -1 when none
// or more than one does.
int HelpLine(const std::vector<std::string>& lines, const std::string& head) {
  // -1 means not found yet, -2 found more than once, and anything else is the index of the single
  // match.
  int found = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t start = line.find_first_not_of(' ');
    // The head must start at the first non-blank character and be followed by a space, so
    // "--quality" does not match a line listing "--quality=N". The order of the tests matters: the
    // last compare starts past the head, a position known to lie within the line only because the
    // head has just matched.
    if (start == std::string::npos || line.compare(start, head.size(), head) != 0 ||
        line.compare(start + head.size(), 1, " ") != 0) {
      continue;
    }
    // The first match stores its index. A second turns it into -2, and a third leaves it there
    // because -2 is not -1.
    found = found == -1 ? static_cast<int>(i) : -2;
  }
  return found < 0 ? -1 : found;
}

// --help lists each spelling of each entry option once, its text after the head and its further
// lines below, indented; the spellings stand in the options' order.
TEST(Help, ListsEveryEntryOptionInItsOrder) {
  // The 3 is the job count the text is to show; the last check of this test looks for it.
  const std::vector<std::string> lines = Lines(HelpText(3));
  std::vector<std::pair<int, int>> places;  // order, line
  for (const OptionKey& option : engine::OptionKeys()) {
    for (const OptionSpelling& s : option.spellings) {
      // Builds the head as the help prints it: "-q, --quality=N" with a letter and an argument,
      // plain "--fit" with neither.
      std::string head = s.short_name != 0 ? std::string("-") + s.short_name + ", " : "";
      head += std::string("--") + s.name;
      if (s.argument != nullptr) head += std::string("=") + s.argument;
      SCOPED_TRACE(head);
      const int at = HelpLine(lines, head);
      // Stops the test before `at` is used as an index, since -1 would read outside the vector.
      ASSERT_GE(at, 0);
      const std::vector<std::string> help = Lines(engine::OptionText(s.help));
      ASSERT_FALSE(help.empty());
      // The leading space makes sure the first help line is set apart from the head and does not
      // run into it.
      EXPECT_THAT(lines[at], ::testing::EndsWith(" " + help[0]));
      for (std::size_t i = 1; i < help.size(); ++i) {
        // Further help lines must start at column 28 exactly; a changed column width in the help
        // has to be changed here too.
        EXPECT_EQ(lines[at + i], std::string(28, ' ') + help[i]);
      }
      places.emplace_back(option.order, at);
    }
  }
  std::stable_sort(places.begin(), places.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
  EXPECT_THAT(HelpText(3), HasSubstr("(its affinity and cgroup CPU quota), here 3\n"));
}

}  // namespace
}  // namespace pixtrel::tools
