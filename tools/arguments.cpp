/*
 * Turns the command line into a checked CommandLine and writes the --help and --version texts. The
 * program's own options sit in one table and the engine's entry options in another; both are
 * merged into a single list, which feeds getopt_long and is what ListedOptions hands out. Each
 * option is applied to a Parser as soon as it is read, so an entry option sets the entry that the
 * last --size or --percent started. Rules between options and operands are checked once the whole
 * line has been read. Bad input leaves as a UsageError, and the help is built from the same
 * tables.
 */
#include "tools/arguments.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "engine/output.h"
#include "engine/paths.h"
#include "engine/resize_options.h"
#include "imaging/formats.h"
#include "tools/console.h"

#ifndef PIXTREL_VERSION
// VersionText joins this to its neighbours as adjacent string literals, so a build that defines it
// must give a quoted string, not a bare number.
#define PIXTREL_VERSION "unknown"
#endif

namespace pixtrel::tools {

namespace {

// A whole decimal number above zero, as the sizes of an entry take it.
bool IsPositiveDecimal(const std::string& text) {
  // Nine digits at most keeps the value at 999999999 or below, which fits an int, so std::stoi
  // below cannot throw. "0" and "000" pass the digit test and fall at the last one.
  if (text.empty() || text.size() > 9) return false;
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(text) > 0;
}

// A new entry as a resize list file would hold it: next to the photo, in its own format, until
// the entry options say otherwise.
engine::ResizeEntry NewEntry(const std::string& width, const std::string& height) {
  // The "Yes" of save_to_original and of same_format are the two defaults that --out and --format
  // turn to "No", each filling in the path or format beside it.
  return {.width = width,
          .height = height,
          .same_size = "No",
          .keep_aspect = "No",
          .save_to_original = "Yes",
          .save_path = "",
          .same_format = "Yes",
          .file_format = ""};
}

// Splits at the first x of either case: "800x600" gives "800" and "600". In "800x600x2" the height
// is "600x2", which the digit test refuses.
engine::ResizeEntry SizeEntry(const std::string& arg) {
  const std::size_t x = arg.find_first_of("xX");
  const std::string width = arg.substr(0, x);
  // Without an x the width is the whole argument and the height is left empty, so "800" is refused
  // by the check below rather than taken as a square.
  const std::string height = x == std::string::npos ? "" : arg.substr(x + 1);
  if (!IsPositiveDecimal(width) || !IsPositiveDecimal(height)) {
    throw UsageError("invalid size '" + arg + "': expected WIDTHxHEIGHT, as 800x600");
  }
  return NewEntry(width, height);
}

// The percent travels in the width field beside a fixed height of "100": 50 gives width "50" and
// height "100". The mode set here is also what StartEntry looks at to note the entry as a
// --percent one.
engine::ResizeEntry PercentEntry(const std::string& arg) {
  if (!IsPositiveDecimal(arg)) {
    throw UsageError("invalid percent '" + arg + "': expected a number above 0");
  }
  engine::ResizeEntry entry = NewEntry(arg, "100");
  entry.options.mode = engine::SizeMode::kPercent;
  return entry;
}

// "jpg", ".JPG": the extension of a format the table can write.
std::string OutputFormat(const std::string& arg) {
  // "JPG", "jpg" and ".Jpg" all become ".jpg". The test for empty text must come first, since
  // front() of an empty string is undefined.
  std::string extension = engine::ToLowerAscii(arg);
  if (extension.empty() || extension.front() != '.') extension = "." + extension;
  // The engine's lookup, not this function: without the qualifier the call would recurse.
  if (engine::OutputFormat(extension) == nullptr) {
    std::string known;
    for (const imaging::Format* format : imaging::OutputFormats()) {
      for (const std::string_view e : format->OutputExtensions()) {
        known += (known.empty() ? "" : ", ") + std::string(e);
      }
    }
    // The list in the message comes from the table of formats, so it needs no care when a format
    // is added.
    throw UsageError("invalid format '" + arg + "': expected one of " + known);
  }
  return extension;
}

// A whole number from 1 to 1024 (more threads than that only cost memory).
unsigned ParseJobs(const std::string& text) {
  // strtol leaves `end` at the first character it could not use, so "4x" stops at the x and is
  // refused.
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
  // make a good number look bad.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, because `end` then already points at the closing zero byte.
  if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 1024) {
    throw UsageError("invalid number of jobs: '" + text + "'");
  }
  return static_cast<unsigned>(value);
}

// A positive number of bytes, optionally followed by K, M or G (either case) for 1024, 1024^2 or
// 1024^3 of them.
std::uint64_t ParseMemory(const std::string& text) {
  // Splits the text into digits and whatever follows: "512M" gives "512" and "M", a shift of 20
  // and so 536870912 bytes.
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const std::string suffix = text.substr(digits);
  // Stays -1 for a suffix that is not known, such as "KB" or "T", which the check below refuses.
  int shift = -1;
  if (suffix.empty()) shift = 0;
  if (suffix == "K" || suffix == "k") shift = 10;
  if (suffix == "M" || suffix == "m") shift = 20;
  if (suffix == "G" || suffix == "g") shift = 30;
  errno = 0;
  // Only the digits are passed on. strtoull itself would take a leading blank or a minus sign, and
  // would wrap "-1" round to a huge number.
  const unsigned long long value = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  // The order counts: `shift < 0` has to be ruled out before the limit is shifted, as a negative
  // shift is undefined. Comparing with the limit shifted down finds an overflow before it happens:
  // with G the greatest number taken is 17179869183.
  if (digits == 0 || shift < 0 || errno != 0 || value == 0 ||
      value > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
    throw UsageError("invalid memory size: '" + text + "'");
  }
  return std::uint64_t{value} << shift;
}

// "K/N": two whole numbers in decimal digits with 0 <= K < N. Shard K is the one that Kubernetes
// numbers JOB_COMPLETION_INDEX = K, counting from 0.
Shard ParseShard(const std::string& text) {
  const auto number = [](const std::string& digits, std::size_t& value) {
    // Eighteen digits always fit an unsigned long long, so std::stoull cannot throw out of range.
    // Signs and blanks, which it would accept, are refused here.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    value = std::stoull(digits);
    return true;
  };
  const std::size_t slash = text.find('/');
  Shard shard;
  // Read from left to right: the slash must exist before the text is cut there, and both numbers
  // must be filled in before they are compared. "3/4" passes and "4/4" does not; "0/0" falls at
  // the last test, so the count is never 0. "1/2/3" fails because "2/3" is not all digits.
  if (slash == std::string::npos || !number(text.substr(0, slash), shard.index) ||
      !number(text.substr(slash + 1), shard.count) || shard.index >= shard.count) {
    throw UsageError("invalid shard '" + text + "': expected K/N, whole numbers with 0 <= K < N");
  }
  return shard;
}

// The match is exact, so "JSON" is refused.
LogFormat ParseLogFormat(const std::string& format) {
  if (format == "text") return LogFormat::kText;
  if (format == "json") return LogFormat::kJson;
  throw UsageError("invalid log format '" + format + "': expected 'text' or 'json'");
}

// getopt_long gives a null argument for a bare --color, which must be caught before a std::string
// is made from it. WHEN has to be joined by "=": in "--color auto" the word auto is an operand.
ColorMode ParseColorMode(const char* arg) {
  if (arg == nullptr) return ColorMode::kAlways;
  const std::string when = arg;
  if (when == "always" || when == "yes" || when == "force") return ColorMode::kAlways;
  if (when == "never" || when == "no" || when == "none") return ColorMode::kNever;
  if (when == "auto" || when == "tty" || when == "if-tty") return ColorMode::kAuto;
  throw UsageError("invalid argument '" + when + "' for '--color'",
                   "Valid arguments are:\n"
                   "  - 'always', 'yes', 'force'\n"
                   "  - 'never', 'no', 'none'\n"
                   "  - 'auto', 'tty', 'if-tty'\n");
}

// The argument of an option that names a file or folder, which may not be empty.
std::string Named(const char* text, const char* option, const char* what) {
  // The checks at the end tell "not given" from "given" by whether these strings are empty, so
  // "--undo=" let through here would count as no --undo at all.
  if (*text == '\0') throw UsageError("option '" + std::string(option) + "' needs " + what);
  return text;
}

// The option that says how the photo meets the entry's size. --percent starts an entry in one of
// its modes, and --keep-aspect (a fixed field) is another way of meeting the size, so an entry
// takes one of --percent, --keep-aspect and the option's own flags (--fit, --fill) at most.
const engine::OptionKey& SizeModeOption() {
  // Looked up on the first call and kept as a reference from then on, so the engine's row must
  // live as long as the program. StartEntry and KeepAspect both use its key, which puts their
  // marks in the same slot as those of the mode flags.
  static const engine::OptionKey& option = engine::FindOptionKey("Mode");
  return option;
}

// One reading of a command line.
class Parser {
 public:
  // Keeps the pointer, not a copy: the array must outlive the parser. getopt_long may reorder the
  // same array while options are read.
  explicit Parser(char** argv) : argv_(argv) {}

