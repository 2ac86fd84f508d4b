/*
 * Gives tests their scratch folders, file and table readers, bitmaps, and a way to run work in a
 * child process that may block on a FIFO. ReadPngRgba decodes through libpng directly, into plain
 * RGBA bytes. Most helpers stand alone and share no state.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pixtrel::testing {

namespace fs = std::filesystem;

// An empty path tells the caller that the folder is not there; the error_code form keeps a failed
// look-up from throwing.
fs::path CorporaDir(const std::string& sub) {
  fs::path dir = fs::path(PIXTREL_CORPORA_DIR) / sub;
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir : fs::path();
}

TempDir::TempDir() {
  // mkdtemp writes the name it chose over the six X's, so it needs a buffer of its own that can be
  // changed.
  std::string tmpl = (fs::temp_directory_path() / "pixtrel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// Each call takes an error_code, so a failed clean-up does not throw out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; give write access back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Rights are restored before the iterator moves on, because it is the increment that opens
    // this folder and goes down into it.
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Folders are listed as well as files. The sort is needed because directory iteration has no set
// order; it goes by bytes, so "B" comes before "a".
std::vector<std::string> ListFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    names.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `work` in a forked child and returns its text, sent back through a pipe. If `path` is a
// FIFO, the parent keeps opening and closing its write end meanwhile, so a child that blocks
// opening it for reading is let go and meets end of file. An exception comes back as text.
std::string InChildBesideFifo(const fs::path& path, const std::function<std::string()>& work) {
  int pipe_fds[2];
  // Close-on-exec keeps a program started by `work` from holding the pipe open and delaying its
  // end.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    }
    // A write to a pipe may take only part of the text.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no test framework teardown in the child
  }
  ::close(pipe_fds[1]);
  struct stat st {};
  const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  std::string text;
  for (;;) {
    if (fifo) {
      // Succeeds only while a reader has the FIFO open, which it then leaves at once.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    pollfd ready{pipe_fds[0], POLLIN, 0};
    // With a FIFO the wait ends after 10 ms to try the writer again; otherwise it lasts until
    // there is text or the pipe closes.
    if (::poll(&ready, 1, fifo ? 10 : -1) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(pipe_fds[0], chunk, sizeof chunk);
    // Zero comes once no write end is open. The parent closed its own above, so the child's exit
    // brings it.
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) text += " (the child did not end normally)";
  return text;
}

Rgba ReadPngRgba(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("libpng cannot read " + path.string() + ": " + image.message);
  }
  // A 16-bit file without gAMA or sRGB is gamma-encoded as its maker wrote it, not linear light to
  // be re-encoded (which would turn 0x0808 into 0x35).
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  image.format = PNG_FORMAT_RGBA;
  Rgba out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // The size macro depends on the format, so the format must be set first: 3 x 2 pixels of RGBA
  // take 24 bytes.
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("libpng cannot decode " + path.string() + ": " + image.message);
  }
  return out;
}

imaging::Bitmap SolidBitmap(int width, int height, std::uint32_t argb) {
  imaging::Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetArgb(x, y, argb);
  return b;
}

imaging::Bitmap PatternBitmap(int width, int height) {
  imaging::Bitmap b(width, height);
  // The fixed seed and the generator's standard sequence give the same pixels on every run.
  std::mt19937 rng(12345);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetArgb(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  return b;
}

// The first line is dropped as a heading. Empty cells inside a row are kept, but one after a final
// tab is not: "a", tab, "b", tab gives two cells. A file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> ReadTsvRows(const std::filesystem::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, '\t')) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

// GoogleTest finds this by its name and argument, and so shows the case's name in place of its
// bytes.
void PrintTo(const BrokenInput& c, std::ostream* os) { *os << c.name; }

// Works on its own copy. A `keep` beyond the size would lengthen it with zeros.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

}  // namespace pixtrel::testing
