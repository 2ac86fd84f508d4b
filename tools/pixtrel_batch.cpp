// pixtrel-batch: the batch run from the command line, on a photo list file and a resize list file,
// or on photos, folders and entries given as arguments.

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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/activity_log.h"
#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/journal.h"
#include "engine/output.h"
#include "engine/paths.h"
#include "engine/resize_options.h"
#include "engine/run_batch.h"
#include "engine/utf8.h"
#include "imaging/formats.h"
#include "imaging/process_limits.h"
#include "lists/folder_scan.h"
#include "lists/list_files.h"
#include "lists/watch_run.h"
#include "tools/json_log.h"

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

void InstallInterruptHandler(int signal = SIGINT) {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The first Ctrl-C asks the run to stop after the pair in progress; SA_RESETHAND lets a second
  // one end the program at once.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

// The length of the printable UTF-8 character at text[at], or 0 for a control character (C0, DEL
// or C1, which some terminals take as CSI in its one-byte form 0x9B) or a byte that is not UTF-8.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x20 || lead == 0x7F) return 0;
  const std::size_t length = engine::Utf8SequenceLength(text, at);
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
  return length;
}

// A text for the log or standard error. File names (and the list values and messages that quote
// them) may hold a line break that would forge a log line, or an escape sequence that drives the
// terminal of whoever reads the log. A text of printable UTF-8 only comes back as it is; any other
// is written with the C escapes of `ls -b`: \a \b \t \n \v \f \r, "\\" for a backslash (so that
// an escaped text reads one way only), and three octal digits for every other byte of a control
// character or a byte that is not UTF-8 (\033 for escape, \302\233 for U+009B, \351 for a lone
// Latin-1 e-acute).
std::string Shown(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = PrintableLength(text, at);
    if (length == 0) break;
    at += length;
  }
  if (at == text.size()) return std::string(text);
  std::string shown;
  for (at = 0; at < text.size();) {
    const std::size_t length = PrintableLength(text, at);
    if (length > 0 && text[at] != '\\') {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    const std::size_t bytes =
        length > 0 ? 1 : std::max<std::size_t>(1, engine::Utf8SequenceLength(text, at));
    for (std::size_t i = 0; i < bytes; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
      static constexpr std::string_view kLetters = "abtnvfr";
      shown += '\\';
      if (byte == '\\') {
        shown += '\\';
      } else if (const std::size_t named = kNamed.find(static_cast<char>(byte));
                 named != std::string_view::npos) {
        shown += kLetters[named];
      } else {
        shown += static_cast<char>('0' + (byte >> 6));
        shown += static_cast<char>('0' + ((byte >> 3) & 7));
        shown += static_cast<char>('0' + (byte & 7));
      }
    }
    at += bytes;
  }
  return shown;
}

// One line on standard error under the program's name. Every message goes through here: most name
// a file or quote a list value, which Shown() keeps from forging lines or driving the terminal.
void PrintProblem(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, Shown(message).c_str());
}

void WarnSkipping(const std::string& path, const std::string& reason) {
  PrintProblem("skipping '" + path + "': " + reason);
}

void PrintTryHelp() { std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram); }

