#include <gtest/gtest.h>
#include <jxl/encode.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/png.h"
#include "imaging/metadata.h"
#include "tests/imaging/modern_corpus.h"

namespace pixtrel::imaging {
namespace {

using testing::ModernRow;

// The references are 16-bit renderings (the suite's own, or djxl's) whose top byte we compare:
// libjxl rounds to 8 bits where the top byte truncates, and the suite's were made by other builds
// of libjxl, so two levels either way. patches.jxl is stored in absolute colours with a profile of
// its own, which libjxl hands out as linear sRGB unless asked; its suite reference holds those
// linear values. We ask for sRGB (the colours every other photo of ours is in), so it is compared
// with djxl's 8-bit sRGB rendering made here, which is libjxl as we use it and must match exactly.
class JxlCorpus : public ::testing::TestWithParam<ModernRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JxlCorpus);

TEST_P(JxlCorpus, MatchesReference) {
  ModernRow row = GetParam();
  testing::TempDir dir;
  testing::Comparison how;
  how.tolerance = 2;
  if (row.file == "patches.jxl") {
    const std::filesystem::path source = testing::CorporaDir("modern/" + row.suite) / row.file;
    if (std::system("command -v djxl >/dev/null 2>&1") != 0 || source.empty()) {
      row.reference.clear();
    } else {
      how.tolerance = 0;
      how.reference = dir / "reference.png";
      const std::string command =
          "djxl '" + source.string() + "' '" + how.reference.string() +
          "' --bits_per_sample=8 --color_space=RGB_D65_SRG_Rel_SRG --quiet >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }
  testing::CheckModernRow(row, DecodeJxl, how);
}

// ---------------------------------------------------------------------------------------------
// Small files made here by libjxl's encoder.

struct EncoderDestroy {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};

// A lossless 8-bit RGBA file of `rgba` (width x height, r, g, b, a) stored with `orientation`.
std::vector<std::uint8_t> EncodeLosslessJxl(const std::vector<std::uint8_t>& rgba, int width,
                                            int height, JxlOrientation orientation) {
  std::unique_ptr<JxlEncoder, EncoderDestroy> encoder(JxlEncoderCreate(nullptr));
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(width);
  info.ysize = static_cast<std::uint32_t>(height);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.num_extra_channels = 1;
  info.alpha_bits = 8;
  info.orientation = orientation;
  info.uses_original_profile = JXL_TRUE;
  EXPECT_EQ(JxlEncoderSetBasicInfo(encoder.get(), &info), JXL_ENC_SUCCESS);
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  EXPECT_EQ(JxlEncoderSetColorEncoding(encoder.get(), &srgb), JXL_ENC_SUCCESS);
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  EXPECT_EQ(JxlEncoderSetFrameLossless(settings, JXL_TRUE), JXL_ENC_SUCCESS);
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, rgba.data(), rgba.size()), JXL_ENC_SUCCESS);
  JxlEncoderCloseInput(encoder.get());
  std::vector<std::uint8_t> out(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  JxlEncoderStatus status;
  while ((status = JxlEncoderProcessOutput(encoder.get(), &next, &avail)) ==
         JXL_ENC_NEED_MORE_OUTPUT) {
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  EXPECT_EQ(status, JXL_ENC_SUCCESS);
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

// Every orientation turns the stored pixels as the EXIF orientation of the same number does, and
// alpha comes out straight, with the colour untouched.
TEST(DecodeJxl, OrientationAndAlpha) {
  constexpr int kWidth = 3, kHeight = 2;
  std::vector<std::uint8_t> rgba;
  Bitmap stored(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t r = static_cast<std::uint8_t>(40 * x + 10),
                         g = static_cast<std::uint8_t>(90 * y + 5),
                         b = static_cast<std::uint8_t>(200 - 30 * x),
                         a = x == 1 && y == 1 ? 0x80 : 0xFF;
      rgba.insert(rgba.end(), {r, g, b, a});
      stored.SetArgb(x, y, std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | g << 8 | b);
    }
  }
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const RasterImage image = DecodeJxl(
        EncodeLosslessJxl(rgba, kWidth, kHeight, static_cast<JxlOrientation>(orientation)));
    const Bitmap want = OrientUpright(stored, orientation);
    EXPECT_EQ(image.alpha, Alpha::kStraight);
    ASSERT_EQ(image.pixels.Width(), want.Width());
    ASSERT_EQ(image.pixels.Height(), want.Height());
    for (int y = 0; y < want.Height(); ++y) {
      for (int x = 0; x < want.Width(); ++x) EXPECT_EQ(image.pixels.Argb(x, y), want.Argb(x, y));
    }
  }
}

TEST(DecodeJxl, RefusesWhatIsNotJxl) {
  const std::vector<std::uint8_t> good =
      EncodeLosslessJxl(std::vector<std::uint8_t>(4 * 4, 0x80), 2, 2, JXL_ORIENT_IDENTITY);
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0},
        testing::Truncated(good, good.size() / 2), testing::Truncated(good, 1)}) {
    EXPECT_THROW(DecodeJxl(bytes), ImageError);
  }
  EXPECT_NO_THROW(DecodeJxl(good));
}

// ---------------------------------------------------------------------------------------------
// The encoder.

bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Smooth slopes with a little texture, as a photo has.
Bitmap Slopes(int width, int height) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      b.SetArgb(x, y,
                0xFF000000u | static_cast<std::uint32_t>((3 * x + y) % 256) << 16 |
                    static_cast<std::uint32_t>((2 * y + (x * y) % 7) % 256) << 8 |
                    static_cast<std::uint32_t>((x * x + y) % 256));
    }
  }
  return b;
}

