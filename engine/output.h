#pragma once

#include <stdexcept>
#include <string>

#include "engine/writers.h"

namespace pixtrel::engine {

// A file that could not be created or written; the message names the reason.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output extension (lower-cased): the photo's own when same_format is set, else file_format.
std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format);

// Encodes `canvas` for the extension, or returns false for an extension no writer takes.
bool EncodeForExtension(const Bitmap& canvas, const std::string& extension, ByteBuffer& out);

// Writes `bytes` to `name`, or to the first of "<dir><base>(2)<ext>", "(3)", ... that is free, and
// sets `name` to the path written. A name taken by anything (file, directory, dangling link, a file
// created a moment ago by someone else) is skipped: the file is created with O_EXCL, so nothing is
// ever overwritten. On a write error the file created is removed and WriteError is thrown.
// The file is on disk before it gets its name, and the name after; it gets the mode the kernel
// gives new files, and the process's umask is never changed. Where the file system has no unnamed
// files, the bytes go to a temporary ".pixtrel-<pid>-XXXXXX.part" first, and those that killed runs
// left in the directory are removed. Safe to call from several threads at once.
void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name);

}  // namespace pixtrel::engine
