// pixtrel-batch: the batch run from the command line, on a photo list file and a resize list file,
// or on photos, folders and entries given as arguments.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/journal.h"
#include "engine/paths.h"
#include "engine/run_batch.h"
#include "imaging/process_limits.h"
#include "lists/folder_scan.h"
#include "lists/list_files.h"
#include "lists/run_journals.h"
#include "lists/watch_run.h"
#include "tools/arguments.h"
#include "tools/console.h"
#include "tools/json_log.h"
#include "tools/text_log.h"

namespace {

using namespace pixtrel;
using namespace pixtrel::tools;

// Exit statuses.
constexpr int kExitAllWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitTrouble = 2;  // usage, unreadable list, a size that is not a number
constexpr int kExitInterrupted = 128 + SIGINT;

// Set from the SIGINT handler; the run checks it between pairs.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { g_stop.store(true); }

void InstallInterruptHandler(int signal = SIGINT) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The first Ctrl-C asks the run to stop after the pair in progress; SA_RESETHAND lets a second
  // one end the program at once.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

bool UseColor(ColorMode mode) {
  if (mode != ColorMode::kAuto) return mode == ColorMode::kAlways;
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0') &&
         !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

[[noreturn]] void Fail(const std::string& message, int status = kExitTrouble) {
  PrintProblem(message);
  std::exit(status);
}

// The photo rows of PHOTO operands: a file as it is, a folder's photos with -R, and without it
// nothing, as cp does. Returns how many folders or things beneath them were left out.
std::size_t AddPhotoOperands(const Arguments& args, std::vector<engine::PhotoEntry>& photos) {
  std::size_t left_out = 0;
  for (const std::string& path : args.operands) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      photos.emplace_back(engine::ExtractFileName(path), path);
      continue;
    }
    if (!args.recursive) {
      PrintProblem("-R not specified; omitting directory '" + path + "'");
      ++left_out;
      continue;
    }
    lists::ScanOptions scan;
    scan.keep_tree = args.keep_tree;
    scan.on_photos = [&](std::vector<engine::PhotoEntry>&& found) {
      photos.insert(photos.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
    };
    scan.on_problem = [&](const lists::ScanProblem& problem) {
      WarnSkipping(problem.path, problem.reason);
      ++left_out;
    };
    lists::ScanFolder(path, scan);
  }
  return left_out;
}

// Row i runs in shard i mod N: the shards differ by at most one row, neighbouring rows (often
// photos of one size from one folder) spread over all shards, and a row keeps its shard when rows
// are added at the end of the list.
std::vector<engine::PhotoEntry> TakeShard(std::vector<engine::PhotoEntry> photos, Shard shard) {
  if (shard.count == 1) return photos;
  std::vector<engine::PhotoEntry> mine;
  for (std::size_t i = shard.index; i < photos.size(); i += shard.count) {
    mine.push_back(std::move(photos[i]));
  }
  return mine;
}

// Photos the run will skip, so that the user learns at once why a photo gives no file. Returns
// which rows were named.
std::vector<bool> WarnAboutMissingPhotos(const std::vector<engine::PhotoEntry>& photos) {
  std::vector<bool> named(photos.size());
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (const char* reason = MissingReason(photos[i].path)) {
      WarnSkipping(photos[i].path, reason);
      named[i] = true;
    }
  }
  return named;
}

// A list file of no rows is most likely no list file at all (another kind of file, or text without
// a single "[section]" line); a run of it would do nothing and say nothing.
void RequireRows(std::size_t rows, const std::string& path, const char* row_kind) {
  if (rows == 0) {
    Fail(path + ": no " + row_kind + " rows (the file has no [section] line)", kExitSomeFailed);
  }
}

// Where the Width or Height text that `error` is about stands, as "<list>: the Height of resize row
// 2: ", or "" when no entry gives that error. The run converts Height before Width, entry by entry,
// so the first entry and key that fail are the ones it stopped at.
std::string ConversionPlace(const engine::ConversionError& error,
                            const std::vector<engine::ResizeEntry>& entries,
                            const std::string& list) {
  if (list.empty()) return "";  // entries of the command line are checked as they are parsed
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const auto& [key, text] :
         {std::pair{"Height", &entries[i].height}, std::pair{"Width", &entries[i].width}}) {
      try {
        engine::StrToInt(*text);
      } catch (const engine::ConversionError& e) {
        if (std::strcmp(e.what(), error.what()) != 0) return "";
        return list + ": the " + key + " of resize row " + std::to_string(i + 1) + ": ";
      }
    }
  }
  return "";
}