// The command-line encoder maps a quality to the same distance, so at the same effort its file
// holds the same picture: the same pixels decoded, a file of the same size but for the few bytes
// by which it states sRGB in more words. Below quality 5 it refuses the distance its formula gives;
// that is distance 25.
TEST(EncodeJxl, EachQualityGivesTheCommandLineEncodersFile) {
  if (!Installed("cjxl")) GTEST_SKIP() << "cjxl not installed";
  testing::TempDir dir;
  const Bitmap canvas = Slopes(72, 40);
  testing::WriteBytes(dir / "in.png", EncodePng(canvas));
  for (const int quality : {99, 95, 90, 75, 50, 31, 30, 29, 20, 10, 5, 4, 1}) {
    SCOPED_TRACE(quality);
    const std::string setting = quality > 4 ? "-q " + std::to_string(quality) : "-d 25";
    const std::string command = "cjxl " + setting + " -e " + std::to_string(kJxlLossyEffort) +
                                " '" + dir / "in.png" + "' '" + dir / "out.jxl" +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const ByteBuffer ours = EncodeJxl(canvas, quality);
    const ByteBuffer theirs = testing::ReadBytes(dir / "out.jxl");
    EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), 8);
    const RasterImage a = DecodeJxl(ours);
    const RasterImage b = DecodeJxl(theirs);
    int differ = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) differ += a.pixels.Argb(x, y) != b.pixels.Argb(x, y);
    }
    EXPECT_EQ(differ, 0);
  }
}

// At 100 every sample comes back, through libjxl's own tool too, with alpha where the canvas has
// any.
TEST(EncodeJxl, QualityHundredIsLossless) {
  Bitmap canvas = testing::PatternBitmap(19, 11);
  Bitmap translucent = canvas;
  for (int x = 0; x < 19; ++x) translucent.Pixel(x, 3)[3] = static_cast<std::uint8_t>(x * 13);
  for (const Bitmap* picture : {&canvas, &translucent}) {
    const bool alpha = picture == &translucent;
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    const ByteBuffer bytes = EncodeJxl(*picture, 100);
    const RasterImage image = DecodeJxl(bytes);
    EXPECT_EQ(image.alpha, alpha ? Alpha::kStraight : Alpha::kNone);
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 19; ++x) ASSERT_EQ(image.pixels.Argb(x, y), picture->Argb(x, y));
    }
    if (!Installed("djxl")) continue;
    testing::TempDir dir;
    testing::WriteBytes(dir / "out.jxl", bytes);
    const std::string command =
        "djxl '" + dir / "out.jxl" + "' '" + dir / "out.png" + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const testing::Rgba read = testing::ReadPngRgba(dir / "out.png");
    ASSERT_EQ(read.width, 19);
    ASSERT_EQ(read.height, 11);
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 19; ++x) {
        const std::uint8_t* p = &read.pixels[(static_cast<std::size_t>(y) * 19 + x) * 4];
        ASSERT_EQ(std::uint32_t{p[3]} << 24 | p[0] << 16 | p[1] << 8 | p[2], picture->Argb(x, y));
      }
    }
  }
}

TEST(EncodeJxl, EmptyCanvasIsRefused) {
  EXPECT_THROW(EncodeJxl(Bitmap()), ImageError);
  EXPECT_THROW(EncodeJxl(Bitmap(), 100), ImageError);
}

// A JPEG kept as its own coefficients gives back the very same bytes through libjxl's own tool,
// metadata and all, in a file smaller than the JPEG.
TEST(TranscodeJpegToJxl, TheToolGivesBackTheSameJpeg) {
  if (!Installed("djxl")) GTEST_SKIP() << "djxl not installed";
  PhotoMetadata metadata;
  metadata.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
  const Bitmap canvas = Slopes(101, 67);
  const std::pair<const char*, ByteBuffer> jpegs[] = {
      {"plain", EncodeJpeg(canvas, 90)},
      {"with XMP", EncodeJpeg(canvas, 75, &metadata)},
  };
  testing::TempDir dir;
  for (const auto& [name, jpeg] : jpegs) {
    SCOPED_TRACE(name);
    const ByteBuffer jxl = TranscodeJpegToJxl(jpeg, 101, 67);
    EXPECT_LT(jxl.size(), jpeg.size());
    testing::WriteBytes(dir / "kept.jxl", jxl);
    const std::string command =
        "djxl '" + dir / "kept.jxl" + "' '" + dir / "back.jpg" + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(testing::ReadBytes(dir / "back.jpg"), jpeg);
    // Our decoder shows the JPEG's pixels.
    const RasterImage image = DecodeJxl(jxl);
    EXPECT_EQ(image.pixels.Width(), 101);
    EXPECT_EQ(image.pixels.Height(), 67);
  }
}

TEST(TranscodeJpegToJxl, WhatIsNoJpegIsRefused) {
  const ByteBuffer png = EncodePng(testing::PatternBitmap(4, 4));
  const ByteBuffer jpeg = EncodeJpeg(testing::PatternBitmap(16, 16));
  for (const ByteBuffer& bytes : {png, testing::Truncated(jpeg, jpeg.size() / 2), ByteBuffer{}}) {
    EXPECT_THROW(TranscodeJpegToJxl(bytes, 16, 16), ImageError);
  }
}

INSTANTIATE_TEST_SUITE_P(Modern, JxlCorpus, ::testing::ValuesIn(testing::ModernRows({"jxl"})),
                         testing::ModernRowName);

}  // namespace
}  // namespace pixtrel::imaging
