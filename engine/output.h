#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/numbered_names.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/formats.h"

namespace pixtrel::engine {

using imaging::Bitmap;
using imaging::ByteBuffer;

// A file that could not be created or written; the message names the reason.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output extension (lower-cased): the photo's own when same_format is set (or the one its row
// of the table of formats writes such photos with, see Format::same_format_extension), else
// file_format.
std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format);

// The row of the table of formats that writes a pair whose output extension is `extension` (with
// its dot, as ".png"; letter case ignored), or null where none does ("Unsupport File Format"): a
// row with an encoder, and with `same_format` (the extension is the photo's own) one that Same
// file format may choose (kOfferedForSameFormat).
const imaging::Format* OutputFormat(const std::string& extension, bool same_format = false);

// Encodes `canvas` with `settings` by the encoder the table of formats has for `extension` (as
// OutputFormat takes it, not the photo's own), or returns false for an extension no encoder takes.
// Throws what the encoder throws.
bool EncodeForExtension(const Bitmap& canvas, const std::string& extension,
                        const imaging::EncodeSettings& settings, ByteBuffer& out);

// What the saves of one run share: where each "(n)" search ended (see NumberMemory), and which
// ways of naming a staged file this process and its file systems refuse, so that later saves do
// not stage a file a way that cannot name it. Belongs to one run: the names a run took are not
// taken again by it, but a number freed between runs is. Thread safe.
class SaveMemory {
 public:
  NumberMemory numbers;

  bool UnnamedFilesRefused() const { return unnamed_refused_.load(std::memory_order_relaxed); }
  void RefuseUnnamedFiles() { unnamed_refused_.store(true, std::memory_order_relaxed); }
  bool LinksRefused(dev_t device) const;
  void RefuseLinks(dev_t device);

  // Resuming a run killed after a file was named but before it was recorded: a file met under a
  // name the "(n)" search for a save finds taken, before the first free one, that this accepts
  // (given the name and the bytes to save) is taken as the save's own: nothing is written and the
  // save reports that name. Set before the first save.
  std::function<bool(const std::string& name, const ByteBuffer& bytes)> adopt;

 private:
  std::atomic<bool> unnamed_refused_{false};
  mutable std::mutex mutex_;
  std::set<dev_t> without_links_;
};

// Where and how SaveGraphicUnique writes.
struct SaveTarget {
  // An O_PATH or open descriptor of the directory part of the name (see OpenSaveDirectory), in
  // which the file is created; -1 to enter the directory by the name's text (kEnter).
  int directory = -1;
  // The permission bits asked for (at most 0666); the kernel takes away the umask, or applies the
  // directory's default ACL, as for any new file.
  mode_t mode = 0666;
  SaveMemory* memory = nullptr;  // the run's, or null for a save on its own
};

// Writes `bytes` to `name`, or to the first of "<dir><base>(2)<ext>", "(3)", ... that is free (see
// TakeFreeName; with target.memory, the search goes on where the run's last one for `name`
// ended), and sets `name` to the path written. The bytes are written in full to a file without a
// name in that directory (or a hidden temporary one where the file system has no unnamed files),
// which is then linked under the name. A link fails on a name taken by anything (file, directory,
// dangling link, a file created a moment ago by someone else), so such a name is skipped, nothing
// is ever overwritten, and no file is ever seen half-written under its name. An unnamed file is
// linked with AT_EMPTY_PATH where the process may, else through /proc/self/fd; where neither
// works (no /proc), a named temporary file is staged instead. Where the file system has no hard
// links (FAT, exFAT), the temporary file is renamed to the name without replacing anything, and
// where it cannot be renamed so either, each name is created exclusively and written: still never
// overwriting, though a reader may then see the file grow. On an error nothing is left behind
// (the staged file, or the name created, is removed) and WriteError is thrown; its message also
// says why an unnamed file could not be named where that led to the error.
// The file is on disk before it gets its name (but where each name is created exclusively), and
// the name before the call returns. It is created with target.mode, so the process's umask is
// never changed. With target.memory->adopt, a file that it accepts stands for the save (see
// SaveMemory::adopt). Where the file system has no unnamed
// files, the temporary ".pixtrel-<pid>-XXXXXX.part" files that killed runs left in the directory
// are removed first. Safe to call from several threads at once.
void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name, const SaveTarget& target = {});

}  // namespace pixtrel::engine
