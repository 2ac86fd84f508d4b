/*
 * Keeps a record of a run as one JSON object a line, so that the run can be resumed or undone
 * later. JournalWriter appends the lines, each with a check computed from the line before, and
 * JournalReader walks the same chain to build JournalContents. From these, ResumePlan hashes the
 * recorded files again to see which pairs are done, and UndoJournal removes the files whose bytes
 * still match. JournalReport stands between a run and its caller's report and journals each
 * outcome before passing it on. RunJournaled joins the parts: the journal is open and locked
 * before RunBatch starts.
 */
#include "engine/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "engine/outcome_json.h"
#include "engine/paths.h"
#include "engine/resize_options.h"
#include "engine/save_directory.h"
#include "engine/sha256.h"

namespace pixtrel::engine {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kVersion = 1;
// Takes the place of the previous line's check for the first line. Writer and reader must start
// from the same text, or no journal would verify.
constexpr char kFirstCheck[] = "pixtrel-journal";
// Lines written since the last sync, and time since it, after which the journal syncs again.
constexpr std::size_t kSyncLines = 32;
constexpr auto kSyncInterval = std::chrono::seconds(1);
// How much earlier than the last line a file the killed run wrote may say it changed: the
// kernel stamps inodes from a clock that lags the wall clock by up to a tick.
constexpr auto kStampSlack = std::chrono::seconds(1);

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The errno value comes in as an argument, since building the message could overwrite errno
// itself.
[[noreturn]] void ThrowErrno(const std::string& path, const char* doing, int error) {
  throw JournalError("cannot " + std::string(doing) + " the journal " + Quoted(path) + ": " +
                     std::strerror(error));
}

const char* KindName(JournalKind kind) { return kind == JournalKind::kRun ? "run" : "watch"; }

// The first 16 hex digits of SHA-256 over the previous line's check and this line's text: any
// change to a line, or a line removed or moved, breaks the chain from there on.
std::string ChainCheck(const std::string& previous, std::string_view line) {
  Sha256 hash;
  hash.Update(previous);
  hash.Update("\n", 1);
  hash.Update(line);
  return HexDigest(hash.Finish()).substr(0, 16);
}

// `object` ("{...}") with the chain's check as its last field.
std::string WithCheck(const std::string& object, const std::string& check) {
  // Cuts the closing brace off and adds it again after the check: {"a":1} becomes
  // {"a":1,"check":"..."}. The object must hold a field already. JournalReader::Line undoes
  // exactly this step to hash the same text again, so the two must change together.
  return object.substr(0, object.size() - 1) + ",\"check\":\"" + check + "\"}";
}

// The length in front keeps neighbouring fields apart: "ab" and "c" give "2:ab1:c", while "a" and
// "bc" give "1:a2:bc". Joined plainly, both would give the same text and so the same fingerprint.
void AppendField(std::string& text, std::string_view value) {
  text += std::to_string(value.size());
  text += ':';
  text += value;
}

std::int64_t Nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// One spelling for each path: "out//a.jpg" and "out/./a.jpg" are "out/a.jpg".
std::string NormalPath(const std::string& path) {
  // Works on the text alone: the disk is not asked and links are not resolved.
  return fs::path(path).lexically_normal().string();
}

std::optional<PairStatus> StatusOf(const std::string& name) {
  static const std::map<std::string, PairStatus, std::less<>> kStatuses = {
      {"written", PairStatus::kWritten},
      {"read_failed", PairStatus::kReadFailed},
      {"resize_failed", PairStatus::kResizeFailed},
      {"save_path_invalid", PairStatus::kSavePathInvalid},
      {"unsupported_format", PairStatus::kUnsupportedFormat},
      {"write_failed", PairStatus::kWriteFailed},
  };
  const auto it = kStatuses.find(name);
  // A status that is not a pair's gives nullopt, which sends Event on to the journal's other
  // statuses.
  if (it == kStatuses.end()) return std::nullopt;
  return it->second;
}

std::optional<FileFacts> FactsOf(const JsonObject& line) {
  const std::optional<std::uint64_t> size = line.Number("size");
  const std::optional<std::string> sha256 = line.String("sha256");
  // Both facts or none: a size without a hash of 64 lower-case hex digits does not count. A pair
  // without facts is neither taken as done by ResumePlan nor removed by UndoJournal.
  if (!size || !sha256 || sha256->size() != 64 ||
      sha256->find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  return FileFacts{*size, *sha256};
}

// Reads the lines of a journal one at a time into its contents.
class JournalReader {
 public:
  explicit JournalReader(const std::string& path) : path_(path) {}

  JournalContents Read(const std::string& text) {
    std::size_t at = 0;
    std::size_t number = 0;
    contents_.last_check = kFirstCheck;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      ++number;
      if (end == std::string::npos) {
        // Cut short while it was written: what came before is whole.
        if (number == 1) Fail("is not a journal: its first line is incomplete");
        contents_.cut_short = true;
        break;
      }
      Line(std::string_view(text).substr(at, end - at), number);
      at = end + 1;
      // The length up to and including the last newline. With lines of 10 and 20 bytes and 7 bytes
      // of a third it stays 30, which is where CutOffIncompleteLine cuts.
      contents_.complete_size = at;
    }
    if (number == 0) Fail("is empty: it holds no run");
    // Moves the contents out, so a reader serves for one journal only.
    return std::move(contents_);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw JournalError("the journal " + Quoted(path_) + " " + why);
  }
  [[noreturn]] void FailAt(std::size_t number, const std::string& why) const {
    throw JournalError("line " + std::to_string(number) + " of the journal " + Quoted(path_) + " " +
                       why);
  }

  void Line(std::string_view text, std::size_t number) {
    std::optional<JsonObject> line = ParseJsonObject(text);
    // The check has to be the last field, because it is computed over all the text before it.
    if (!line || line->fields.empty() || line->fields.back().first != "check" ||
        line->fields.back().second.kind != JsonValue::Kind::kString) {
      if (number == 1) Fail("is not a journal of a Pixtrel run");
      FailAt(number, "is not a journal line");
    }
    // The check covers the line as written, up to its own field.
    const std::size_t check_at = text.rfind(",\"check\":");
    // Rebuilds the text WithCheck was given. When the field is not found, substr takes the whole
    // line, and the npos test below refuses it.
    const std::string object = std::string(text.substr(0, check_at)) + "}";
    const std::string check = line->fields.back().second.text;
    if (check_at == std::string_view::npos || ChainCheck(contents_.last_check, object) != check) {
      if (number == 1) Fail("is not a journal of a Pixtrel run, or its first line was changed");
      FailAt(number, "was changed after it was written (its check does not match)");
    }
    contents_.last_check = check;
    // Done before the line is interpreted, so that a pair gets the time of its own line. A line
    // without a readable time leaves the earlier one in place.
    if (const std::optional<std::string> time = line->String("time")) {
      if (const auto when = ParseJsonTime(*time)) contents_.last_time = *when;
    }
    if (number == 1) {
      Header(*line);
    } else if (!Event(*line)) {
      FailAt(number, "is not a journal line");
    }
  }

  void Header(const JsonObject& line) {
    JournalHeader& header = contents_.header;
    const std::optional<std::uint64_t> version = line.Number("journal");
    const std::optional<std::string> kind = line.String("kind");
    const std::optional<std::string> fingerprint = line.String("lists");
    const std::optional<std::string> directory = line.PathBytes("working_directory");
    const std::optional<std::string> time = line.String("time");
    // The photo count is not among the required fields; it reads as 0 when absent.
    if (!version || !kind || !fingerprint || !directory || !time || !line.Number("entries")) {
      Fail("is not a journal of a Pixtrel run");
    }
    if (*version != kVersion) {
      Fail("was written by another version of Pixtrel (journal version " +
           std::to_string(*version) + ")");
    }
    if (*kind != "run" && *kind != "watch") Fail("is not a journal of a Pixtrel run");
    header.kind = *kind == "run" ? JournalKind::kRun : JournalKind::kWatch;
    header.fingerprint = *fingerprint;
    header.photos = line.Number("photos").value_or(0);
    header.entries = *line.Number("entries");
    header.working_directory = *directory;
    // A time that cannot be parsed becomes the clock's epoch and does not refuse the journal.
    header.started = ParseJsonTime(*time).value_or(std::chrono::system_clock::time_point{});
  }

  // False for a line that is none of the journal's.
  bool Event(const JsonObject& line) {
    const std::optional<std::string> status = line.String("status");
    if (!status) return false;
    if (const std::optional<PairStatus> pair_status = StatusOf(*status)) {
      JournalPair pair;
      pair.status = *pair_status;
      const auto photo_index = line.Number("photo_index");
      const auto entry_index = line.Number("entry_index");
      const auto photo = line.PathBytes("photo");
      if (!photo_index || !entry_index || !photo) return false;
      pair.photo_index = *photo_index;
      pair.entry_index = *entry_index;
      pair.photo = *photo;
      pair.output = line.PathBytes("output").value_or("");
      pair.facts = FactsOf(line);
      // A written pair has to name its file, or resuming and undoing would have nothing to look
      // for.
      if (pair.status == PairStatus::kWritten && pair.output.empty()) return false;
      pair.time = contents_.last_time;
      contents_.pairs.push_back(std::move(pair));
      // A pair after a "finished" line means that the work went on, so the journal counts as
      // unfinished again.
      contents_.finished = false;
      return true;
    }
    // Missing directories are candidates noted before the run; made ones are those a written file
    // then proved to exist. UndoJournal goes by the made ones alone.
    if (*status == "directory_made" || *status == "directory_missing") {
      const auto path = line.PathBytes("path");
      if (!path) return false;
      (*status == "directory_made" ? contents_.directories : contents_.missing_directories)
          .push_back(*path);
      return true;
    }
    if (*status == "photo_added") {
      JournalPhoto photo;
      const auto index = line.Number("photo_index");
      const auto path = line.PathBytes("photo");
      const auto folder = line.PathBytes("folder");
      const auto size = line.Number("size");
      const auto modified = line.Number("modified_ns");
      if (!index || !path || !folder || !size || !modified) return false;
      contents_.photos.push_back(
          {*index, *path, *folder, {*size, static_cast<std::int64_t>(*modified)}});
      return true;
    }
    if (*status == "finished") {
      contents_.finished = true;
      return true;
    }
    if (*status == "undone") {
      // No later line clears this again, not even "resumed", and ResumePlan refuses contents that
      // have it set.
      contents_.undone = true;
      return true;
    }
    // These lines matter here only for ending a finished state; their other fields are not read.
    if (*status == "resumed" || *status == "stopped" || *status == "photo_missing") {
      contents_.finished = false;
      return true;
    }
    return false;
  }

  // A reference, so the path given to the constructor must outlive the reader. ReadOpen uses the
  // reader within a single expression.
  const std::string& path_;
  JournalContents contents_;
};

// Reads from the descriptor's current position to the end, so the callers pass one that was just
// opened. A read interrupted by a signal is simply repeated.
std::string ReadWhole(int fd, const std::string& path) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path, "read", errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// An open descriptor, closed when it goes.
struct Fd {
  // Must not be copied: both copies would close the same descriptor number, which may belong to
  // another file by then.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void Lock(int fd, const std::string& path) {
  // The lock is advisory and belongs to the open descriptor, so the kernel drops it when the
  // descriptor is closed or the process dies; no stale lock is left behind. LOCK_NB makes a second
  // run fail at once where it would otherwise wait.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      throw JournalError("the journal " + Quoted(path) + " is in use by another run");
    }
    // A file system without locks: go on unlocked.
  }
}

