#include "tests/support/test_support.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace pixtrel::testing {

namespace fs = std::filesystem;

fs::path CorporaDir(const std::string& sub) {
  fs::path dir = fs::path(PIXTREL_CORPORA_DIR) / sub;
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir : fs::path();
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "pixtrel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; give write access back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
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

std::vector<std::string> ListFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    names.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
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
  std::mt19937 rng(12345);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetArgb(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  return b;
}

void PrintTo(const BrokenInput& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

}  // namespace pixtrel::testing
