#include "imaging/load_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imaging/formats.h"

namespace pixtrel::imaging {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The extension as written (without the dot): the text after the last "." of the file name part.
std::string ExtensionOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw ImageError(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw ImageError(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw ImageError(std::strerror(EISDIR));
  std::vector<std::uint8_t> bytes;
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ImageError(std::strerror(errno));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::unique_ptr<Picture> LoadPicture(const std::string& path) { return LoadPicture(path, nullptr); }

namespace {

const Format& FormatOf(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  const Format* format = FindFormat(extension);
  if (format == nullptr) throw ImageError("Unknown picture file extension (." + extension + ")");
  return *format;
}

std::unique_ptr<Picture> Decode(const Format& format, Bytes bytes, const PixelNeed& need) {
  if (!need) return format.decode(bytes);
  if (format.decode_reduced != nullptr) return format.decode_reduced(bytes, need);
  std::unique_ptr<Picture> picture = format.decode(bytes);
  auto* raster = dynamic_cast<RasterPicture*>(picture.get());
  if (raster == nullptr || raster->Image().alpha != Alpha::kNone) return picture;
  const std::pair<int, int> needed = need(raster->Width(), raster->Height());
  return std::make_unique<RasterPicture>(BoxReduced(raster->TakeImage(), needed));
}

}  // namespace

std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need) {
  const Format& format = FormatOf(path);
  return Decode(format, ReadFileBytes(path), need);
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, const PixelNeed& need,
                                     PhotoMetadata& metadata) {
  const Format& format = FormatOf(path);
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  std::unique_ptr<Picture> picture = Decode(format, bytes, need);
  metadata = format.read_metadata != nullptr ? format.read_metadata(bytes) : PhotoMetadata{};
  return picture;
}

}  // namespace pixtrel::imaging