  // The result so far. It is public because the functions in kToolArguments write straight into
  // it.
  CommandLine line;

  // The entry the entry options set: the one the last --size or --percent started.
  engine::ResizeEntry& Current() {
    // back() of an empty vector is undefined, so an entry option that comes before any --size or
    // --percent has to stop here.
    if (line.args.entries.empty()) {
      throw UsageError("option '" + std::string(argv_[optind - 1]) +
                       "' sets an entry: give --size or --percent before it");
    }
    // The reference points into the vector and is good only until StartEntry adds another entry,
    // so take it anew for each option.
    return line.args.entries.back();
  }

  void StartEntry(engine::ResizeEntry entry) {
    // Has to be read before the entry is moved from on the next line.
    const bool percent = entry.options.mode == engine::SizeMode::kPercent;
    line.args.entries.push_back(std::move(entry));
    // One map is added for each entry, so flags_.back() always belongs to the entry that Current()
    // returns. Entries must not be added in any other way.
    flags_.emplace_back();
    // Marks the mode as taken from the start, so that a --fit, --fill or --keep-aspect after
    // --percent is refused as a conflict.
    if (percent) flags_.back()[SizeModeOption().key] = "--percent";
  }

  // Notes that `spelling` (a flag, as "--fit") sets `option` of the current entry: two flags that
  // set one option differently cannot both apply to one entry.
  void TakeFlag(const engine::OptionKey& option, const std::string& spelling) {
    // Called only for its exception: with no entry started, flags_ is empty too and back() below
    // would be undefined.
    Current();
    // operator[] creates an empty string for an option with no flag yet, so empty means not set.
    std::string& set = flags_.back()[option.key];
    // The same flag twice is accepted, as in "--fit --fit"; "--fit --fill" is not, and the message
    // names both in the order given.
    if (!set.empty() && set != spelling) {
      throw UsageError("options '" + set + "' and '" + spelling +
                       "' cannot both apply to one entry");
    }
    set = spelling;
  }

