// pixtrel_make_raw_photos: writes the camera raws of the raw thumbnail job (raw_thumbnails.sh):
// COUNT DNG files of 4000 x 3000 (12 megapixels, 16-bit colour filter array, uncompressed) into
// DIR/with-preview, each with a JPEG preview of PREVIEW_WIDTH pixels across (quality 90, as
// cameras store them), and the same raws without the preview into DIR/without-preview.
//
// The pictures are soft gradients with a few dozen blocks and a couple of levels of noise, which
// costs the JPEG coder what a photograph does; LibRaw's development costs the same for any
// picture. Every byte depends only on the photo's number, so two runs write the same files.
//
// Usage: pixtrel_make_raw_photos [--count=COUNT] [--preview-width=PREVIEW_WIDTH] DIR
//   --count          photos (default 12)
//   --preview-width  the preview's width (default 1600; 4000 for a full-size preview)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/codecs/jpeg.h"
#include "imaging/picture.h"
#include "tests/support/raw_files.h"
#include "tests/support/test_support.h"

namespace {

using pixtrel::imaging::Bitmap;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

Bitmap Scene(int number) {
  Bitmap scene(kWidth, kHeight);
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(number) * 977u;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* p = scene.Row(y);
    for (int x = 0; x < kWidth; ++x, p += 4) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int n = static_cast<int>(noise & 3) - 1;
      const int block = ((x / 250 + y / 250 + number) % 7) * 12;
      p[0] = static_cast<std::uint8_t>(std::clamp(60 + 120 * y / kHeight + block + n, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(70 + 100 * x / kWidth + block + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(180 - 90 * y / kHeight + n, 0, 255));
      p[3] = 0xFF;
    }
  }
  return scene;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "pixtrel_make_raw_photos: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int count = 12;
  int preview_width = 1600;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--count=", 0) == 0) {
      count = std::atoi(arg.c_str() + 8);
    } else if (arg.rfind("--preview-width=", 0) == 0) {
      preview_width = std::atoi(arg.c_str() + 16);
    } else if (dir.empty() && arg.rfind("--", 0) != 0) {
      dir = arg;
    } else {
      return Fail("usage: pixtrel_make_raw_photos [--count=N] [--preview-width=W] DIR");
    }
  }
  if (dir.empty() || count < 1 || preview_width < 16 || preview_width > kWidth) {
    return Fail("usage: pixtrel_make_raw_photos [--count=N] [--preview-width=W] DIR");
  }
  const int preview_height = preview_width * kHeight / kWidth;
  try {
    fs::create_directories(fs::path(dir) / "with-preview");
    fs::create_directories(fs::path(dir) / "without-preview");
    for (int number = 1; number <= count; ++number) {
      pixtrel::testing::DngLayout layout;
      layout.scene = Scene(number);
      layout.make = "Pixtrel";
      layout.model = "Bench 12 MP";
      char name[32];
      std::snprintf(name, sizeof name, "raw%02d.dng", number);
      pixtrel::testing::WriteBytes(fs::path(dir) / "without-preview" / name,
                                   pixtrel::testing::MakeDng(layout));
      const Bitmap preview = pixtrel::imaging::DrawOnBackground(
          pixtrel::imaging::RasterPicture({layout.scene, pixtrel::imaging::Alpha::kNone}),
          preview_width, preview_height, {0, 0, preview_width, preview_height}, 0xFFFFFF,
          pixtrel::imaging::Sampling::kSmooth);
      layout.preview_jpeg = pixtrel::imaging::EncodeJpeg(preview, 90);
      layout.preview_width = preview_width;
      layout.preview_height = preview_height;
      pixtrel::testing::WriteBytes(fs::path(dir) / "with-preview" / name,
                                   pixtrel::testing::MakeDng(layout));
      std::printf("%s: %d x %d, preview %d x %d\n", name, kWidth, kHeight, preview_width,
                  preview_height);
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
