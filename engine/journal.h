#pragma once

// A run's journal: one line per outcome, so that a run killed half-way can be resumed without
// redoing or doubling what it wrote, and a run can be taken back file by file.
//
// The file is JSON lines. The first line says what the journal belongs to (a run of a photo list
// and a resize list, or a watch of a folder with a resize list) by a fingerprint of them; each
// further line is the JSON object of one outcome as the machine-readable log has it
// (engine/outcome_json.h), plus "size" and "sha256" of the file a pair wrote, or one of the
// journal's own events: "directory_made", "photo_added" (a photo a watch took in), "resumed",
// "finished", "undone". Every line ends with a "check" field that chains it to the line before,
// so that a line changed, removed or moved since it was written is found; a last line cut short
// (a run killed while writing it) is left out, and the next writer cuts it off.
//
// Lines go to the file as they are recorded, one write each, and to the disk in batches (at most
// a few dozen lines or about a second after the last sync): a run killed loses none, a machine
// that loses power at most the lines of that last batch.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/entries.h"
#include "engine/run_batch.h"
#include "engine/run_report.h"

namespace pixtrel::engine {

// A journal that cannot be read, written or used as asked; the message names the file and says
// why (not a journal, changed since it was written, of other lists, in use by another run, ...).
class JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A journal file that is already there, which a new journal never replaces.
class JournalExistsError : public JournalError {
 public:
  using JournalError::JournalError;
};

enum class JournalKind { kRun, kWatch };

// What a journal belongs to.
struct JournalHeader {
  JournalKind kind = JournalKind::kRun;
  std::string fingerprint;  // ListsFingerprint or WatchFingerprint, 64 hex digits
  std::size_t photos = 0;   // kRun: photo rows; kWatch: 0
  std::size_t entries = 0;
  // Where the run was started: the relative paths of its records are relative to it.
  std::string working_directory;
  std::chrono::system_clock::time_point started;
};

// The fingerprint of a run's lists: every photo row's list index, path and folder, and every
// field and option of every entry. Two runs with the same fingerprint write the same files.
// `rows[i]` is photo i's row in the whole list (an empty `rows` means row i).
std::string ListsFingerprint(const std::vector<PhotoEntry>& photos,
                             const std::vector<ResizeEntry>& entries,
                             const std::vector<std::size_t>& rows = {});

// The fingerprint of a watch: the folder, whether its sub-folders are watched and mirrored, and
// the entries.
std::string WatchFingerprint(const std::string& folder, bool recursive, bool keep_tree,
                             const std::vector<ResizeEntry>& entries);

// True when a run of these lists reads or writes by a relative path, and so must be resumed from
// the directory it was started in.
bool UsesRelativePaths(const std::vector<PhotoEntry>& photos,
                       const std::vector<ResizeEntry>& entries);

// The size and SHA-256 of a file's bytes.
struct FileFacts {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  bool operator==(const FileFacts&) const = default;
};

// The facts of the regular file at `path` (not followed if it is a link), or nothing when it is
// not there, not a regular file or cannot be read.
std::optional<FileFacts> FactsOfFile(const std::string& path);

// Which file a photo is, as a watch saw it when it took the photo in.
struct PhotoStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const PhotoStamp&) const = default;
};

// One pair outcome read back.
struct JournalPair {
  PairStatus status = PairStatus::kWritten;
  std::size_t photo_index = 0;  // the photo's row, as in the JSON log
  std::size_t entry_index = 0;
  std::string photo;               // exact bytes
  std::string output;              // exact bytes; "" when the outcome names none
  std::optional<FileFacts> facts;  // for a file written
  std::chrono::system_clock::time_point time;
};

// A photo a watch took in, under the row it was given.
struct JournalPhoto {
  std::size_t photo_index = 0;
  std::string path;
  std::string folder;
  PhotoStamp stamp;
};