  void KeepAspect() {
    // Taken under the mode option although it sets a field outside the entry's options: that
    // shared slot is what makes it clash with --fit, --fill and --percent.
    TakeFlag(SizeModeOption(), "--keep-aspect");
    Current().keep_aspect = "Yes";
  }

  // Sets an option of the current entry from its text, as a resize list file would.
  void SetOption(const engine::OptionKey& option, const std::string& text,
                 const std::string& spelling) {
    // Outside the try block: a missing entry is already a UsageError and needs no rewording.
    engine::ResizeEntry& entry = Current();
    try {
      option.parse(text, entry.options);
    } catch (const engine::OptionError& e) {
      // The engine's error knows the value but not how the user wrote the option, so the spelling
      // is put in front of its reason.
      throw UsageError("invalid argument '" + text + "' for '" + spelling + "': " + e.what());
    }
  }

 private:
  char** argv_;
  // By entry: the flag that set each option, by its key.
  std::vector<std::map<std::string, std::string>> flags_;
};

// Where an argument of pixtrel-batch's own is listed in --help.
enum class Section { kList, kEntry, kOther };

// One option of pixtrel-batch's own (not one of the table of entry options).
struct ToolArgument {
  // Without the two dashes; Head and the error messages add them. getopt_long is handed this very
  // pointer, so it must stay valid, as a literal does.
  const char* name;
  // 0 when there is only a long form; ParseArguments then leaves it out of the short options and
  // Head prints blanks in its place.
  char short_name;
  int has_argument;      // no_argument, required_argument or optional_argument
  // Null for no_argument, where Head never reads it.
  const char* argument;  // its name in --help
  Section section;
  int order;         // among the entry options (engine::OptionKey::order), for kEntry
  const char* help;  // as OptionSpelling::help; "{cpus}" is the default number of jobs
  void (*apply)(Parser& parser, const char* text);
};

// A row here is enough for an option to be both parsed and listed in --help. Rows of kList and
// kOther are printed in the order they stand in; those of kEntry are sorted by `order` among the
// engine's options. The lambdas capture nothing, so they convert to plain function pointers, and
// `text` is null when no argument was given.
constexpr ToolArgument kToolArguments[] = {
    {"resize-list", 'r', required_argument, "FILE", Section::kList, 0,
     "take the resize entries from FILE and the photos from\nthe command line, in the order given",
     [](Parser& p, const char* text) {
       p.line.args.resize_list = text;
       // Kept apart from the name, so that an empty "--resize-list=" still counts as given when
       // the operands are checked.
       p.line.args.has_resize_list = true;
     }},
    {"size", 's', required_argument, "WxH", Section::kEntry, 1,
     "a W x H canvas, the photo stretched to it (as 800x600)",
     [](Parser& p, const char* text) { p.StartEntry(SizeEntry(text)); }},
    {"percent", 'p', required_argument, "N", Section::kEntry, 2,
     "N percent of the photo's own size",
     [](Parser& p, const char* text) { p.StartEntry(PercentEntry(text)); }},
    {"keep-aspect", 0, no_argument, nullptr, Section::kEntry, 15,
     "keep the aspect ratio on the W x H canvas, centred\nbetween bars of the background colour",
     [](Parser& p, const char*) { p.KeepAspect(); }},
    {"format", 'f', required_argument, "EXT", Section::kEntry, 40,
     "write EXT (one of the formats written, below) rather\nthan the photo's own format",
     [](Parser& p, const char* text) {
       // Asked for first, so without an entry the user hears about that before any complaint about
       // the format.
       engine::ResizeEntry& entry = p.Current();
       entry.same_format = "No";
       entry.file_format = OutputFormat(text);
     }},
    {"out", 'o', required_argument, "DIR", Section::kEntry, 1000,
     "write into DIR (made when missing) rather than next to\neach photo",
     [](Parser& p, const char* text) {
       engine::ResizeEntry& entry = p.Current();
       if (*text == '\0') throw UsageError("option '--out' needs a directory");
       entry.save_to_original = "No";
       entry.save_path = text;
     }},
    {"color", 0, optional_argument, "WHEN", Section::kOther, 0,
     "colour the log lines: red for problems, blue for files\nwritten; WHEN is 'always' (the "
     "default when WHEN is\nleft out), 'auto' or 'never'",
     [](Parser& p, const char* text) { p.line.args.color = ParseColorMode(text); }},
    {"jobs", 'j', required_argument, "N", Section::kOther, 0,
     "prepare at most N photo and entry pairs at once;\nthe files, names and log are the same "
     "for every\nN. Default: one per processor the process may\nuse (its affinity and cgroup CPU "
     "quota), here {cpus}",
     [](Parser& p, const char* text) { p.line.args.jobs = ParseJobs(text); }},
    {"recursive", 'R', no_argument, nullptr, Section::kOther, 0,
     "take every photo beneath a PHOTO that is a folder:\na folder's photos in natural order "
     "(img2 before\nimg10), then its sub-folders one by one; hidden\nnames are skipped, and "
     "whatever cannot be read is\nnamed on standard error and left out",
     [](Parser& p, const char*) { p.line.args.recursive = true; }},
    {"keep-tree", 0, no_argument, nullptr, Section::kOther, 0,
     "with -R, mirror each photo's sub-folder below the\nsave path of every entry that saves "
     "into one",
     [](Parser& p, const char*) { p.line.args.keep_tree = true; }},
    {"shard", 0, required_argument, "K/N", Section::kOther, 0,
     "run only the photo rows whose index (from 0, in\nlist order, after -R) leaves remainder K "
     "when\ndivided by N; the N shards 0 to N-1 together run\nevery row once, and may write into "
     "one folder",
     [](Parser& p, const char* text) { p.line.args.shard = ParseShard(text); }},
    {"dry-run", 'n', no_argument, nullptr, Section::kOther, 0,
     "write nothing (no file, no folder) and log what a\nrun would: the names of the files it "
     "would write,\n(2) and all, and the problems it would meet, with\nthe exit status it would "
     "have; photos are still\nread, but not resized",
     [](Parser& p, const char*) { p.line.args.dry_run = true; }},
    {"log-format", 0, required_argument, "FORMAT", Section::kOther, 0,
     "the log on standard output: 'text' (the default)\nor 'json', one JSON object per line as "
     "below",
     [](Parser& p, const char* text) { p.line.args.log_format = ParseLogFormat(text); }},
    {"memory", 0, required_argument, "SIZE", Section::kOther, 0,
     "hold at most SIZE bytes of pictures at once, with\nthe files read and written and the "
     "codecs' own\nmemory; a suffix K, M or G counts 1024, 1024^2 or\n1024^3 (e.g. 512M, 1G); "
     "default: half of the\nmemory available at the start. A picture larger\nthan SIZE still "
     "runs, alone",
     [](Parser& p, const char* text) { p.line.args.memory = ParseMemory(text); }},
    {"journal", 0, required_argument, "FILE", Section::kOther, 0,
     "record every outcome in FILE (made, never replaced),\nwith the size and SHA-256 of each "
     "file written",
     [](Parser& p, const char* text) { p.line.args.journal = Named(text, "--journal", "a file"); }},
    {"resume", 0, no_argument, nullptr, Section::kOther, 0,
     "with --journal, go on with the run FILE records:\npairs whose files are still there as "
     "written are\nnot done again, so the files are those of a run\nthat was never stopped",
     [](Parser& p, const char*) { p.line.args.resume = true; }},
    {"undo", 0, required_argument, "FILE", Section::kOther, 0,
     "remove the files the journal FILE records as\nwritten, each only while its bytes are the "
     "ones\nwritten, and the folders the run made once empty;\nprint what was removed and what "
     "kept (with -n,\nwhat would be)",
     [](Parser& p, const char* text) {
       p.line.args.undo = Named(text, "--undo", "a journal file");
     }},
    {"watch", 0, required_argument, "DIR", Section::kOther, 0,
     "run every photo that lands in DIR (with -R, in its\nsub-folders too) once it is complete, "
     "until\nSIGINT or SIGTERM; the journal (--journal, else\none of its own in "
     "$XDG_STATE_HOME/pixtrel/watches)\nkeeps a restarted watch from doing a photo twice",
     [](Parser& p, const char* text) { p.line.args.watch = Named(text, "--watch", "a folder"); }},
    {"help", 0, no_argument, nullptr, Section::kOther, 0, "display this help and exit",
     [](Parser& p, const char*) { p.line.request = CommandLine::Request::kHelp; }},
    {"version", 0, no_argument, nullptr, Section::kOther, 0, "output version information and exit",
     [](Parser& p, const char*) { p.line.request = CommandLine::Request::kVersion; }},
};

// An option getopt_long is given, with what it does when it is one of pixtrel-batch's own.
struct Accepted {
  // For an option of the engine's table `tool` stays null, and the option and spelling in `listed`
  // are set instead; Apply relies on one or the other being there.
  ListedOption listed;
  const ToolArgument* tool = nullptr;
};

// The position in this list becomes the number getopt_long returns for a long option, so numbers
// must be read back against the same list. The rows hold addresses in both tables, which therefore
// have to outlive it.
std::vector<Accepted> AcceptedOptions() {
  std::vector<Accepted> accepted;
  for (const ToolArgument& tool : kToolArguments) {
    // -1 marks an option that does not set an entry, as its `order` in the table has no meaning.
    const int order = tool.section == Section::kEntry ? tool.order : -1;
    accepted.push_back({{tool.name, tool.short_name, tool.has_argument, order}, &tool});
  }
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    for (const engine::OptionSpelling& spelling : option.spellings) {
      // A spelling with a value of its own is a flag that stands for that value, so it takes no
      // argument; one without needs its text from the command line.
      const int argument = spelling.value != nullptr ? no_argument : required_argument;
      accepted.push_back(
          {{spelling.name, spelling.short_name, argument, option.order, &option, &spelling}});
    }
  }
  return accepted;
}