[[noreturn]] void UsageError(const std::string& message) {
  PrintProblem(message);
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
          line.assign(1, ' ');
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
      "  or:  %1$s [OPTION]... --size=WxH [ENTRY OPTION]... PHOTO...\n"
      "Resize every photo of the photo list file PHOTOLIST (or every PHOTO given)\n"
      "by every entry of the resize list file RESIZELIST (or every entry given by\n"
      "--size or --percent), writing one new image file per photo and entry. No\n"
      "existing file is ever overwritten: a taken name gets (2), (3) and so on before\n"
      "its extension.\n"
      "\n"
      "  -r, --resize-list=FILE  take the resize entries from FILE and the photos from\n"
      "                            the command line, in the order given\n"
      "\n"
      "Entries on the command line (instead of a resize list file); each --size or\n"
      "--percent starts an entry, and the entry options after it set that entry.\n"
      "A --size entry takes one of --fit, --fill and --keep-aspect at most, a\n"
      "--percent entry none of them:\n"
      "  -s, --size=WxH          a W x H canvas, the photo stretched to it (as 800x600)\n"
      "  -p, --percent=N         N percent of the photo's own size\n"
      "      --fit               scale to fit inside W x H, the output taking the scaled\n"
      "                            size\n"
      "      --fill              scale to cover W x H and crop the centre\n"
      "      --keep-aspect       keep the aspect ratio on the W x H canvas, centred\n"
      "                            between bars of the background colour\n"
      "      --smooth            resample with Lanczos-3 rather than nearest pixel\n"
      "      --only-shrink       never enlarge a photo smaller than the target\n"
      "  -f, --format=EXT        write EXT (one of the formats written, below) rather\n"
      "                            than the photo's own format\n"
      "  -q, --quality=N         %3$s quality from 1 to 100 (default\n"
      "                            90)\n"
      "      --background=#RRGGBB  colour of the bars and under transparency\n"
      "                            (default #FFFFFF)\n"
      "      --metadata=KEPT     what %4$s files keep of the photo's\n"
      "                            EXIF, colour profile and XMP: 'none' (the\n"
      "                            default), 'keep' or 'keepwithoutlocation' (no\n"
      "                            position or place)\n"
      "  -o, --out=DIR           write into DIR (made when missing) rather than next to\n"
      "                            each photo\n"
      "\n"
      "Other options:\n"
      "      --color[=WHEN]      colour the log lines: red for problems, blue for files\n"
      "                            written; WHEN is 'always' (the default when WHEN is\n"
      "                            left out), 'auto' or 'never'\n"
      "  -j, --jobs=N            prepare at most N photo and entry pairs at once;\n"
      "                            the files, names and log are the same for every\n"
      "                            N. Default: one per processor the process may\n"
      "                            use (its affinity and cgroup CPU quota), here %2$u\n"
      "  -R, --recursive         take every photo beneath a PHOTO that is a folder:\n"
      "                            a folder's photos in natural order (img2 before\n"
      "                            img10), then its sub-folders one by one; hidden\n"
      "                            names are skipped, and whatever cannot be read is\n"
      "                            named on standard error and left out\n"
      "      --keep-tree         with -R, mirror each photo's sub-folder below the\n"
      "                            save path of every entry that saves into one\n"
      "      --shard=K/N         run only the photo rows whose index (from 0, in\n"
      "                            list order, after -R) leaves remainder K when\n"
      "                            divided by N; the N shards 0 to N-1 together run\n"
      "                            every row once, and may write into one folder\n"
      "  -n, --dry-run           write nothing (no file, no folder) and log what a\n"
      "                            run would: the names of the files it would write,\n"
      "                            (2) and all, and the problems it would meet, with\n"
      "                            the exit status it would have; photos are still\n"
      "                            read, but not resized\n"
      "      --log-format=FORMAT the log on standard output: 'text' (the default)\n"
      "                            or 'json', one JSON object per line as below\n"
      "      --memory=SIZE       hold at most SIZE bytes of pictures at once, with\n"
      "                            the files read and written and the codecs' own\n"
      "                            memory; a suffix K, M or G counts 1024, 1024^2 or\n"
      "                            1024^3 (e.g. 512M, 1G); default: half of the\n"
      "                            memory available at the start. A picture larger\n"
      "                            than SIZE still runs, alone\n"
      "      --journal=FILE      record every outcome in FILE (made, never replaced),\n"
      "                            with the size and SHA-256 of each file written\n"
      "      --resume            with --journal, go on with the run FILE records:\n"
      "                            pairs whose files are still there as written are\n"
      "                            not done again, so the files are those of a run\n"
      "                            that was never stopped\n"
      "      --undo=FILE         remove the files the journal FILE records as\n"
      "                            written, each only while its bytes are the ones\n"
      "                            written, and the folders the run made once empty;\n"
      "                            print what was removed and what kept (with -n,\n"
      "                            what would be)\n"
      "      --watch=DIR         run every photo that lands in DIR (with -R, in its\n"
      "                            sub-folders too) once it is complete, until\n"
      "                            SIGINT or SIGTERM; the journal (--journal, else\n"
      "                            one of its own in $XDG_STATE_HOME/pixtrel/watches)\n"
      "                            keeps a restarted watch from doing a photo twice\n"
      "      --help              display this help and exit\n"
      "      --version           output version information and exit\n"
      "\n"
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
      "save path.\n"

      "Example: fit the photos into 800 x 600 as smooth JPEG files in thumbs/, as a\n"
      "resize list file with that entry would:\n"
      "    %1$s --size=800x600 --fit --smooth --format=jpg --out=thumbs *.jpg\n"
      "\n"
      "Exit status:\n"
      " 0    if every photo and entry gave its file,\n"
      " 1    if some gave none (a red log line, or a photo file that does not exist),\n"
      "      or a folder, or something beneath one, was left out, or a list file\n"
      "      holds no rows (no [section] line: most likely not a list file),\n"
      " 2    on a usage error, a list file that cannot be read or whose Folder leads\n"
      "      out of the save path, or a Width or Height that is not a number (the run\n"
      "      stops there, naming the list file, the row and the key),\n"
      " 130  if stopped by Ctrl-C.\n",
      kProgram, imaging::UsableCpus(),
      imaging::WrittenFormatNames(imaging::Written::kTakingQuality).c_str(),
      imaging::WrittenFormatNames(imaging::Written::kKeepingMetadata).c_str());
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
  PrintProblem("invalid argument '" + when + "' for '--color'");
  std::fprintf(stderr,
               "Valid arguments are:\n"
               "  - 'always', 'yes', 'force'\n"
               "  - 'never', 'no', 'none'\n"
               "  - 'auto', 'tty', 'if-tty'\n");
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
      line.append("  ").append(KeepTail(Shown(progress_.photo_path), width - Columns(line) - 3));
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

