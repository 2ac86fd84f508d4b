#pragma once

#include <stdexcept>
#include <string>

#include "imaging/codecs/codecs.h"
#include "imaging/formats.h"

namespace pixtrel::engine {

using imaging::Bitmap;
using imaging::ByteBuffer;

// A file that could not be created or written; the message names the reason.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output extension (lower-cased): the photo's own when same_format is set, else file_format.
std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format);

// The row of the table of formats with an encoder for `extension` (with its dot, as ".png"; letter
// case ignored), or null.
const imaging::Format* OutputFormat(const std::string& extension);

// Encodes `canvas` with `settings` by the encoder the table of formats has for `extension` (with
// its dot, as
// ".png"; letter case ignored), or returns false for an extension no encoder takes. Throws what
// the encoder throws.
bool EncodeForExtension(const Bitmap& canvas, const std::string& extension,
                        const imaging::EncodeSettings& settings, ByteBuffer& out);

// Writes `bytes` to `name`, or to the first of "<dir><base>(2)<ext>", "(3)", ... that is free, and
// sets `name` to the path written. The bytes are written in full to a file without a name in that
// directory (or a hidden temporary one where the file system has no unnamed files), which is then
// linked under the name. A link fails on a name taken by anything (file, directory, dangling link,
// a file created a moment ago by someone else), so such a name is skipped, nothing is ever
// overwritten, and no file is ever seen half-written under its name. On an error the staged file is
// removed and WriteError is thrown.
// The file is on disk before it gets its name, and the name after; it gets the mode the kernel
// gives new files, and the process's umask is never changed. Where the file system has no unnamed
// files, the temporary ".pixtrel-<pid>-XXXXXX.part" files that killed runs left in the directory
// are removed first. Safe to call from several threads at once.
void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name);

}  // namespace pixtrel::engine
