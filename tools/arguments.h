#pragma once

// pixtrel-batch's command line: its options (its own, and the entry options of the table of
// engine/resize_options.h), read into what a run needs, and the --help that lists them.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/entries.h"
#include "engine/resize_options.h"
#include "tools/batch_log.h"

namespace pixtrel::tools {

enum class ColorMode { kAuto, kAlways, kNever };

enum class LogFormat { kText, kJson };

// What a command line asks a run for.
struct Arguments {
  ColorMode color = ColorMode::kAuto;
  LogFormat log_format = LogFormat::kText;
  bool dry_run = false;
  bool has_resize_list = false;
  std::string resize_list;
  std::vector<engine::ResizeEntry> entries;  // from --size and --percent
  std::vector<std::string> operands;
  unsigned jobs = 0;
  bool recursive = false;
  bool keep_tree = false;
  Shard shard;
  std::uint64_t memory = 0;  // 0: the run's default
  std::string journal;       // --journal
  bool resume = false;
  std::string undo;   // --undo: the journal to take back
  std::string watch;  // --watch: the folder
};

// A command line that cannot run. what() is the message, for after the program's name on
// standard error; Details() the lines that follow it there, if any, before the hint at --help.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message, std::string details = {})
      : std::runtime_error(message), details_(std::move(details)) {}
  const std::string& Details() const { return details_; }

 private:
  std::string details_;
};

// What a command line asks for: a run of `args`, or --help or --version (given before anything
// wrong, which is not read then).
struct CommandLine {
  enum class Request { kRun, kHelp, kVersion };
  Request request = Request::kRun;
  Arguments args;
};

// Reads argv[1] to argv[argc - 1] as getopt_long does (options and operands in any order, long
// options abbreviated to any unambiguous start, "--" ending the options), permuting argv. Throws
// UsageError for a command line that cannot run. Uses getopt's global state: one call at a time.
CommandLine ParseArguments(int argc, char** argv);

// One option the command line takes, as the shell completion and the manual page list it.
struct ListedOption {
  const char* name;  // the long form without its "--"
  char short_name;   // or 0
  int argument;      // no_argument, required_argument or optional_argument, as getopt.h has them
  // Where it stands among the entry options (engine::OptionKey::order), or -1 for the options that
  // are not about an entry.
  int entry_order;
  // The entry option it spells and how; null for the options of pixtrel-batch's own.
  const engine::OptionKey* option = nullptr;
  const engine::OptionSpelling* spelling = nullptr;
};

// Every option: pixtrel-batch's own in the order of --help, then each spelling of each entry
// option in the table's order.
std::vector<ListedOption> ListedOptions();

// The text of --help, stating `cpus` as the default number of jobs.
std::string HelpText(unsigned cpus);

// The text of --version.
std::string VersionText();

}  // namespace pixtrel::tools