// Which photo rows this process runs: those whose index leaves remainder `index` when divided
// by `count`.
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// Why the run skips the photo at `path`, or null when it is a regular file (links followed).
const char* MissingReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file";
  return nullptr;
}

// Why the run skipped the photo at `path`: asked again after the run found it missing, when it may
// have come back meanwhile.
const char* SkippedReason(const std::string& path) {
  const char* reason = MissingReason(path);
  return reason != nullptr ? reason : "not a regular file";
}

// What both logs write besides their lines: a photo row found missing at its turn is named on
// standard error, unless it was named there before the run started.
class BatchLog : public engine::RunReport {
 public:
  BatchLog(const std::vector<bool>& named_before, ProgressBar& bar)
      : named_before_(named_before), bar_(bar) {}

 protected:
  void NameMissingPhoto(std::size_t photo_index, const std::string& photo_path) {
    if (photo_index < named_before_.size() && named_before_[photo_index]) return;
    bar_.Erase();
    WarnSkipping(photo_path, SkippedReason(photo_path));
    bar_.Redraw();
  }

  const std::vector<bool>& named_before_;  // by photo row
  ProgressBar& bar_;
};

// The activity log on standard output, in run order: a file written in blue, a problem in red.
// Why a save path is not valid goes to standard error after its line, which keeps its fixed words.
class ConsoleLog : public BatchLog {
 public:
  ConsoleLog(bool color, const std::vector<bool>& named_before, ProgressBar& bar)
      : BatchLog(named_before, bar), color_(color) {}

  void PairFinished(const engine::PairOutcome& outcome) override {
    bar_.Erase();
    const std::string text = Shown(engine::LogLine(outcome));
    const char* start = "";
    if (color_) start = outcome.status == engine::PairStatus::kWritten ? "\033[34m" : "\033[31m";
    const char* end = *start != '\0' ? "\033[0m" : "";
    std::printf("%s%s%s\n", start, text.c_str(), end);
    // Flushed line by line, so that the log keeps its place between redraws of the bar and a
    // reader at the other end of a pipe sees each file as it is written.
    std::fflush(stdout);
    if (outcome.status == engine::PairStatus::kSavePathInvalid && !outcome.reason.empty()) {
      PrintProblem("save path '" + outcome.save_path + "': " + outcome.reason);
    }
    bar_.Redraw();
  }
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override {
    NameMissingPhoto(photo_index, photo_path);
  }

 private:
  bool color_;
};

enum class LogFormat { kText, kJson };