JournalContents ReadOpen(int fd, const std::string& path) {
  return JournalReader(path).Read(ReadWhole(fd, path));
}

// Appends `object` chained to the line whose check is `previous`, and returns its check. One
// write a line: with O_APPEND a line is never split by another writer, and a kill leaves at most
// the line being written cut short.
std::string WriteLine(int fd, const std::string& path, const std::string& previous,
                      const std::string& object) {
  const std::string check = ChainCheck(previous, object);
  const std::string line = WithCheck(object, check) + "\n";
  // A write may take only part of the line; the loop then goes on from the first byte not yet
  // written. The new check is returned only when the whole line is out, and the caller must chain
  // the next line to it.
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path, "write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  return check;
}

// A journal cut short by a kill ends after its last whole line before anything is appended.
void CutOffIncompleteLine(int fd, const std::string& path, const JournalContents& contents) {
  // Without the cut the next object would be joined to the remnant, and the resulting line would
  // not parse or match its check.
  if (contents.cut_short && ::ftruncate(fd, static_cast<off_t>(contents.complete_size)) != 0) {
    ThrowErrno(path, "cut the incomplete last line off", errno);
  }
}

}  // namespace

// Hashes everything that decides what a run does, so that a resume can tell whether it was given
// the same lists. When not empty, `rows` must be as long as `photos` and gives the row number
// recorded for each photo. With rows {0, 2}, a second photo "a.jpg" without a folder adds "photo
// 1:25:a.jpg0:" and a newline: the row "2", the path and the empty folder, each after its length.
std::string ListsFingerprint(const std::vector<PhotoEntry>& photos,
                             const std::vector<ResizeEntry>& entries,
                             const std::vector<std::size_t>& rows) {
  std::string text = "pixtrel run\n";
  for (std::size_t i = 0; i < photos.size(); ++i) {
    text += "photo ";
    AppendField(text, std::to_string(rows.empty() ? i : rows[i]));
    AppendField(text, photos[i].path);
    AppendField(text, photos[i].folder);
    text += '\n';
  }
  for (const ResizeEntry& entry : entries) {
    text += "entry";
    // Fixed fields count by their order and options by key and formatted value. Reordering
    // kFixedFields, adding an option or changing how one is formatted therefore changes the
    // fingerprint, and journals written before can no longer be resumed.
    for (const FixedField& field : kFixedFields) AppendField(text, entry.*field.member);
    for (const OptionKey& option : OptionKeys()) {
      AppendField(text, option.key);
      AppendField(text, option.format(entry.options));
    }
    text += '\n';
  }
  return Sha256Hex(text);
}

