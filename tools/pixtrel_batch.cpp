// pixtrel-batch: the batch run from the command line, on a photo list file and a resize list file.

#include <getopt.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engine/activity_log.h"
#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/paths.h"
#include "engine/run_batch.h"
#include "imaging/formats.h"
#include "lists/list_files.h"

#ifndef PIXTREL_VERSION
#define PIXTREL_VERSION "unknown"
#endif

namespace {

using namespace pixtrel;

constexpr const char* kProgram = "pixtrel-batch";

// Exit statuses.
constexpr int kExitAllWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitTrouble = 2;  // usage, unreadable list, a size that is not a number
constexpr int kExitInterrupted = 128 + SIGINT;

// Set from the SIGINT handler; the run checks it between pairs.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { g_stop.store(true); }

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The first Ctrl-C asks the run to stop after the pair in progress; SA_RESETHAND lets a second
  // one end the program at once.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

void PrintTryHelp() { std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram); }

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  PrintTryHelp();
  std::exit(kExitTrouble);
}

// The extensions of the table of formats, read or written, as lines of at most 79 characters.
void PrintFormats() {
  for (const bool written : {false, true}) {
    std::string line = written ? "Formats written:" : "\nFormats read:";
    for (const imaging::Format& format : imaging::Formats()) {
      if (written && format.encode == nullptr) continue;
      for (const std::string_view extension : format.extensions) {
        if (line.size() + 2 + extension.size() > 79 - (line.front() == '\n')) {
          std::printf("%s\n", line.c_str());
          line = " ";
        }
        line += " .";
        line += extension;
      }
    }
    std::printf("%s\n", line.c_str());
  }
}

void PrintHelp() {
  std::printf(
      "Usage: %1$s [OPTION]... PHOTOLIST RESIZELIST\n"
      "  or:  %1$s [OPTION]... --resize-list=RESIZELIST PHOTO...\n"
      "Resize every photo of the photo list file PHOTOLIST (or every PHOTO given)\n"
      "by every entry of the resize list file RESIZELIST, writing one new image file\n"
      "per photo and entry. No existing file is ever overwritten: a taken name gets\n"
      "(2), (3) and so on before its extension.\n"
      "\n"
      "  -r, --resize-list=FILE  take the resize entries from FILE and the photos from\n"
      "                            the command line, in the order given\n"
      "      --color[=WHEN]      colour the log lines: red for problems, blue for files\n"
      "                            written; WHEN is 'always' (the default when WHEN is\n"
      "                            left out), 'auto' or 'never'\n"
      "  -j, --jobs=N            prepare at most N photo and entry pairs at once\n"
      "                            (default: one per processor core); the files,\n"
      "                            names and log are the same for every N\n"
      "      --help              display this help and exit\n"
      "      --version           output version information and exit\n"
      "\n"
      "The log goes to standard output, one line per file written or problem met.\n"
      "Without --color, or with --color=auto, the lines are coloured only when\n"
      "standard output is a terminal and NO_COLOR is not set. A progress bar goes to\n"
      "standard error when it is a terminal. Ctrl-C stops the run after the photo\n"
      "and entry in progress, leaving no partial file; a second Ctrl-C ends at once.\n"
      "\n"
      "Exit status:\n"
      " 0    if every photo and entry gave its file,\n"
      " 1    if some gave none (a red log line, or a photo file that does not exist),\n"
      " 2    on a usage error, a list file that cannot be read, or a Width or Height\n"
      "      that is not a number (the run stops there),\n"
      " 130  if stopped by Ctrl-C.\n",
      kProgram);
  PrintFormats();
}

void PrintVersion() { std::printf("%s (Pixtrel) %s\n", kProgram, PIXTREL_VERSION); }

enum class ColorMode { kAuto, kAlways, kNever };

ColorMode ParseColorMode(const char* arg) {
  if (arg == nullptr) return ColorMode::kAlways;
  const std::string when = arg;
  if (when == "always" || when == "yes" || when == "force") return ColorMode::kAlways;
  if (when == "never" || when == "no" || when == "none") return ColorMode::kNever;
  if (when == "auto" || when == "tty" || when == "if-tty") return ColorMode::kAuto;
  std::fprintf(stderr,
               "%s: invalid argument '%s' for '--color'\n"
               "Valid arguments are:\n"
               "  - 'always', 'yes', 'force'\n"
               "  - 'never', 'no', 'none'\n"
               "  - 'auto', 'tty', 'if-tty'\n",
               kProgram, arg);
  PrintTryHelp();
  std::exit(kExitTrouble);
}

