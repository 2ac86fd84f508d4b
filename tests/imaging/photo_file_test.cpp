#include "imaging/photo_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/png.h"
#include "imaging/load_picture.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;

// What a photo path may name besides a photo. A FIFO put where a photo was (renamed over it after
// the run looked) once made the load wait for a writer for ever; a device was read as a photo.
struct PathCase {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& path)> make;
  std::string expected;  // the load's error, or "16 x 16" for the photo
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

void WritePhoto(const fs::path& path) {
  testing::WriteBytes(path, EncodePng(testing::PatternBitmap(16, 16)));
}

std::vector<PathCase> PathCases() {
  const auto fifo = [](const fs::path&, const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  };
  return {
      {"photo", [](const fs::path&, const fs::path& path) { WritePhoto(path); }, "16 x 16"},
      {"link_to_a_photo",
       [](const fs::path& dir, const fs::path& path) {
         WritePhoto(dir / "target.png");
         fs::create_symlink("target.png", path);
       },
       "16 x 16"},
      {"fifo", fifo, "not a regular file"},
      {"link_to_a_fifo",
       [fifo](const fs::path& dir, const fs::path& path) {
         fifo(dir, dir / "target.png");
         fs::create_symlink("target.png", path);
       },
       "not a regular file"},
      {"link_to_a_device",
       [](const fs::path&, const fs::path& path) { fs::create_symlink("/dev/null", path); },
       "not a regular file"},
      {"directory", [](const fs::path&, const fs::path& path) { fs::create_directory(path); },
       std::strerror(EISDIR)},
      {"missing", [](const fs::path&, const fs::path&) {}, std::strerror(ENOENT)},
  };
}

class LoadPictureFrom : public ::testing::TestWithParam<PathCase> {};

TEST_P(LoadPictureFrom, TakesOnlyARegularFile) {
  const testing::TempDir dir;
  const fs::path path = dir.Path() / "photo.png";
  GetParam().make(dir.Path(), path);
  const std::string result = testing::InChildBesideFifo(path, [&]() -> std::string {
    try {
      const auto picture = LoadPicture(path.string());
      return std::to_string(picture->Width()) + " x " + std::to_string(picture->Height());
    } catch (const ImageError& e) {
      return e.what();
    }
  });
  EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, LoadPictureFrom, ::testing::ValuesIn(PathCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file cut short while it is mapped (rewritten by another program, a card pulled out): the lost
// pages read as zeros instead of ending the process with SIGBUS, and the loss is reported. A
// file mapped beside it is not concerned.
TEST(PhotoFile, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
  const testing::TempDir dir;
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(4 * page), 0xAB);
  testing::WriteBytes(dir / "cut.png", bytes);
  testing::WriteBytes(dir / "kept.png", bytes);
  const PhotoFile cut(dir / "cut.png");
  const PhotoFile kept(dir / "kept.png");
  ASSERT_EQ(cut.Data().size(), bytes.size());
  EXPECT_EQ(cut.Data()[0], 0xAB);  // mapped in before the cut
  EXPECT_EQ(kept.Data()[3 * page], 0xAB);

  ASSERT_EQ(::truncate((dir / "cut.png").c_str(), 100), 0);
  EXPECT_TRUE(cut.Intact());  // nothing lost has been read yet
  std::vector<std::uint8_t> seen(cut.Data().begin(), cut.Data().end());
  EXPECT_EQ(seen[99], 0xAB);
  EXPECT_EQ(seen[static_cast<std::size_t>(page)], 0);
  EXPECT_EQ(seen.back(), 0);
  EXPECT_FALSE(cut.Intact());
  try {
    cut.CheckIntact();
    ADD_FAILURE() << "no error";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "the file was cut short or became unreadable while it was read");
  }
  EXPECT_TRUE(kept.Intact());
  EXPECT_EQ(kept.Data()[3 * page], 0xAB);
  EXPECT_NO_THROW(kept.CheckIntact());
}

// A decoder reading a photo cut short under it meets zeros where the photo was, and the loss is
// still reported.
TEST(PhotoFile, ADecoderOverAFileCutShortEndsCleanly) {
  const testing::TempDir dir;
  const std::string path = dir / "photo.bmp";
  testing::WriteBytes(path, EncodeBmp(testing::PatternBitmap(64, 64)));
  const PhotoFile file(path);
  ASSERT_GT(file.Data().size(), 16000u);
  ASSERT_EQ(::truncate(path.c_str(), 2000), 0);
  const RasterImage image = DecodeBmp(file.Data());
  EXPECT_EQ(image.pixels.Argb(0, 0), 0xFF000000u);  // the top row came last, from the zeros
  EXPECT_FALSE(file.Intact());
}

TEST(PhotoFile, AnEmptyFileHasNoBytes) {
  const testing::TempDir dir;
  testing::WriteBytes(dir / "empty.png", {});
  const PhotoFile file(dir / "empty.png");
  EXPECT_TRUE(file.Data().empty());
  EXPECT_TRUE(file.Intact());
}

}  // namespace
}  // namespace pixtrel::imaging