// Everything a journal holds.
struct JournalContents {
  JournalHeader header;
  std::vector<JournalPair> pairs;        // in the order recorded
  std::vector<JournalPhoto> photos;      // kWatch: in the order taken in
  std::vector<std::string> directories;  // made by the run, in the order made
  // Not there when an attempt started, and where it was to save: made by the run once a file it
  // wrote lies below.
  std::vector<std::string> missing_directories;
  bool finished = false;   // the last attempt ran to its end
  bool undone = false;     // an undo took the run back
  bool cut_short = false;  // the last line was incomplete and is left out
  // The end of the last complete line, the check it ends with and the time of the last line: where
  // and how a writer that goes on appends, and when the run last recorded anything.
  std::uint64_t complete_size = 0;
  std::string last_check;
  std::chrono::system_clock::time_point last_time;
};

// Reads the journal at `path`. Throws JournalError when it cannot be read, is empty or not a
// journal, or has a line (but the last) that is not one or that was changed since it was written.
JournalContents ReadJournal(const std::string& path);

// Appends to one journal file, which it holds locked (flock) while it lives: a second writer,
// resume or undo of the same file is refused while one is at work. Not thread safe: a run's
// outcomes come from one thread.
class JournalWriter {
 public:
  // Creates the journal at `path` (never replacing a file: JournalExistsError) and writes its
  // header. Throws JournalError.
  JournalWriter(const std::string& path, const JournalHeader& header);
  // Goes on with the journal read as `contents` from `path` (a cut-short last line is cut off)
  // and records "resumed". Throws JournalError when the file is in use or has changed since it
  // was read.
  JournalWriter(const std::string& path, const JournalContents& contents);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // `photo_index` is the photo's row, as in the JSON log. `facts` for a file written.
  void Pair(const PairOutcome& outcome, std::size_t photo_index, bool dry_run,
            const std::optional<FileFacts>& facts);
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path,
                    const std::string& reason, bool dry_run);
  void Stopped(const std::string& reason, bool dry_run);
  void DirectoryMade(const std::string& path);
  void DirectoryMissing(const std::string& path);
  void PhotoAdded(const JournalPhoto& photo);
  void Finished(std::size_t files_written, std::size_t pairs_failed);

  // Puts everything recorded so far on the disk. Throws JournalError.
  void Sync();

 private:
  void Append(std::string object);
  void Open(const std::string& path, int flags);

  std::string path_;
  int fd_ = -1;
  std::string check_;
  std::size_t unsynced_ = 0;
  std::chrono::steady_clock::time_point last_sync_;
};

class ResumePlan;

// Passes every outcome on to `next` and records it in `journal`: a file written with its size and
// SHA-256, read back from the disk, and each directory the run made on the way to it. `rows[i]` is
// photo i's row (empty: row i).
class JournalReport : public RunReport {
 public:
  JournalReport(RunReport& next, JournalWriter& journal, bool dry_run,
                std::vector<std::size_t> rows = {})
      : next_(next), journal_(journal), dry_run_(dry_run), rows_(std::move(rows)) {}

  // Before a run of these lists: records the directories their entries save into (each photo
  // folder below each save path, and the levels above) that are not there yet. One of them that
  // later holds a file the run wrote was made by the run.
  void NoteMissingDirectories(const std::vector<PhotoEntry>& photos,
                              const std::vector<ResizeEntry>& entries);
  // Going on with a journal: the directories it noted as missing and does not record as made.
  void NoteMissingDirectories(const JournalContents& contents);
  // Going on with a journal: each file written is told to `plan`, which must outlive the run.
  void Resuming(ResumePlan& plan) { plan_ = &plan; }

  void PairFinished(const PairOutcome& outcome) override;
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override;
  void RunStopped(std::size_t pairs_done) override;

  // Why a photo is reported missing, for the journal's line; by default "the photo file is not
  // there".
  std::function<std::string(const std::string& photo_path)> missing_reason;
  std::size_t total_pairs = 0;  // for the stop's reason

 private:
  std::size_t RowOf(std::size_t index) const { return rows_.empty() ? index : rows_[index]; }

  RunReport& next_;
  JournalWriter& journal_;
  const bool dry_run_;
  const std::vector<std::size_t> rows_;
  std::set<std::string> missing_;  // normal absolute paths, until recorded as made
  ResumePlan* plan_ = nullptr;
};