// The log as JSON lines (tools/json_log.h), in run order. Photo indices are those of the whole
// list: row i of shard K of N is row K + i * N.
class JsonLog : public BatchLog {
 public:
  JsonLog(bool dry_run, Shard shard, std::size_t pairs, const std::vector<bool>& named_before,
          ProgressBar& bar)
      : BatchLog(named_before, bar), dry_run_(dry_run), shard_(shard), pairs_(pairs) {}

  void PairFinished(const engine::PairOutcome& outcome) override {
    Print(tools::PairJson(outcome, RowOf(outcome.photo_index), dry_run_));
  }
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override {
    NameMissingPhoto(photo_index, photo_path);
    Print(tools::PhotoMissingJson(RowOf(photo_index), photo_path, SkippedReason(photo_path),
                                  dry_run_));
  }
  void RunStopped(std::size_t pairs_done) override {
    Print(tools::StoppedJson("stopped after " + std::to_string(pairs_done) + " of " +
                                 std::to_string(pairs_) + " photo and entry pairs",
                             dry_run_));
  }

 private:
  std::size_t RowOf(std::size_t index) const { return shard_.index + index * shard_.count; }
  void Print(const std::string& line) {
    bar_.Erase();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    bar_.Redraw();
  }

  bool dry_run_;
  Shard shard_;
  std::size_t pairs_;
};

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

// A whole decimal number above zero, as the sizes of an entry take it.
bool IsPositiveDecimal(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(text) > 0;
}

// A new entry as a resize list file would hold it: next to the photo, in its own format, until
// the entry options say otherwise.
engine::ResizeEntry NewEntry(const std::string& width, const std::string& height) {
  return {.width = width,
          .height = height,
          .same_size = "No",
          .keep_aspect = "No",
          .save_to_original = "Yes",
          .save_path = "",
          .same_format = "Yes",
          .file_format = ""};
}

engine::ResizeEntry SizeEntry(const std::string& arg) {
  const std::size_t x = arg.find_first_of("xX");
  const std::string width = arg.substr(0, x);
  const std::string height = x == std::string::npos ? "" : arg.substr(x + 1);
  if (!IsPositiveDecimal(width) || !IsPositiveDecimal(height)) {
    UsageError("invalid size '" + arg + "': expected WIDTHxHEIGHT, as 800x600");
  }
  return NewEntry(width, height);
}

engine::ResizeEntry PercentEntry(const std::string& arg) {
  if (!IsPositiveDecimal(arg))
    UsageError("invalid percent '" + arg + "': expected a number above 0");
  engine::ResizeEntry entry = NewEntry(arg, "100");
  entry.options.mode = engine::SizeMode::kPercent;
  return entry;
}

// "jpg", ".JPG": the extension of a format the table can write.
std::string OutputFormat(const std::string& arg) {
  std::string extension = engine::ToLowerAscii(arg);
  if (extension.empty() || extension.front() != '.') extension = "." + extension;
  if (engine::OutputFormat(extension) == nullptr) {
    std::string known;
    for (const imaging::Format& format : imaging::Formats()) {
      if (format.encode == nullptr) continue;
      for (const std::string_view e : format.extensions) {
        known += (known.empty() ? "" : ", ") + std::string(e);
      }
    }
    UsageError("invalid format '" + arg + "': expected one of " + known);
  }
  return extension;
}

// Sets one option of the entry from its text, as a resize list file would.
void SetOption(engine::ResizeEntry& entry, const char* key, const std::string& text,
               const char* option_name) {
  try {
    engine::FindOptionKey(key).parse(text, entry.options);
  } catch (const engine::OptionError& e) {
    UsageError(std::string("invalid argument '") + text + "' for '" + option_name +
               "': " + e.what());
  }
}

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

// A positive number of bytes, optionally followed by K, M or G (either case) for 1024, 1024^2 or
// 1024^3 of them.
std::uint64_t ParseMemory(const char* arg) {
  const std::string text = arg;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const std::string suffix = text.substr(digits);
  int shift = -1;
  if (suffix.empty()) shift = 0;
  if (suffix == "K" || suffix == "k") shift = 10;
  if (suffix == "M" || suffix == "m") shift = 20;
  if (suffix == "G" || suffix == "g") shift = 30;
  errno = 0;
  const unsigned long long value = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  if (digits == 0 || shift < 0 || errno != 0 || value == 0 ||
      value > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
    UsageError("invalid memory size: '" + text + "'");
  }
  return std::uint64_t{value} << shift;
}