// getopt_long returns a long option's index past every character.
constexpr int kFirstLongValue = 256;

// Three cases: an own option runs its function, an engine option with an argument is parsed from
// `text`, and a flag is parsed from the value its spelling carries, with `text` ignored.
void Apply(Parser& parser, const Accepted& accepted, const char* text) {
  if (accepted.tool != nullptr) return accepted.tool->apply(parser, text);
  const engine::OptionKey& option = *accepted.listed.option;
  const engine::OptionSpelling& spelling = *accepted.listed.spelling;
  const std::string name = std::string("--") + spelling.name;
  if (spelling.value == nullptr) return parser.SetOption(option, text, name);
  // Before the value is set, so that a clash with an earlier flag is reported and not silently
  // overwritten.
  parser.TakeFlag(option, name);
  parser.SetOption(option, spelling.value, name);
}

// The message for what getopt_long refused: `c` is ':' for a missing argument, else '?'.
[[noreturn]] void RefuseOption(int c, char** argv) {
  const std::string arg = argv[optind - 1];
  const bool long_form = arg.rfind("--", 0) == 0;
  // getopt_long answers ':' rather than '?' here only because ParseArguments starts the short
  // options with a colon.
  if (c == ':') {
    if (long_form) throw UsageError("option '" + arg + "' requires an argument");
    throw UsageError(std::string("option requires an argument -- '") + static_cast<char>(optopt) +
                     "'");
  }
  if (!long_form) {
    throw UsageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
  }
  // A known long option given an argument it does not take.
  if (optopt != 0) {
    // For a known option optopt holds its number, which is never 0 as the numbers start at 256;
    // for an unknown name it is 0. "--resume=yes" is cut at the "=" so that the message names
    // '--resume'.
    throw UsageError("option '" + arg.substr(0, arg.find('=')) + "' doesn't allow an argument");
  }
  throw UsageError("unrecognized option '" + arg + "'");
}

