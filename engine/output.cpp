#include "engine/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/entries.h"
#include "engine/paths.h"

namespace pixtrel::engine {

namespace {

// Creates `path` exclusively. Returns the descriptor, -1 when the name is taken by anything (a file,
// a directory, a link, dangling or not), and throws WriteError for any other failure.
int CreateExclusive(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno == EEXIST) return -1;
    throw WriteError(std::strerror(errno));
  }
}

void WriteAllAndClose(int fd, const ByteBuffer& bytes) {
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // A delayed write error (NFS, a full disk on some file systems) only shows at close.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) throw WriteError(std::strerror(error));
}

}  // namespace

std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format) {
  return ToLowerAscii(IsFlagSet(same_format) ? ExtractFileExt(photo_path) : file_format);
}

bool EncodeForExtension(const Bitmap& canvas, const std::string& extension, ByteBuffer& out) {
  if (extension == ".png") {
    out = EncodePng(canvas);
  } else if (extension == ".jpg" || extension == ".jpeg") {
    out = EncodeJpeg(canvas);
  } else if (extension == ".bmp") {
    out = EncodeBmp(canvas);
  } else if (extension == ".ico") {
    out = EncodeIco(BitmapToIcon(canvas));
  } else {
    return false;
  }
  return true;
}

void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name) {
  const std::string dir = ExtractFileDir(name);
  const std::string base = ExtractBaseName(name);
  const std::string ext = ExtractFileExt(name);
  std::string candidate = name;
  int fd = CreateExclusive(candidate);
  for (long long n = 2; fd < 0; ++n) {
    candidate = dir + base + "(" + std::to_string(n) + ")" + ext;
    fd = CreateExclusive(candidate);
  }
  // From here on the caller's messages name the file actually created.
  name = candidate;
  try {
    WriteAllAndClose(fd, bytes);
  } catch (...) {
    ::unlink(candidate.c_str());
    throw;
  }
}

}  // namespace pixtrel::engine