std::string WatchFingerprint(const std::string& folder, bool recursive, bool keep_tree,
                             const std::vector<ResizeEntry>& entries) {
  // The first line differs from that of a run, so the two kinds cannot share a fingerprint. No
  // photos go in, so photos that arrive while watching do not change it.
  std::string text = "pixtrel watch\n";
  AppendField(text, folder);
  text += recursive ? " recursive" : " flat";
  text += keep_tree ? " tree\n" : "\n";
  return Sha256Hex(text + ListsFingerprint({}, entries));
}

bool UsesRelativePaths(const std::vector<PhotoEntry>& photos,
                       const std::vector<ResizeEntry>& entries) {
  // An empty path counts as relative, having no separator at its start.
  const auto relative = [](const std::string& path) {
    return path.empty() || path[0] != kPathSeparator;
  };
  for (const PhotoEntry& photo : photos) {
    if (relative(photo.path)) return true;
  }
  for (const ResizeEntry& entry : entries) {
    // An entry's save path counts only where it is used: entries that save beside the photo depend
    // on the photo's path, which was tested above.
    if (!IsFlagSet(entry.save_to_original) && !entry.save_path.empty() &&
        relative(entry.save_path)) {
      return true;
    }
  }
  return false;
}

std::string AbsoluteIn(const std::string& directory, const std::string& path) {
  if (!path.empty() && path[0] == kPathSeparator) return path;
  return JoinPath(directory, path);
}