// --undo stands alone; --resume goes on with a --journal; a watch always goes on with its journal
// and writes.
void CheckJournalOptions(const Arguments& args) {
  if (!args.undo.empty()) {
    if (!args.operands.empty()) throw UsageError("extra operand '" + args.operands[0] + "'");
    // --dry-run is not in this list: with --undo it asks what would be removed.
    if (args.has_resize_list || !args.entries.empty() || !args.journal.empty() || args.resume ||
        !args.watch.empty()) {
      throw UsageError("option '--undo' takes the journal's files back and runs nothing else");
    }
  }
  if (args.resume && args.journal.empty()) throw UsageError("option '--resume' needs '--journal'");
  if (!args.watch.empty()) {
    if (args.resume) throw UsageError("a watch goes on with its journal without '--resume'");
    if (args.dry_run) throw UsageError("options '--watch' and '--dry-run' cannot be used together");
    // "0/1" is the whole list, so it passes beside --watch.
    if (args.shard.count != 1) {
      throw UsageError("options '--watch' and '--shard' cannot be used together");
    }
  }
}

// The operands, and the options that need others, as the ways of running take them.
void CheckOperands(const Arguments& args) {
  // Called when everything has been read, so the order of options on the command line makes no
  // difference to these rules.
  CheckJournalOptions(args);
  // An undo has no photos or entries, and the chain below would refuse it with "missing operand".
  if (!args.undo.empty()) return;
  if (args.has_resize_list && !args.entries.empty()) {
    throw UsageError("entries come from --resize-list or from --size and --percent, not both");
  }
  // Comes before the other forms because a watch takes its photos from the folder: it needs
  // entries from somewhere, but no operands.
  if (!args.watch.empty()) {
    if (!args.has_resize_list && args.entries.empty()) {
      throw UsageError("option '--watch' needs '--resize-list' or entries");
    }
    if (!args.operands.empty()) throw UsageError("extra operand '" + args.operands[0] + "'");
  } else if (args.has_resize_list) {
    if (args.operands.empty()) throw UsageError("missing photo operand after the resize list");
  } else if (!args.entries.empty()) {
    if (args.operands.empty()) throw UsageError("missing photo operand after the entries");
  } else if (args.operands.empty()) {
    throw UsageError("missing operand");
  } else if (args.operands.size() == 1) {
    // With neither a resize list option nor entries, the operands must be exactly two files, the
    // photo list and then the resize list. A third one is the first too many, hence operands[2]
    // below.
    throw UsageError("missing resize list operand after '" + args.operands[0] + "'");
  } else if (args.operands.size() > 2) {
    throw UsageError("extra operand '" + args.operands[2] + "'");
  }
  // This leaves the form with two list files, whose operands are not photos, so there is no folder
  // for -R to walk.
  if (args.recursive && !args.has_resize_list && args.entries.empty() && args.watch.empty()) {
    throw UsageError(
        "option '--recursive' takes folders among PHOTO operands, which come with "
        "'--resize-list' or entries");
  }
  if (args.keep_tree && !args.recursive) {
    throw UsageError("option '--keep-tree' needs '--recursive'");
  }
}

}  // namespace