// What resuming a journal needs to know of each pair: whether its file is there as written.
class ResumePlan {
 public:
  // For `contents` of a run or watch whose fingerprint is `fingerprint`, with `entries` entries.
  // Throws JournalError when the journal is of the other kind, belongs to other lists (or another
  // folder), was started in another directory while the run uses relative paths, or was undone.
  ResumePlan(const JournalContents& contents, JournalKind kind, const std::string& fingerprint,
             bool relative_paths, std::size_t entries);

  // True when photo row `row` and entry `entry` wrote a file that is still there with the bytes
  // recorded: such a pair is not done again.
  bool Done(std::size_t row, std::size_t entry) const;
  std::size_t DoneCount() const { return done_count_; }

  // True when the file at `path` may be taken as the one a pair of the killed run wrote without
  // recording it: a regular file changed last (its inode) after the journal's last line but
  // before the plan was made, whose name no line of the journal records nor the resumed run
  // wrote, with exactly `facts`.
  bool MayAdopt(const std::string& path, const FileFacts& facts) const;
  // A file the resumed run wrote (or took over), which is never taken over again.
  void Written(const std::string& path);

 private:
  std::size_t entries_ = 0;
  std::vector<bool> done_;  // by row * entries + entry
  std::size_t done_count_ = 0;
  std::unordered_set<std::string> recorded_;  // normal absolute paths of every file recorded
  std::chrono::system_clock::time_point after_;
  std::chrono::system_clock::time_point before_;
  std::string working_directory_;
};

// Sets `options` to go on with the run `plan` was made for: its done pairs left out, a file the
// killed run wrote without recording it taken over. `rows` as for ListsFingerprint.
void ResumeWith(const ResumePlan& plan, RunOptions& options, std::vector<std::size_t> rows = {});

// RunBatch with a journal at `journal_path`: a new one (never replacing a file), or with `resume`
// the one there, gone on with from where it ended (see ResumeWith). "finished" is recorded when
// the run was not stopped. `rows` as for ListsFingerprint; `missing_reason` as for JournalReport.
// Throws JournalError before anything is written when the journal cannot be made, read or
// resumed, and what RunBatch throws.
RunResult RunJournaled(const std::string& journal_path, bool resume,
                       const std::vector<PhotoEntry>& photos,
                       const std::vector<ResizeEntry>& entries, RunReport& report,
                       RunOptions options, const std::vector<std::size_t>& rows = {},
                       std::function<std::string(const std::string&)> missing_reason = {});

// What an undo did with one file or directory of the journal.
struct UndoItem {
  enum class Result {
    kRemoved,
    kWouldRemove,  // a dry undo
    kGone,         // nothing is there any more (moved or removed since)
    kChanged,      // the file is not the one written: other bytes, or not a regular file now
    kNotEmpty,     // a directory that holds something else
    kFailed,       // it could not be looked at or removed; `reason` says why
  };
  std::string path;  // as the journal has it
  Result result = Result::kRemoved;
  std::string reason;  // for kFailed, and what kChanged found
};

struct UndoResult {
  std::vector<UndoItem> files;        // in the order written
  std::vector<UndoItem> directories;  // deepest first
};

// Takes back the run of the journal at `path`: removes each file it records as written whose
// bytes still are the ones written (a file changed since is kept and named), then each directory
// it made that is empty again, deepest first. Nothing else is ever removed: not a file the journal
// does not name, not a directory it did not make. Records "undone" in the journal. With `dry_run`
// nothing is removed or recorded and each file that would go is kWouldRemove. Throws JournalError
// when the journal cannot be read or is in use.
UndoResult UndoJournal(const std::string& path, bool dry_run = false);

// `path` made absolute against `directory` (when it is relative); "." and ".." are kept as they
// are.
std::string AbsoluteIn(const std::string& directory, const std::string& path);

// The working directory, or "" when it cannot be had.
std::string WorkingDirectory();

// `path` absolute against the working directory, lexically normal, without a separator at its
// end: the one spelling in which paths of the journal are compared.
std::string NormalAbsolutePath(const std::string& path);

}  // namespace pixtrel::engine