// The arguments of the command line; --help, --version and a usage error end the program here.
Arguments ReadCommandLine(int argc, char** argv) {
  try {
    const CommandLine line = ParseArguments(argc, argv);
    if (line.request == CommandLine::Request::kHelp) {
      std::fputs(HelpText(imaging::UsableCpus()).c_str(), stdout);
      std::exit(kExitAllWritten);
    }
    if (line.request == CommandLine::Request::kVersion) {
      std::fputs(VersionText().c_str(), stdout);
      std::exit(kExitAllWritten);
    }
    return line.args;
  } catch (const UsageError& e) {
    PrintProblem(e.what());
    std::fputs(e.Details().c_str(), stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    std::exit(kExitTrouble);
  }
}

// The rows a run takes: from the two list files, or from the resize list file or the entries of
// the command line and the photo operands. `left_out` counts the folders and what is beneath them
// that were left out; a list file that cannot be read, or holds no rows, ends the program.
struct Rows {
  std::vector<engine::PhotoEntry> photos;
  std::vector<engine::ResizeEntry> entries;
  std::string resize_list;  // the file the entries come from, "" for the command line's
  std::size_t left_out = 0;
  // With --shard, the whole list's index of each photo row taken; else empty.
  std::vector<std::size_t> shard_rows;
};

Rows LoadRows(const Arguments& args) {
  Rows rows;
  const bool photo_list = !args.has_resize_list && args.entries.empty();
  rows.resize_list = photo_list ? args.operands[1] : args.resize_list;
  try {
    if (photo_list) {
      rows.photos = lists::LoadPhotoList(args.operands[0]);
      rows.entries = lists::LoadResizeList(rows.resize_list);
      RequireRows(rows.photos.size(), args.operands[0], "photo");
      RequireRows(rows.entries.size(), rows.resize_list, "resize");
    } else {
      rows.entries = args.has_resize_list ? lists::LoadResizeList(rows.resize_list) : args.entries;
      if (args.has_resize_list) RequireRows(rows.entries.size(), rows.resize_list, "resize");
      rows.left_out = AddPhotoOperands(args, rows.photos);
    }
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (args.shard.count != 1) {
    for (std::size_t i = args.shard.index; i < rows.photos.size(); i += args.shard.count) {
      rows.shard_rows.push_back(i);
    }
  }
  rows.photos = TakeShard(std::move(rows.photos), args.shard);
  return rows;
}

// --undo: each file and directory of the journal on standard output, as it was taken back or
// kept and why. All of them removed (or gone before): exit 0; some kept: 1.
int Undo(const Arguments& args) {
  engine::UndoResult undone;
  try {
    undone = engine::UndoJournal(args.undo, args.dry_run);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  using Result = engine::UndoItem::Result;
  std::size_t kept = 0;
  const auto print = [&](const engine::UndoItem& item, const char* what) {
    std::string line;
    switch (item.result) {
      case Result::kRemoved:
        line = "removed ";
        break;
      case Result::kWouldRemove:
        line = "would remove ";
        break;
      case Result::kGone:
        line = "gone ";
        break;
      case Result::kChanged:
      case Result::kNotEmpty:
      case Result::kFailed:
        ++kept;
        line = "kept ";
        break;
    }
    line += what + ("'" + item.path + "'");
    if (!item.reason.empty()) {
      line += ": " + item.reason;
    } else if (item.result == Result::kGone) {
      line += ": moved or removed since the run";
    } else if (item.result == Result::kNotEmpty) {
      line += ": it holds files the run did not write";
    }
    std::printf("%s\n", Shown(line).c_str());
  };
  for (const engine::UndoItem& item : undone.files) print(item, "");
  std::size_t files_kept = kept;
  for (const engine::UndoItem& item : undone.directories) print(item, "directory ");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write error on standard output");
  if (files_kept != 0) {
    PrintProblem("kept " + std::to_string(files_kept) + " of " +
                 std::to_string(undone.files.size()) + " files: changed since the run");
  }
  return kept == 0 ? kExitAllWritten : kExitSomeFailed;
}

// --watch: runs what lands in the folder until SIGINT or SIGTERM, with the journal given or the
// watch's own under the state directory.
int Watch(const Arguments& args, const std::vector<engine::ResizeEntry>& entries,
          engine::RunReport& log, engine::RunOptions options) {
  lists::WatchRun run;
  run.folder = args.watch;
  run.recursive = args.recursive;
  run.keep_tree = args.keep_tree;
  run.entries = entries;
  run.journal = args.journal;
  options.on_progress = {};
  run.options = std::move(options);
  run.on_problem = [](const lists::WatchProblem& problem) {
    PrintProblem("'" + problem.path + "' " + problem.message);
  };
  InstallInterruptHandler(SIGTERM);
  try {
    if (run.journal.empty()) {
      run.journal = lists::DefaultWatchJournal(run.folder, run.recursive, run.keep_tree, entries);
      if (run.journal.empty()) {
        Fail("give the watch a '--journal': neither XDG_STATE_HOME nor HOME names a folder");
      }
      lists::MakeStateDirectory(engine::ExtractFileDir(run.journal));
    }
    const lists::WatchResult result = lists::RunWatch(run, log);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write error on standard output");
    PrintProblem("stopped watching '" + args.watch + "': " + std::to_string(result.photos) +
                 " photos taken in, " + std::to_string(result.files_written) + " files written");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return kExitAllWritten;
}

}  // namespace

int main(int argc, char** argv) {
  // Log stamps use the user's date and time format; nothing else depends on the locale.
  std::setlocale(LC_TIME, "");
  const Arguments args = ReadCommandLine(argc, argv);
  if (!args.undo.empty()) return Undo(args);
  const Rows rows = LoadRows(args);
  const std::vector<bool> named_missing = WarnAboutMissingPhotos(rows.photos);
  const std::size_t pairs = rows.photos.size() * rows.entries.size();

  ProgressBar bar(isatty(STDERR_FILENO) != 0);
  ConsoleLog text_log(UseColor(args.color), named_missing, bar);
  JsonLog json_log(args.dry_run, args.shard, pairs, named_missing, bar);
  engine::RunReport& log = args.log_format == LogFormat::kJson
                               ? static_cast<engine::RunReport&>(json_log)
                               : static_cast<engine::RunReport&>(text_log);
  engine::RunOptions options;
  options.on_progress = [&bar](const engine::RunProgress& progress) { bar.Update(progress); };
  options.stop = &g_stop;
  options.jobs = args.jobs;
  options.dry_run = args.dry_run;
  options.memory_budget = args.memory;
  InstallInterruptHandler();
  if (!args.watch.empty()) return Watch(args, rows.entries, log, std::move(options));

  engine::RunResult result;
  try {
    result = args.journal.empty()
                 ? engine::RunBatch(rows.photos, rows.entries, log, options)
                 : engine::RunJournaled(args.journal, args.resume, rows.photos, rows.entries, log,
                                        options, rows.shard_rows, [](const std::string& path) {
                                          return std::string(SkippedReason(path));
                                        });
  } catch (const engine::ConversionError& e) {
    bar.Erase();
    Fail(ConversionPlace(e, rows.entries, rows.resize_list) + e.what());
  } catch (const engine::JournalExistsError& e) {
    bar.Erase();
    Fail(std::string(e.what()) + " (--resume goes on with it)");
  } catch (const std::exception& e) {
    bar.Erase();
    Fail(e.what());
  }
  bar.Erase();

  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write error on standard output");
  if (result.stopped) {
    PrintProblem("stopped after " + std::to_string(result.pairs_done) + " of " +
                 std::to_string(pairs) + " photo and entry pairs");
    return kExitInterrupted;
  }
  // A resumed run's pairs done before count as written.
  const bool all_written =
      rows.left_out == 0 && result.files_written + result.pairs_skipped == pairs;
  return all_written ? kExitAllWritten : kExitSomeFailed;
}