// The same list in the same order as the parser uses, without the functions that apply the
// options.
std::vector<ListedOption> ListedOptions() {
  std::vector<ListedOption> listed;
  for (const Accepted& accepted : AcceptedOptions()) listed.push_back(accepted.listed);
  return listed;
}

// Throws UsageError for the first thing wrong. The order is fixed: build the option tables, apply
// the options one by one, collect the operands, then check the combination.
CommandLine ParseArguments(int argc, char** argv) {
  const std::vector<Accepted> accepted = AcceptedOptions();
  std::vector<option> long_options;
  std::string short_options = ":";  // ':' for a missing argument, told apart from '?'
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    const ListedOption& listed = accepted[i].listed;
    // With the null flag pointer getopt_long returns the last field, so the option at index 2
    // comes back as 258 and can never be mistaken for a short option's character.
    long_options.push_back(
        {listed.name, listed.argument, nullptr, kFirstLongValue + static_cast<int>(i)});
    if (listed.short_name != 0) {
      short_options += listed.short_name;
      // "jobs" adds "j:" and "recursive" just "R"; the colon is what makes getopt_long read an
      // argument.
      if (listed.argument == required_argument) short_options += ':';
    }
  }
  // getopt_long finds the end of the table by this row of zeros.
  long_options.push_back({nullptr, 0, nullptr, 0});

  Parser parser(argv);
  optind = 0;  // a fresh start, should an earlier call have read another command line
  opterr = 0;  // our own messages, under the program's name rather than argv[0]
  for (;;) {
    // GNU getopt_long moves operands behind the options as it goes, so "a.jpg --size=8x6" works,
    // unless POSIXLY_CORRECT is set, when it stops at the first operand.
    const int c = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (c == -1) break;
    const Accepted* found = nullptr;
    if (c >= kFirstLongValue) {
      found = &accepted[static_cast<std::size_t>(c - kFirstLongValue)];
    } else if (c != ':' && c != '?') {
      for (const Accepted& a : accepted) {
        // The search goes on after a match, so a short name must be unique across both tables: of
        // two equal ones the last would win.
        if (a.listed.short_name == c) found = &a;
      }
    }
    // Still null for ':' and '?', the two answers that mean getopt_long refused the argument.
    if (found == nullptr) RefuseOption(c, argv);
    Apply(parser, *found, optarg);
    // --help and --version return before the operands are checked, so they work on a line that is
    // otherwise incomplete. A mistake to their left has already been thrown, and whatever stands
    // to their right is not read.
    if (parser.line.request != CommandLine::Request::kRun) return parser.line;
  }
  // From optind on only operands are left, including everything after a "--".
  for (int i = optind; i < argc; ++i) parser.line.args.operands.push_back(argv[i]);
  CheckOperands(parser.line.args);
  return parser.line;
}