// "K/N": two whole numbers in decimal digits with 0 <= K < N. Shard K is the one that Kubernetes
// numbers JOB_COMPLETION_INDEX = K, counting from 0.
Shard ParseShard(const char* arg) {
  const std::string text = arg;
  const auto number = [](const std::string& digits, std::size_t& value) {
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    value = std::stoull(digits);
    return true;
  };
  const std::size_t slash = text.find('/');
  Shard shard;
  if (slash == std::string::npos || !number(text.substr(0, slash), shard.index) ||
      !number(text.substr(slash + 1), shard.count) || shard.index >= shard.count) {
    UsageError("invalid shard '" + text + "': expected K/N, whole numbers with 0 <= K < N");
  }
  return shard;
}

LogFormat ParseLogFormat(const char* arg) {
  const std::string format = arg;
  if (format == "text") return LogFormat::kText;
  if (format == "json") return LogFormat::kJson;
  UsageError("invalid log format '" + format + "': expected 'text' or 'json'");
}

// --undo stands alone; --resume goes on with a --journal; a watch always goes on with its journal
// and writes.
void CheckJournalOptions(const Arguments& args) {
  if (!args.undo.empty()) {
    if (!args.operands.empty()) UsageError("extra operand '" + args.operands[0] + "'");
    if (args.has_resize_list || !args.entries.empty() || !args.journal.empty() || args.resume ||
        !args.watch.empty()) {
      UsageError("option '--undo' takes the journal's files back and runs nothing else");
    }
  }
  if (args.resume && args.journal.empty()) UsageError("option '--resume' needs '--journal'");
  if (!args.watch.empty()) {
    if (args.resume) UsageError("a watch goes on with its journal without '--resume'");
    if (args.dry_run) UsageError("options '--watch' and '--dry-run' cannot be used together");
    if (args.shard.count != 1)
      UsageError("options '--watch' and '--shard' cannot be used together");
  }
}