// Returns "" when the directory cannot be told, for example because it was removed. The buffer is
// first filled to PATH_MAX and then cut at the terminating zero getcwd wrote.
std::string WorkingDirectory() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "";
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::optional<FileFacts> FactsOfFile(const std::string& path) {
  // O_NOFOLLOW refuses a link as the last part of the path. O_NONBLOCK keeps the open from waiting
  // on a named pipe, which the test for a regular file then turns away.
  Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  try {
    FileFacts facts;
    facts.sha256 = Sha256OfFile(file.fd, facts.size);
    // Callers compare this optional directly with recorded facts, so a file that is gone or
    // unreadable simply counts as different.
    return facts;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// Takes no lock. Another process may append between this and a later JournalWriter, whose
// constructor reads the file again under the lock and compares.
JournalContents ReadJournal(const std::string& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) ThrowErrno(path, "open", errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) ThrowErrno(path, "read", errno);
  if (!S_ISREG(st.st_mode)) {
    throw JournalError("the journal " + Quoted(path) + " is not a regular file");
  }
  return ReadOpen(file.fd, path);
}

void JournalWriter::Open(const std::string& path, int flags) {
  path_ = path;
  // O_APPEND puts each write at the end of the file, also after CutOffIncompleteLine has shortened
  // it. The constructors add O_CREAT and O_EXCL for a new journal and nothing for an existing one,
  // and both take the lock right after.
  fd_ = ::open(path.c_str(), flags | O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) {
    if (errno == EEXIST)
      throw JournalExistsError("the journal " + Quoted(path) + " exists already");
    ThrowErrno(path, (flags & O_CREAT) != 0 ? "create" : "open", errno);
  }
  last_sync_ = std::chrono::steady_clock::now();
}

JournalWriter::JournalWriter(const std::string& path, const JournalHeader& header) {
  // O_EXCL makes creation fail when the name is taken, so an existing journal is not overwritten;
  // Open turns that case into JournalExistsError.
  Open(path, O_CREAT | O_EXCL);
  Lock(fd_, path);
  check_ = kFirstCheck;
  Append(JsonObjectWriter()
             .Number("journal", kVersion)
             .Text("kind", KindName(header.kind))
             .Text("lists", header.fingerprint)
             .Number("photos", header.photos)
             .Number("entries", header.entries)
             .Path("working_directory", header.working_directory)
             .Text("time", JsonTime(header.started))
             .Done());
  // The header is on the disk before the constructor returns, and so before the run it describes
  // starts.
  Sync();
  // The journal's name must outlive a crash as well as its lines.
  Fd dir{::open(ExtractFileDir(path).empty() ? "." : ExtractFileDir(path).c_str(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // Syncing the directory is an extra: if it cannot be opened or synced, the journal is used all
  // the same.
  if (dir.fd >= 0) ::fsync(dir.fd);
}

// Goes on with an existing journal. `contents` must come from ReadJournal on the same path. The
// order matters: lock, compare with what is there now, cut off the incomplete line, and only then
// append.
JournalWriter::JournalWriter(const std::string& path, const JournalContents& contents) {
  Open(path, 0);
  Lock(fd_, path);
  // What was read must still be what is there, now that the file is ours.
  Fd reader{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (reader.fd < 0) ThrowErrno(path, "open", errno);
  const JournalContents now = ReadOpen(reader.fd, path);
  // Each check depends on all the lines before it, so an equal length and an equal last check mean
  // that the whole lines are the same.
  if (now.complete_size != contents.complete_size || now.last_check != contents.last_check) {
    throw JournalError("the journal " + Quoted(path) + " changed while it was being read");
  }
  CutOffIncompleteLine(fd_, path, contents);
  // The chain goes on from the last whole line, the one that now ends the file.
  check_ = contents.last_check;
  Append(JsonObjectWriter()
             .Text("status", "resumed")
             .Text("time", JsonTime(std::chrono::system_clock::now()))
             .Done());
}

JournalWriter::~JournalWriter() {
  if (fd_ < 0) return;
  // Its result is not looked at. Finished and Stopped, whose lines have to be on the disk, call
  // Sync themselves and throw when it fails.
  if (unsynced_ > 0) ::fdatasync(fd_);
  ::close(fd_);
}

void JournalWriter::Append(std::string object) {
  check_ = WriteLine(fd_, path_, check_, object);
  ++unsynced_;
  // Syncs on the 32nd line since the last sync, or on the first line appended a second or more
  // after it. At most 31 lines wait between appends. Time is looked at only here, so in a quiet
  // spell the waiting lines stay unsynced until the next append, a Sync or the destructor.
  if (unsynced_ >= kSyncLines || std::chrono::steady_clock::now() - last_sync_ >= kSyncInterval) {
    Sync();
  }
}

void JournalWriter::Sync() {
  // EINVAL means that the kind of file cannot be synced at all; the journal then goes on without
  // it.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) ThrowErrno(path_, "write", errno);
  unsynced_ = 0;
  last_sync_ = std::chrono::steady_clock::now();
}

void JournalWriter::Pair(const PairOutcome& outcome, std::size_t photo_index, bool dry_run,
                         const std::optional<FileFacts>& facts) {
  // Joins two objects into one: {"a":1} loses its closing brace, {"size":5} its opening one, and
  // with a comma between them they become {"a":1,"size":5}. Both must have at least one field, or
  // the comma would make the line invalid.
  std::string object = PairJson(outcome, photo_index, dry_run);
  JsonObjectWriter more;
  if (facts) {
    more.Number("size", facts->size).Text("sha256", facts->sha256);
  } else {
    // A pair that wrote nothing, a dry run or a file that could not be read back has no facts.
    more.Null("size").Null("sha256");
  }
  // The log's object, and the facts after its fields.
  Append(object.substr(0, object.size() - 1) + "," + more.Done().substr(1));
}

void JournalWriter::PhotoMissing(std::size_t photo_index, const std::string& photo_path,
                                 const std::string& reason, bool dry_run) {
  Append(PhotoMissingJson(photo_index, photo_path, reason, dry_run));
}

void JournalWriter::Stopped(const std::string& reason, bool dry_run) {
  Append(StoppedJson(reason, dry_run));
  // A stop may be the last thing the process does, so the line does not wait for the next sync.
  Sync();
}

void JournalWriter::DirectoryMade(const std::string& path) {
  Append(JsonObjectWriter()
             .Text("status", "directory_made")
             .Path("path", path)
             .Text("time", JsonTime(std::chrono::system_clock::now()))
             .Done());
}

void JournalWriter::DirectoryMissing(const std::string& path) {
  Append(JsonObjectWriter()
             .Text("status", "directory_missing")
             .Path("path", path)
             .Text("time", JsonTime(std::chrono::system_clock::now()))
             .Done());
}

// JournalReader takes a line without an index, path, folder, size or time of change as broken, so
// all five are written, also when the folder is "". The time goes out as an unsigned number, and
// one before the epoch is raised to 0.
void JournalWriter::PhotoAdded(const JournalPhoto& photo) {
  Append(JsonObjectWriter()
             .Text("status", "photo_added")
             .Number("photo_index", photo.photo_index)
             .Path("photo", photo.path)
             .Path("folder", photo.folder)
             .Number("size", photo.stamp.size)
             .Number("modified_ns",
                     static_cast<std::uint64_t>(std::max<std::int64_t>(0, photo.stamp.modified_ns)))
             .Text("time", JsonTime(std::chrono::system_clock::now()))
             .Done());
}

void JournalWriter::Finished(std::size_t files_written, std::size_t pairs_failed) {
  Append(JsonObjectWriter()
             .Text("status", "finished")
             .Number("written", files_written)
             .Number("failed", pairs_failed)
             .Text("time", JsonTime(std::chrono::system_clock::now()))
             .Done());
  Sync();
}

std::string NormalAbsolutePath(const std::string& path) {
  // Gives one spelling for each directory, for use as a key: in "/work", "out/./a/" becomes
  // "/work/out/a". The separator at the end has to go, since "a" and "a/" would be two keys and
  // ExtractFileDir would not go up a level from "a/". The root keeps its own.
  std::string normal = fs::path(AbsoluteIn(WorkingDirectory(), path)).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == kPathSeparator) normal.pop_back();
  return normal;
}

// Has to run before the batch, while the directories it will make are still missing. With only
// "/work" there, a save path "/work/out" and the folder "a/b" give "/work/out/a/b", "/work/out/a"
// and "/work/out".
void JournalReport::NoteMissingDirectories(const std::vector<PhotoEntry>& photos,
                                           const std::vector<ResizeEntry>& entries) {
  std::set<std::string> folders;
  // A set, because many photos share a folder. Photos without one add "", which stands for the
  // save path itself.
  for (const PhotoEntry& photo : photos) folders.insert(photo.folder);
  for (const ResizeEntry& entry : entries) {
    // Files saved beside their photo, or with no save path, need no directory of their own.
    if (IsFlagSet(entry.save_to_original) || entry.save_path.empty()) continue;
    for (const std::string& folder : folders) {
      std::string dir =
          NormalAbsolutePath(folder.empty() ? entry.save_path : JoinPath(entry.save_path, folder));
      // Up to the first level that is there.
      for (struct stat st{}; dir.size() > 1 && ::lstat(dir.c_str(), &st) != 0 && errno == ENOENT;
           dir = NormalAbsolutePath(ExtractFileDir(dir))) {
        // One line for each directory, however many entries share it. Those taken over from a
        // resumed journal are in the set already and are not journaled again.
        if (missing_.insert(dir).second) journal_.DirectoryMissing(dir);
      }
    }
  }
}

// Takes up what an earlier run left open: the directories it noted as missing, less those it
// recorded as made. One that was made just before a kill, with no line to say so, stays in the set
// and is recorded once a file is written below it.
void JournalReport::NoteMissingDirectories(const JournalContents& contents) {
  // Relative paths in a journal count from where the run was started, which need not be the
  // current directory.
  const std::string& started_in = contents.header.working_directory;
  for (const std::string& dir : contents.missing_directories) {
    missing_.insert(NormalAbsolutePath(AbsoluteIn(started_in, dir)));
  }
  for (const std::string& dir : contents.directories) {
    missing_.erase(NormalAbsolutePath(AbsoluteIn(started_in, dir)));
  }
}

void JournalReport::PairFinished(const PairOutcome& outcome) {
  std::optional<FileFacts> facts;
  // A dry run writes nothing, so there is no file to hash and no directory that was made.
  if (outcome.status == PairStatus::kWritten && !dry_run_) {
    facts = FactsOfFile(outcome.output_path);
    // Tells the plan that the name is taken now, so that a later pair cannot adopt this file as
    // its own.
    if (plan_ != nullptr) plan_->Written(outcome.output_path);
    // The levels above the file that were not there before the run, outermost first.
    std::vector<std::string> made;
    for (std::string dir = NormalAbsolutePath(ExtractFileDir(outcome.output_path));
         !missing_.empty() && missing_.count(dir) != 0;
         dir = NormalAbsolutePath(ExtractFileDir(dir))) {
      made.push_back(dir);
    }
    // The list was built going up from the file, so it is walked backwards. Erasing each level
    // keeps the next file in the same directory from recording it twice.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      journal_.DirectoryMade(*it);
      missing_.erase(*it);
    }
  }
  // The journal has the pair before the caller's report hears of it, and after the lines for its
  // directories.
  journal_.Pair(outcome, RowOf(outcome.photo_index), dry_run_, facts);
  next_.PairFinished(outcome);
}

void JournalReport::PhotoMissing(std::size_t photo_index, const std::string& photo_path) {
  journal_.PhotoMissing(RowOf(photo_index), photo_path,
                        missing_reason ? missing_reason(photo_path) : "the photo file is not there",
                        dry_run_);
  // The caller's report gets the index within this run, while the journal got the row from RowOf.
  next_.PhotoMissing(photo_index, photo_path);
}

void JournalReport::RunStopped(std::size_t pairs_done) {
  // Uses total_pairs, which RunJournaled sets before the run starts. After 3 of 10 pairs the
  // reason reads "stopped after 3 of 10 photo and entry pairs".
  journal_.Stopped("stopped after " + std::to_string(pairs_done) + " of " +
                       std::to_string(total_pairs) + " photo and entry pairs",
                   dry_run_);
  next_.RunStopped(pairs_done);
}

// Refuses a journal that does not belong to this run, then finds out which of its pairs still
// stand. All the refusals come before the first file is hashed, and nothing is written. after_ and
// before_ bound the time within which MayAdopt believes a file came from the interrupted run.
ResumePlan::ResumePlan(const JournalContents& contents, JournalKind kind,
                       const std::string& fingerprint, bool relative_paths, std::size_t entries)
    : entries_(entries),
      after_(contents.last_time - kStampSlack),
      before_(std::chrono::system_clock::now()),
      working_directory_(contents.header.working_directory) {
  const JournalHeader& header = contents.header;
  if (contents.undone) throw JournalError("the run of this journal was undone");
  if (header.kind != kind) {
    throw JournalError(header.kind == JournalKind::kWatch
                           ? "the journal is a watch's, not a run's: resume it with --watch"
                           : "the journal is a run's, not a watch's");
  }
  if (header.fingerprint != fingerprint) {
    throw JournalError(
        kind == JournalKind::kRun
            ? "the journal belongs to a run of other lists (" + std::to_string(header.photos) +
                  " photos and " + std::to_string(header.entries) +
                  " entries): resume it with the lists it was started with"
            : "the journal belongs to a watch of another folder or with other entries (" +
                  std::to_string(header.entries) + ")");
  }
  // The fingerprint covers paths as they are written, so the same relative lists would match from
  // any directory and yet name other files.
  if (relative_paths && header.working_directory != WorkingDirectory()) {
    throw JournalError("the run was started in '" + header.working_directory +
                       "' and names files by relative paths: resume it from there");
  }
  std::size_t rows_count = 0;
  for (const JournalPair& pair : contents.pairs) {
    // The table is sized by the highest row in the journal: with rows up to 4 and 3 entries it has
    // 5 * 3 = 15 flags. Rows beyond it were not reached, and Done answers false for them.
    rows_count = std::max(rows_count, pair.photo_index + 1);
  }
  done_.assign(rows_count * entries_, false);
  for (const JournalPair& pair : contents.pairs) {
    if (pair.status != PairStatus::kWritten || !pair.facts) continue;
    const std::string path = AbsoluteIn(working_directory_, pair.output);
    // Recorded even if the file has changed since or the pair is not counted below, so that
    // MayAdopt does not take a recorded name for a leftover.
    recorded_.insert(NormalPath(path));
    // An entry index past the end would fall on a flag of the next row.
    if (pair.entry_index >= entries_) continue;
    const std::size_t at = pair.photo_index * entries_ + pair.entry_index;
    // A pair can be in the journal twice, once from each run that wrote it. One matching file is
    // enough, and it is counted once.
    if (done_[at]) continue;
    // The file is read again in full: one that was deleted, replaced or edited since does not
    // match, and its pair is done anew.
    if (FactsOfFile(path) == pair.facts) {
      done_[at] = true;
      ++done_count_;
    }
  }
}

void ResumePlan::Written(const std::string& path) {
  // The running process names its files from its current directory, unlike the journal's paths,
  // which count from where the run was started.
  recorded_.insert(NormalPath(AbsoluteIn(WorkingDirectory(), path)));
}

bool ResumePlan::Done(std::size_t row, std::size_t entry) const {
  const std::size_t at = row * entries_ + entry;
  // With 3 entries, row 2 and entry 1 have the flag 2 * 3 + 1 = 7. Without the first test, entry 3
  // of row 0 would read the flag of row 1, entry 0.
  return entry < entries_ && at < done_.size() && done_[at];
}

// Decides whether a file already at `path` is one the interrupted run wrote but did not get to
// journal. It must be unrecorded, a regular file, of the expected size, changed within the time
// window and equal in its bytes. The hash comes last, as it has to read the whole file.
bool ResumePlan::MayAdopt(const std::string& path, const FileFacts& facts) const {
  const std::string absolute = AbsoluteIn(working_directory_, path);
  if (recorded_.count(NormalPath(absolute)) != 0) return false;
  struct stat st {};
  if (::lstat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != facts.size) {
    return false;
  }
  // Uses the inode's change time, which the kernel sets itself; the modification time can be set
  // to anything by a program.
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(Nanoseconds(st.st_ctim))));
  // With a last line at 12:00:05 and a resume at 12:03:00, a file changed between 12:00:04 and
  // 12:03:00 passes.
  if (changed < after_ || changed > before_) return false;
  return FactsOfFile(absolute) == facts;
}

// Both functions hold `plan` by reference, so it must live as long as `options` is in use. The
// rows are moved into the first one and turn the run's photo numbers into the journal's: with rows
// {4, 7}, photo 1 asks about row 7.
void ResumeWith(const ResumePlan& plan, RunOptions& options, std::vector<std::size_t> rows) {
  options.skip = [&plan, rows = std::move(rows)](std::size_t photo, std::size_t entry) {
    return plan.Done(rows.empty() ? photo : rows[photo], entry);
  };
  options.adopt = [&plan](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The facts come from the bytes about to be written, so a file is adopted only if writing it
    // again would give the same content.
    return plan.MayAdopt(name, FileFacts{bytes.size(), Sha256Hex(bytes.data(), bytes.size())});
  };
}

RunResult RunJournaled(const std::string& journal_path, bool resume,
                       const std::vector<PhotoEntry>& photos,
                       const std::vector<ResizeEntry>& entries, RunReport& report,
                       RunOptions options, const std::vector<std::size_t>& rows,
                       std::function<std::string(const std::string&)> missing_reason) {
  const std::string fingerprint = ListsFingerprint(photos, entries, rows);
  std::optional<JournalWriter> journal;
  std::optional<ResumePlan> plan;
  std::optional<JournalContents> contents;
  if (resume) {
    contents = ReadJournal(journal_path);
    // The plan is built before the writer, so a journal that does not fit these lists is refused
    // before a "resumed" line is appended to it.
    plan.emplace(*contents, JournalKind::kRun, fingerprint, UsesRelativePaths(photos, entries),
                 entries.size());
    journal.emplace(journal_path, *contents);
    ResumeWith(*plan, options, rows);
  } else {
    JournalHeader header;
    header.kind = JournalKind::kRun;
    header.fingerprint = fingerprint;
    header.photos = photos.size();
    header.entries = entries.size();
    header.working_directory = WorkingDirectory();
    header.started = std::chrono::system_clock::now();
    journal.emplace(journal_path, header);
  }
  JournalReport journaled(report, *journal, options.dry_run, rows);
  journaled.missing_reason = std::move(missing_reason);
  journaled.total_pairs = photos.size() * entries.size();
  if (contents) {
    // Directories the earlier run made are on the disk now, and the look at the disk below would
    // no longer find them missing.
    journaled.NoteMissingDirectories(*contents);
    journaled.Resuming(*plan);
  }
  journaled.NoteMissingDirectories(photos, entries);
  const RunResult result = RunBatch(photos, entries, journaled, options);
  // A stopped run gets no "finished" line, nor does one that ends in an exception, so its journal
  // stays unfinished.
  if (!result.stopped) journal->Finished(result.files_written, result.pairs_failed);
  return result;
}

namespace {

// Enters the directory `path` is in by the run's own rules (a link another user may have planted
// is not followed); false, with the item saying why, when it cannot.
bool EnterParent(const std::string& path, UniqueFd& dir, UndoItem& item) {
  const std::string parent = ExtractFileDir(path);
  try {
    dir = OpenSaveDirectory(parent, DirectoryWalk::kEnter);
    return true;
  } catch (const DirectoryError& e) {
    struct stat st {};
    // A parent that is not there means that the item is gone with it, which is not a failure. Any
    // other refusal keeps the reason the directory walk gave.
    if (::stat(parent.c_str(), &st) != 0 && errno == ENOENT) {
      item.result = UndoItem::Result::kGone;
    } else {
      item.result = UndoItem::Result::kFailed;
      item.reason = e.what();
    }
    return false;
  }
}

// One file of the journal, removed if it is still the one written.
UndoItem UndoFile(const std::string& shown, const std::string& path, const FileFacts& facts,
                  bool dry_run) {
  // Starts out as a success; each early return below replaces the result first.
  UndoItem item{shown, UndoItem::Result::kRemoved, ""};
  UniqueFd dir;
  if (!EnterParent(path, dir, item)) return item;
  // From here on the file is named relative to the opened directory, so renaming or replacing a
  // directory above it cannot lead the removal elsewhere.
  const std::string leaf = ExtractFileName(path);
  struct stat named {};
  if (::fstatat(dir.Get(), leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    item.result = errno == ENOENT ? UndoItem::Result::kGone : UndoItem::Result::kFailed;
    item.reason = std::strerror(errno);
    return item;
  }
  if (!S_ISREG(named.st_mode)) {
    item.result = UndoItem::Result::kChanged;
    item.reason = S_ISLNK(named.st_mode) ? "a symbolic link is there now" : "it is not a file now";
    return item;
  }
  // The name may have changed since it was looked at, so the open again refuses a link and does
  // not wait on a pipe.
  const UniqueFd file(
      ::openat(dir.Get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0) {
    item.result = UndoItem::Result::kFailed;
    item.reason = std::strerror(errno);
    return item;
  }
  FileFacts found;
  try {
    found.sha256 = Sha256OfFile(file.Get(), found.size);
  } catch (const std::system_error& e) {
    item.result = UndoItem::Result::kFailed;
    item.reason = e.code().message();
    return item;
  }
  // A file that was edited since is no longer what the run wrote, so it is kept. The size is
  // compared first only to give the more telling reason.
  if (found != facts) {
    item.result = UndoItem::Result::kChanged;
    item.reason = found.size != facts.size ? "its size is not the one written"
                                           : "its bytes are not the ones written";
    return item;
  }
  // Comes after the comparison, so a dry run reports changed files just as a real undo would.
  if (dry_run) {
    item.result = UndoItem::Result::kWouldRemove;
    return item;
  }
  // The name must still be the file whose bytes were read.
  struct stat again {};
  // Device and inode together identify a file. A program that saves by renaming a new file over
  // the old name leaves another inode there, and that file was not the one hashed.
  if (::fstatat(dir.Get(), leaf.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
      again.st_dev != opened.st_dev || again.st_ino != opened.st_ino) {
    item.result = UndoItem::Result::kChanged;
    item.reason = "it was replaced while it was read";
    return item;
  }
  if (::unlinkat(dir.Get(), leaf.c_str(), 0) != 0) {
    item.result = UndoItem::Result::kFailed;
    item.reason = std::strerror(errno);
  }
  return item;
}

// `path` is absolute and normal, without a separator at its end.
UndoItem UndoDirectory(const std::string& shown, const std::string& path, bool dry_run) {
  UndoItem item{shown, dry_run ? UndoItem::Result::kWouldRemove : UndoItem::Result::kRemoved, ""};
  UniqueFd parent;
  if (!EnterParent(path, parent, item)) return item;
  const std::string leaf = ExtractFileName(path);
  struct stat st {};
  if (::fstatat(parent.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    item.result = UndoItem::Result::kGone;
    return item;
  }
  if (!S_ISDIR(st.st_mode)) {
    item.result = UndoItem::Result::kChanged;
    item.reason = "it is not a directory now";
    return item;
  }
  // Whether the directory is empty shows only when it is removed, so a dry run does not answer
  // kNotEmpty.
  if (dry_run) return item;
  // AT_REMOVEDIR removes empty directories only, so one that holds anything else, such as files
  // added by the user or kept above, stays.
  if (::unlinkat(parent.Get(), leaf.c_str(), AT_REMOVEDIR) != 0) {
    // POSIX allows either error for a directory that is not empty.
    if (errno == ENOTEMPTY || errno == EEXIST) {
      item.result = UndoItem::Result::kNotEmpty;
    } else {
      item.result = UndoItem::Result::kFailed;
      item.reason = std::strerror(errno);
    }
  }
  return item;
}

std::size_t Depth(const std::string& path) {
  // Counts separators, which gives the depth only for normal absolute paths: "/out" is 1 and
  // "/out/a/b" is 3.
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), kPathSeparator));
}

}  // namespace

// Takes back what the journal records: files first, then the directories they were in, and at last
// a line saying so. An undo both reads and appends through this one descriptor; a dry run opens it
// for reading only but takes the lock too, so neither works on a journal in use.
UndoResult UndoJournal(const std::string& path, bool dry_run) {
  Fd file{::open(path.c_str(), (dry_run ? O_RDONLY : O_RDWR | O_APPEND) | O_CLOEXEC | O_NOFOLLOW)};
  if (file.fd < 0) ThrowErrno(path, "open", errno);
  Lock(file.fd, path);
  const JournalContents contents = ReadOpen(file.fd, path);
  const std::string& directory = contents.header.working_directory;

  UndoResult result;
  // A name written twice (removed in between and written again) is taken back once, by the
  // bytes it got last.
  std::map<std::string, std::size_t> last_of;
  for (std::size_t i = 0; i < contents.pairs.size(); ++i) {
    const JournalPair& pair = contents.pairs[i];
    // A later pair overwrites an earlier one: "a.jpg" written by pairs 2 and 5 keeps 5, and the
    // loop below passes over pair 2.
    if (pair.status == PairStatus::kWritten && pair.facts) last_of[pair.output] = i;
  }
  std::size_t removed = 0;
  for (std::size_t i = 0; i < contents.pairs.size(); ++i) {
    const JournalPair& pair = contents.pairs[i];
    if (pair.status != PairStatus::kWritten || !pair.facts || last_of[pair.output] != i) continue;
    result.files.push_back(
        UndoFile(pair.output, AbsoluteIn(directory, pair.output), *pair.facts, dry_run));
    if (result.files.back().result == UndoItem::Result::kRemoved) ++removed;
  }
  // Deepest first, each once however it was spelt.
  std::vector<std::pair<std::string, std::string>> made;  // normal absolute path, as recorded
  for (const std::string& dir : contents.directories) {
    // Both spellings are kept: the normal one to compare and remove by, the recorded one to show.
    made.emplace_back(NormalAbsolutePath(AbsoluteIn(directory, dir)), dir);
  }
  // A directory can go only when it is empty, so "/out/a" has to be tried before "/out". Equal
  // depths keep the order of the journal.
  std::stable_sort(made.begin(), made.end(),
                   [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
  std::vector<std::string> seen;
  for (const auto& [normal, shown] : made) {
    if (std::find(seen.begin(), seen.end(), normal) != seen.end()) continue;
    seen.push_back(normal);
    result.directories.push_back(UndoDirectory(shown, normal, dry_run));
  }
  // The line comes last, so an undo killed halfway leaves the journal unmarked and can be run
  // again; files already removed are then reported as gone.
  if (!dry_run) {
    CutOffIncompleteLine(file.fd, path, contents);
    // "kept" counts every file not removed by this call, those already gone included: of 5 files
    // with 3 removed it is 2. Directories are not counted.
    WriteLine(file.fd, path, contents.last_check,
              JsonObjectWriter()
                  .Text("status", "undone")
                  .Number("removed", removed)
                  .Number("kept", result.files.size() - removed)
                  .Text("time", JsonTime(std::chrono::system_clock::now()))
                  .Done());
    if (::fdatasync(file.fd) != 0 && errno != EINVAL) ThrowErrno(path, "write", errno);
  }
  return result;
}

}  // namespace pixtrel::engine