namespace {

// "  -q, --quality=N" as --help lists an option.
std::string Head(const char* name, char short_name, int has_argument, const char* argument) {
  // The six blanks are as wide as "  -q, ", which lines up the long names whether or not there is
  // a short one.
  std::string head = short_name != 0 ? std::string("  -") + short_name + ", " : "      ";
  head += std::string("--") + name;
  // Added only when the option takes an argument: the name is null otherwise, and appending a null
  // pointer is undefined.
  if (has_argument == required_argument) head += std::string("=") + argument;
  if (has_argument == optional_argument) head += std::string("[=") + argument + "]";
  return head;
}

// One option's lines of --help: its head, its text from the 27th column on (or two blanks after
// a longer head), and each line the text goes on to indented to the 29th.
std::string HelpLines(const std::string& head, const std::string& help) {
  constexpr std::size_t kTextColumn = 26;
  std::string lines = head;
  // "  -j, --jobs=N" is 14 characters long and gets 12 blanks; a head of 26 or more gets two and
  // pushes its text to the right.
  lines += head.size() < kTextColumn ? std::string(kTextColumn - head.size(), ' ') : "  ";
  for (const char c : help) {
    lines += c;
    // Blanks follow every line break, so a help text must not end with one or it would leave a
    // line of blanks.
    if (c == '\n') lines += std::string(kTextColumn + 2, ' ');
  }
  return lines + "\n";
}

std::string ToolLines(Section section, unsigned cpus) {
  std::string lines;
  for (const ToolArgument& tool : kToolArguments) {
    if (tool.section != section) continue;
    std::string help = tool.help;
    if (const std::size_t at = help.find("{cpus}"); at != std::string::npos) {
      // 6 is the length of "{cpus}". Only the first one in a text is replaced.
      help.replace(at, 6, std::to_string(cpus));
    }
    lines += HelpLines(Head(tool.name, tool.short_name, tool.has_argument, tool.argument), help);
  }
  return lines;
}

// The entry arguments of pixtrel-batch's own and the spellings of the entry options, by order.
std::string EntryLines() {
  // Each option's finished lines are paired with its order, so that rows from the two tables can
  // be sorted together.
  std::vector<std::pair<int, std::string>> lines;
  for (const ToolArgument& tool : kToolArguments) {
    if (tool.section != Section::kEntry) continue;
    lines.emplace_back(
        tool.order,
        HelpLines(Head(tool.name, tool.short_name, tool.has_argument, tool.argument), tool.help));
  }
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    for (const engine::OptionSpelling& s : option.spellings) {
      const int has_argument = s.value != nullptr ? no_argument : required_argument;
      lines.emplace_back(option.order,
                         HelpLines(Head(s.name, s.short_name, has_argument, s.argument),
                                   engine::OptionText(s.help)));
    }
  }
  // Stable, so options of equal order keep the sequence in which they were added: own options
  // before the engine's, and the spellings of one option as its table has them.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& line : lines) text += line.second;
  return text;
}

// The extensions of the table of formats, read or offered as output formats, as lines of at most
// 79 characters.
std::string FormatsText() {
  // Gathered as pointers so that the loop below can walk either this list or the output formats.
  std::vector<const imaging::Format*> read;
  for (const imaging::Format& format : imaging::Formats()) read.push_back(&format);
  std::string text;
  for (const bool written : {false, true}) {
    // The line break in front of "Formats read:" leaves a blank line between this part and the
    // text above it.
    std::string line = written ? "Formats written:" : "\nFormats read:";
    for (const imaging::Format* format : written ? imaging::OutputFormats() : read) {
      for (const std::string_view extension :
           written ? format->OutputExtensions() : format->extensions) {
        if (line.size() + 2 + extension.size() > 79 - (line.front() == '\n')) {
          text += line + "\n";
          // With the blank and dot added below, the first extension of a continued line is
          // indented by two blanks.
          line.assign(1, ' ');
        }
        line += " .";
        line += extension;
      }
    }
    // Writes out the last line of each list, which the loop leaves unfinished.
    text += line + "\n";
  }
  return text;
}