Arguments ParseArguments(int argc, char** argv) {
  enum {
    kColorOption = 256,
    kMemoryOption,
    kHelpOption,
    kVersionOption,
    kKeepTreeOption,
    kShardOption,
    kLogFormatOption,
    kFitOption,
    kFillOption,
    kKeepAspectOption,
    kSmoothOption,
    kOnlyShrinkOption,
    kBackgroundOption,
    kMetadataOption,
    kJournalOption,
    kResumeOption,
    kUndoOption,
    kWatchOption,
  };
  static const option kLongOptions[] = {
      {"resize-list", required_argument, nullptr, 'r'},
      {"jobs", required_argument, nullptr, 'j'},
      {"memory", required_argument, nullptr, kMemoryOption},
      {"recursive", no_argument, nullptr, 'R'},
      {"keep-tree", no_argument, nullptr, kKeepTreeOption},
      {"shard", required_argument, nullptr, kShardOption},
      {"dry-run", no_argument, nullptr, 'n'},
      {"log-format", required_argument, nullptr, kLogFormatOption},
      {"size", required_argument, nullptr, 's'},
      {"percent", required_argument, nullptr, 'p'},
      {"fit", no_argument, nullptr, kFitOption},
      {"fill", no_argument, nullptr, kFillOption},
      {"keep-aspect", no_argument, nullptr, kKeepAspectOption},
      {"smooth", no_argument, nullptr, kSmoothOption},
      {"only-shrink", no_argument, nullptr, kOnlyShrinkOption},
      {"format", required_argument, nullptr, 'f'},
      {"quality", required_argument, nullptr, 'q'},
      {"background", required_argument, nullptr, kBackgroundOption},
      {"metadata", required_argument, nullptr, kMetadataOption},
      {"out", required_argument, nullptr, 'o'},
      {"color", optional_argument, nullptr, kColorOption},
      {"journal", required_argument, nullptr, kJournalOption},
      {"resume", no_argument, nullptr, kResumeOption},
      {"undo", required_argument, nullptr, kUndoOption},
      {"watch", required_argument, nullptr, kWatchOption},
      {"help", no_argument, nullptr, kHelpOption},
      {"version", no_argument, nullptr, kVersionOption},
      {nullptr, 0, nullptr, 0},
  };
  Arguments args;
  opterr = 0;  // our own messages, under the program's name rather than argv[0]
  // The entry the entry options set: the one the last --size or --percent started.
  const auto current = [&args, argv]() -> engine::ResizeEntry& {
    if (args.entries.empty()) {
      UsageError("option '" + std::string(argv[optind - 1]) +
                 "' sets an entry: give --size or --percent before it");
    }
    return args.entries.back();
  };
  // --fit, --fill and --keep-aspect say how the photo meets the W x H of a --size entry: an entry
  // takes one of them at most, and a --percent entry none. Each entry's is kept here, by row.
  std::vector<std::string> shapes;
  const auto shape = [&](const std::string& option) {
    current();
    std::string& set = shapes.back();
    if (!set.empty() && set != option) {
      UsageError("options '" + set + "' and '" + option + "' cannot both apply to one entry");
    }
    set = option;
  };
  for (;;) {
    const int c = getopt_long(argc, argv, ":r:j:Rns:p:f:q:o:", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 's':
        args.entries.push_back(SizeEntry(optarg));
        shapes.emplace_back();
        break;
      case 'p':
        args.entries.push_back(PercentEntry(optarg));
        shapes.emplace_back("--percent");
        break;
      case kFitOption:
        shape("--fit");
        SetOption(current(), "Mode", "Fit", "--fit");
        break;
      case kFillOption:
        shape("--fill");
        SetOption(current(), "Mode", "Fill", "--fill");
        break;
      case kKeepAspectOption:
        shape("--keep-aspect");
        current().keep_aspect = "Yes";
        break;
      case kSmoothOption:
        SetOption(current(), "Resampling", "Smooth", "--smooth");
        break;
      case kOnlyShrinkOption:
        SetOption(current(), "OnlyShrink", "Yes", "--only-shrink");
        break;
      case 'f': {
        engine::ResizeEntry& entry = current();
        entry.same_format = "No";
        entry.file_format = OutputFormat(optarg);
        break;
      }
      case 'q':
        SetOption(current(), "Quality", optarg, "--quality");
        break;
      case kBackgroundOption:
        SetOption(current(), "Background", optarg, "--background");
        break;
      case kMetadataOption:
        SetOption(current(), "Metadata", optarg, "--metadata");
        break;
      case 'o': {
        engine::ResizeEntry& entry = current();
        if (*optarg == '\0') UsageError("option '--out' needs a directory");
        entry.save_to_original = "No";
        entry.save_path = optarg;
        break;
      }
      case 'r':
        args.resize_list = optarg;
        args.has_resize_list = true;
        break;
      case 'j':
        args.jobs = ParseJobs(optarg);
        break;
      case 'R':
        args.recursive = true;
        break;
      case kKeepTreeOption:
        args.keep_tree = true;
        break;
      case kShardOption:
        args.shard = ParseShard(optarg);
        break;
      case 'n':
        args.dry_run = true;
        break;
      case kLogFormatOption:
        args.log_format = ParseLogFormat(optarg);
        break;
      case kColorOption:
        args.color = ParseColorMode(optarg);
        break;
      case kMemoryOption:
        args.memory = ParseMemory(optarg);
        break;
      case kJournalOption:
        if (*optarg == '\0') UsageError("option '--journal' needs a file");
        args.journal = optarg;
        break;
      case kResumeOption:
        args.resume = true;
        break;
      case kUndoOption:
        if (*optarg == '\0') UsageError("option '--undo' needs a journal file");
        args.undo = optarg;
        break;
      case kWatchOption:
        if (*optarg == '\0') UsageError("option '--watch' needs a folder");
        args.watch = optarg;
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

  CheckJournalOptions(args);
  if (!args.undo.empty()) return args;
  if (args.has_resize_list && !args.entries.empty()) {
    UsageError("entries come from --resize-list or from --size and --percent, not both");
  }
  if (!args.watch.empty()) {
    if (!args.has_resize_list && args.entries.empty()) {
      UsageError("option '--watch' needs '--resize-list' or entries");
    }
    if (!args.operands.empty()) UsageError("extra operand '" + args.operands[0] + "'");
  } else if (args.has_resize_list) {
    if (args.operands.empty()) UsageError("missing photo operand after the resize list");
  } else if (!args.entries.empty()) {
    if (args.operands.empty()) UsageError("missing photo operand after the entries");
  } else if (args.operands.empty()) {
    UsageError("missing operand");
  } else if (args.operands.size() == 1) {
    UsageError("missing resize list operand after '" + args.operands[0] + "'");
  } else if (args.operands.size() > 2) {
    UsageError("extra operand '" + args.operands[2] + "'");
  }
  if (args.recursive && !args.has_resize_list && args.entries.empty() && args.watch.empty()) {
    UsageError(
        "option '--recursive' takes folders among PHOTO operands, which come with "
        "'--resize-list' or entries");
  }
  if (args.keep_tree && !args.recursive) UsageError("option '--keep-tree' needs '--recursive'");
  return args;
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
  std::size_t removed = 0;
  std::size_t kept = 0;
  const auto print = [&](const engine::UndoItem& item, const char* what) {
    std::string line;
    switch (item.result) {
      case Result::kRemoved:
        ++removed;
        line = "removed ";
        break;
      case Result::kWouldRemove:
        ++removed;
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
  const Arguments args = ParseArguments(argc, argv);
  if (!args.undo.empty()) return Undo(args);

  std::vector<engine::PhotoEntry> photos;
  std::vector<engine::ResizeEntry> entries;
  std::size_t left_out = 0;
  const bool photo_list = !args.has_resize_list && args.entries.empty();
  const std::string resize_list = photo_list ? args.operands[1] : args.resize_list;
  try {
    if (photo_list) {
      photos = lists::LoadPhotoList(args.operands[0]);
      entries = lists::LoadResizeList(resize_list);
      RequireRows(photos.size(), args.operands[0], "photo");
      RequireRows(entries.size(), resize_list, "resize");
    } else {
      entries = args.has_resize_list ? lists::LoadResizeList(resize_list) : args.entries;
      if (args.has_resize_list) RequireRows(entries.size(), resize_list, "resize");
      left_out = AddPhotoOperands(args, photos);
    }
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  std::vector<std::size_t> rows;
  if (args.shard.count != 1) {
    for (std::size_t i = args.shard.index; i < photos.size(); i += args.shard.count) {
      rows.push_back(i);
    }
  }
  photos = TakeShard(std::move(photos), args.shard);
  const std::vector<bool> named_missing = WarnAboutMissingPhotos(photos);

  ProgressBar bar(isatty(STDERR_FILENO) != 0);
  ConsoleLog text_log(UseColor(args.color), named_missing, bar);
  JsonLog json_log(args.dry_run, args.shard, photos.size() * entries.size(), named_missing, bar);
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
  if (!args.watch.empty()) return Watch(args, entries, log, std::move(options));

  engine::RunResult result;
  try {
    result = args.journal.empty()
                 ? engine::RunBatch(photos, entries, log, options)
                 : engine::RunJournaled(
                       args.journal, args.resume, photos, entries, log, options, rows,
                       [](const std::string& path) { return std::string(SkippedReason(path)); });
  } catch (const engine::ConversionError& e) {
    bar.Erase();
    Fail(ConversionPlace(e, entries, resize_list) + e.what());
  } catch (const engine::JournalExistsError& e) {
    Fail(std::string(e.what()) + " (--resume goes on with it)");
  } catch (const std::exception& e) {
    bar.Erase();
    Fail(e.what());
  }
  bar.Erase();

  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail("write error on standard output");
  if (result.stopped) {
    PrintProblem("stopped after " + std::to_string(result.pairs_done) + " of " +
                 std::to_string(photos.size() * entries.size()) + " photo and entry pairs");
    return kExitInterrupted;
  }
  // A resumed run's pairs done before count as written.
  const bool all_written = left_out == 0 && result.files_written + result.pairs_skipped ==
                                                photos.size() * entries.size();
  return all_written ? kExitAllWritten : kExitSomeFailed;
}