bool UseColor(ColorMode mode) {
  if (mode != ColorMode::kAuto) return mode == ColorMode::kAlways;
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0') &&
         !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

// File names may hold control characters; on a terminal they are shown as "?" so that a name can
// neither move the cursor nor change the colours.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

std::string FormatDuration(std::chrono::seconds duration) {
  const long long total = duration.count();
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

// Counts terminal columns as UTF-8 characters (wide characters are rare in file names).
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The last `columns` characters of `text`, with "..." in front when it had to be cut.
std::string KeepTail(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  if (columns <= 3) return std::string(columns, '.');
  std::size_t start = text.size();
  for (std::size_t kept = 0; start > 0 && kept < columns - 3;) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++kept;
  }
  std::string tail = "...";
  tail.append(text, start);
  return tail;
}

// One line on standard error, redrawn in place: pairs done of all, a bar, elapsed and remaining
// time, the photo being worked on.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled), start_(Clock::now()) {}

  void Update(const engine::RunProgress& progress) {
    if (!enabled_) return;
    progress_ = progress;
    have_progress_ = true;
    // Drawing every pair of a fast run would cost more than the run itself.
    const auto now = Clock::now();
    if (shown_ && progress.done != progress.total &&
        now - last_draw_ < std::chrono::milliseconds(100)) {
      return;
    }
    Draw();
  }

  void Erase() {
    if (!enabled_ || !shown_) return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

  void Redraw() {
    if (enabled_ && have_progress_) Draw();
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Draw() {
    const auto now = Clock::now();
    last_draw_ = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
    std::string left = "--:--";
    if (progress_.done > 0 && progress_.total >= progress_.done) {
      const double per_pair =
          std::chrono::duration<double>(now - start_).count() / static_cast<double>(progress_.done);
      left = FormatDuration(std::chrono::seconds(static_cast<long long>(
          per_pair * static_cast<double>(progress_.total - progress_.done) + 0.5)));
    }
    const std::string counts =
        std::to_string(progress_.done) + "/" + std::to_string(progress_.total);
    constexpr std::size_t kBarWidth = 20;
    const std::size_t filled =
        progress_.total == 0
            ? kBarWidth
            : kBarWidth * std::min(progress_.done, progress_.total) / progress_.total;
    std::string line = counts;
    line.append(" [").append(filled, '#').append(kBarWidth - filled, '-').append("] ");
    line.append(FormatDuration(elapsed)).append(" elapsed, ").append(left).append(" left");
    const std::size_t width = TerminalWidth();
    // The last column stays free: writing into it makes some terminals wrap.
    if (Columns(line) + 3 < width) {
      line.append("  ").append(
          KeepTail(Printable(progress_.photo_path), width - Columns(line) - 3));
    }
    if (Columns(line) >= width) line = counts;
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    shown_ = true;
  }

  static std::size_t TerminalWidth() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  bool enabled_;
  Clock::time_point start_;
  Clock::time_point last_draw_{};
  engine::RunProgress progress_;
  bool have_progress_ = false;
  bool shown_ = false;
};

// The activity log on standard output, in run order: a file written in blue, a problem in red.
class ConsoleLog : public engine::RunReport {
 public:
  ConsoleLog(bool color, bool terminal, ProgressBar& bar)
      : color_(color), terminal_(terminal), bar_(bar) {}

  void PairFinished(const engine::PairOutcome& outcome) override {
    bar_.Erase();
    const std::string line = engine::LogLine(outcome);
    const std::string text = terminal_ ? Printable(line) : line;
    const char* start = "";
    if (color_) start = outcome.status == engine::PairStatus::kWritten ? "\033[34m" : "\033[31m";
    const char* end = *start != '\0' ? "\033[0m" : "";
    std::printf("%s%s%s\n", start, text.c_str(), end);
    // Flushed line by line, so that the log keeps its place between redraws of the bar and a
    // reader at the other end of a pipe sees each file as it is written.
    std::fflush(stdout);
    bar_.Redraw();
  }

 private:
  bool color_;
  bool terminal_;
  ProgressBar& bar_;
};

struct Arguments {
  ColorMode color = ColorMode::kAuto;
  bool has_resize_list = false;
  std::string resize_list;
  std::vector<std::string> operands;
  unsigned jobs = 0;
};

// A whole number from 1 to 1024 (more threads than that only cost memory).
unsigned ParseJobs(const char* arg) {
  const std::string text = arg;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 1024) {
    UsageError("invalid number of jobs: '" + text + "'");
  }
  return static_cast<unsigned>(value);
}

Arguments ParseArguments(int argc, char** argv) {
  enum { kColorOption = 256, kHelpOption, kVersionOption };
  static const option kLongOptions[] = {
      {"resize-list", required_argument, nullptr, 'r'},
      {"jobs", required_argument, nullptr, 'j'},
      {"color", optional_argument, nullptr, kColorOption},
      {"help", no_argument, nullptr, kHelpOption},
      {"version", no_argument, nullptr, kVersionOption},
      {nullptr, 0, nullptr, 0},
  };
  Arguments args;
  opterr = 0;  // our own messages, under the program's name rather than argv[0]
  for (;;) {
    const int c = getopt_long(argc, argv, ":r:j:", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'r':
        args.resize_list = optarg;
        args.has_resize_list = true;
        break;
      case 'j':
        args.jobs = ParseJobs(optarg);
        break;
      case kColorOption:
        args.color = ParseColorMode(optarg);
        break;
      case kHelpOption:
        PrintHelp();
        std::exit(kExitAllWritten);
      case kVersionOption:
        PrintVersion();
        std::exit(kExitAllWritten);
      case ':': {
        const std::string arg = argv[optind - 1];
        if (arg.rfind("--", 0) == 0) UsageError("option '" + arg + "' requires an argument");
        UsageError(std::string("option requires an argument -- '") + static_cast<char>(optopt) +
                   "'");
      }
      default: {
        const std::string arg = argv[optind - 1];
        if (arg.rfind("--", 0) != 0) {
          UsageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
        // A known long option given an argument it does not take.
        if (optopt != 0) {
          UsageError("option '" + arg.substr(0, arg.find('=')) + "' doesn't allow an argument");
        }
        UsageError("unrecognized option '" + arg + "'");
      }
    }
  }
  for (int i = optind; i < argc; ++i) args.operands.push_back(argv[i]);

  if (args.has_resize_list) {
    if (args.operands.empty()) UsageError("missing photo operand after the resize list");
  } else if (args.operands.empty()) {
    UsageError("missing operand");
  } else if (args.operands.size() == 1) {
    UsageError("missing resize list operand after '" + args.operands[0] + "'");
  } else if (args.operands.size() > 2) {
    UsageError("extra operand '" + args.operands[2] + "'");
  }
  return args;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::exit(kExitTrouble);
}

// Photos the run will skip, so that the user learns why a photo gave no file.
void WarnAboutMissingPhotos(const std::vector<engine::PhotoEntry>& photos) {
  for (const engine::PhotoEntry& photo : photos) {
    struct stat st {};
    const char* reason = nullptr;
    if (::stat(photo.path.c_str(), &st) != 0) {
      reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      reason = S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file";
    }
    if (reason != nullptr) {
      std::fprintf(stderr, "%s: skipping '%s': %s\n", kProgram, Printable(photo.path).c_str(),
                   reason);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Log stamps use the user's date and time format; nothing else depends on the locale.
  std::setlocale(LC_TIME, "");
  const Arguments args = ParseArguments(argc, argv);

  std::vector<engine::PhotoEntry> photos;
  std::vector<engine::ResizeEntry> entries;
  try {
    if (!args.has_resize_list) {
      photos = lists::LoadPhotoList(args.operands[0]);
      entries = lists::LoadResizeList(args.operands[1]);
    } else {
      entries = lists::LoadResizeList(args.resize_list);
      for (const std::string& path : args.operands) {
        photos.push_back(engine::PhotoEntry{engine::ExtractFileName(path), path});
      }
    }
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (!entries.empty()) WarnAboutMissingPhotos(photos);

  ProgressBar bar(isatty(STDERR_FILENO) != 0);
  ConsoleLog log(UseColor(args.color), isatty(STDOUT_FILENO) != 0, bar);
  engine::RunOptions options;
  options.on_progress = [&bar](const engine::RunProgress& progress) { bar.Update(progress); };
  options.stop = &g_stop;
  options.jobs = args.jobs;
  InstallInterruptHandler();

  engine::RunResult result;
  try {
    result = engine::RunBatch(photos, entries, log, options);
  } catch (const std::exception& e) {
    bar.Erase();
    Fail(e.what());
  }
  bar.Erase();

  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write error on standard output");
  if (result.stopped) {
    std::fprintf(stderr, "%s: stopped after %zu of %zu photo and entry pairs\n", kProgram,
                 result.pairs_done, photos.size() * entries.size());
    return kExitInterrupted;
  }
  return result.files_written == photos.size() * entries.size() ? kExitAllWritten : kExitSomeFailed;
}