// The three forms are those CheckOperands accepts with photos or lists as operands; --undo and
// --watch appear only among the options.
std::string UsageText() {
  const std::string program = kProgram;
  return "Usage: " + program + " [OPTION]... PHOTOLIST RESIZELIST\n" + "  or:  " + program +
         " [OPTION]... --resize-list=RESIZELIST PHOTO...\n" + "  or:  " + program +
         " [OPTION]... --size=WxH [ENTRY OPTION]... PHOTO...\n" +
         "Resize every photo of the photo list file PHOTOLIST (or every PHOTO given)\n"
         "by every entry of the resize list file RESIZELIST (or every entry given by\n"
         "--size or --percent), writing one new image file per photo and entry. No\n"
         "existing file is ever overwritten: a taken name gets (2), (3) and so on before\n"
         "its extension.\n"
         "\n";
}

// TakeFlag enforces the rule in the last two lines, so the text has to change with it, or with any
// new flag that sets the mode.
constexpr const char* kEntriesIntroduction =
    "Entries on the command line (instead of a resize list file); each --size or\n"
    "--percent starts an entry, and the entry options after it set that entry.\n"
    "A --size entry takes one of --fit, --fill and --keep-aspect at most, a\n"
    "--percent entry none of them:\n";

// Typed by hand, unlike the option lists: a change to the log's fields, their order or the escapes
// needs the same change here.
constexpr const char* kLogsText =
    "The log goes to standard output, one line per file written or problem met.\n"
    "Without --color, or with --color=auto, the lines are coloured only when\n"
    "standard output is a terminal and NO_COLOR is not set. A progress bar goes to\n"
    "standard error when it is a terminal. Ctrl-C stops the run after the photo\n"
    "and entry in progress, leaving no partial file; a second Ctrl-C ends at once.\n"
    "\n"
    "With --log-format=json each line is an object with the fields, in this order:\n"
    "  status       written, read_failed, resize_failed, save_path_invalid,\n"
    "               unsupported_format, write_failed, photo_missing or stopped\n"
    "  photo_index  photo row from 0 in the whole list (after -R, before --shard)\n"
    "  photo        the photo's path\n"
    "  entry_index  resize row from 0 (null for photo_missing)\n"
    "  output       the file written (written), or the name it was to have\n"
    "               (write_failed); else null\n"
    "  reason       what went wrong, for a person; null for written\n"
    "  time         UTC, as 2026-12-15T13:12:16.123Z\n"
    "  dry_run      true with --dry-run\n"
    "Fields that do not apply are null (stopped has only reason, time, dry_run).\n"
    "A photo or output path that is not UTF-8 has U+FFFD for each byte that is\n"
    "not, and a field photo_base64 or output_base64 with its exact bytes.\n"
    "Problems outside the run (left-out folders, missing photos) also go to\n"
    "standard error as text; with both logs a photo found missing when the run\n"
    "comes to it is named there, and after a line \"Save path ... is not valid!\"\n"
    "the directory that could not be made and why.\n"
    "\n"
    "A name or other text holding a control character or a byte that is not UTF-8\n"
    "is written in the text log and on standard error with the C escapes of ls -b\n"
    "(\\n, \\t, \\\\ for a backslash, \\033 for escape: octal for the rest); any\n"
    "other text, UTF-8 names among it, byte for byte.\n"
    "\n"
    "A PHOTO that is a folder is left out without -R, as cp does. A photo list row's\n"
    "Folder key, like --keep-tree, puts that photo's files in a sub-folder of the\n"
    "save path.\n";

// The first piece is made a std::string so that the + after it joins text.
std::string ExampleAndExitText() {
  return std::string(
             "Example: fit the photos into 800 x 600 as smooth JPEG files in thumbs/, as a\n"
             "resize list file with that entry would:\n"
             "    ") +
         kProgram +
         " --size=800x600 --fit --smooth --format=jpg --out=thumbs *.jpg\n"
         "\n"
         "Exit status:\n"
         " 0    if every photo and entry gave its file,\n"
         " 1    if some gave none (a red log line, or a photo file that does not exist),\n"
         "      or a folder, or something beneath one, was left out, or a list file\n"
         "      holds no rows (no [section] line: most likely not a list file),\n"
         " 2    on a usage error, a list file that cannot be read or whose Folder leads\n"
         "      out of the save path, or a Width or Height that is not a number (the run\n"
         "      stops there, naming the list file, the row and the key),\n"
         " 130  if stopped by Ctrl-C.\n";
}

}  // namespace

// `cpus` is only shown, as the default of --jobs; nothing is set from it. The formats come last
// and bring their own blank line.
std::string HelpText(unsigned cpus) {
  return UsageText() + ToolLines(Section::kList, cpus) + "\n" + kEntriesIntroduction +
         EntryLines() + "\nOther options:\n" + ToolLines(Section::kOther, cpus) + "\n" + kLogsText +
         ExampleAndExitText() + FormatsText();
}

// PIXTREL_VERSION has no + around it because the compiler joins the three literals into one.
std::string VersionText() { return std::string(kProgram) + " (Pixtrel) " PIXTREL_VERSION "\n"; }

}  // namespace pixtrel::tools
