#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/load_picture.h"
#include "imaging/pixel_budget.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using testing::CorporaDir;
using testing::ReadBytes;

using Bytes8 = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Helpers: an encoder for fixtures, a plain libjpeg decode for comparison, error measures.

using testing::EncodeJpeg;
using testing::EncodeOptions;

// A decode with the same settings but plain RGB (or grey) output, as 8-bit samples.
std::vector<std::uint8_t> DecodeWithLibjpeg(const Bytes8& data, J_COLOR_SPACE space, int* w,
                                            int* h) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = space;
  d.dct_method = JDCT_FLOAT;
  d.do_fancy_upsampling = TRUE;
  d.do_block_smoothing = TRUE;
  jpeg_start_decompress(&d);
  *w = static_cast<int>(d.output_width);
  *h = static_cast<int>(d.output_height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(*w) * *h * d.output_components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW p = &out[static_cast<std::size_t>(d.output_scanline) * *w * d.output_components];
    jpeg_read_scanlines(&d, &p, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

struct ErrorStats {
  double mean = 0;
  int max = 0;
};

// Per-sample difference of our BGRX bitmap against RGB(A) samples with `channels` per pixel.
ErrorStats Compare(const Bitmap& ours, const std::uint8_t* rgb, int channels) {
  ErrorStats s;
  double sum = 0;
  for (int y = 0; y < ours.Height(); ++y) {
    for (int x = 0; x < ours.Width(); ++x) {
      const std::uint8_t* p = ours.Pixel(x, y);
      const std::uint8_t* r = rgb + (static_cast<std::size_t>(y) * ours.Width() + x) * channels;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int{p[2 - c]} - int{r[channels == 1 ? 0 : c]});
        sum += d;
        s.max = std::max(s.max, d);
      }
    }
  }
  s.mean = sum / (3.0 * ours.Width() * ours.Height());
  return s;
}

ErrorStats Compare(const Bitmap& a, const Bitmap& b) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      rgb.insert(rgb.end(), {b.Pixel(x, y)[2], b.Pixel(x, y)[1], b.Pixel(x, y)[0]});
  return Compare(a, rgb.data(), 3);
}

std::string TestName(const std::string& relative) {
  std::string name = relative;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::string ErrorOf(const Bytes8& bytes) {
  try {
    DecodeJpeg(bytes);
  } catch (const ImageError& e) {
    return e.what();
  }
  return "(decoded)";
}

// ---------------------------------------------------------------------------------------------
// Reference test images: each beside a PNG made by another decoder with an integer IDCT.

enum class RefKind { kClose, kLoose, kFails };

struct RefCase {
  std::string relative;  // below jpeg-decoder-tests/reftest/
  RefKind kind;
};

std::vector<RefCase> RefCases() {
  std::vector<RefCase> cases;
  const fs::path dir = CorporaDir("jpeg-decoder-tests/reftest");
  if (dir.empty()) return cases;
  std::set<std::string> disabled;
  std::ifstream list(dir / "disabled.list");
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') disabled.insert(line);
  }
  for (const std::string& rel : testing::ListFiles(dir)) {
    if (fs::path(rel).extension() != ".jpg") continue;
    RefKind kind = disabled.count(rel) ? RefKind::kLoose : RefKind::kClose;
    // Lossless JPEG is not a process this libjpeg decodes; jpg-size-6x6.jpg is a PNG file.
    if (rel.rfind("lossless/", 0) == 0 || rel == "mozilla/jpg-size-6x6.jpg") kind = RefKind::kFails;
    cases.push_back({rel, kind});
  }
  return cases;
}

class JpegReftest : public ::testing::TestWithParam<RefCase> {};

TEST_P(JpegReftest, MatchesTheReferenceRendering) {
  const fs::path path = CorporaDir("jpeg-decoder-tests/reftest") / GetParam().relative;
  const Bytes8 bytes = ReadBytes(path);
  if (GetParam().kind == RefKind::kFails) {
    EXPECT_THROW(DecodeJpeg(bytes), ImageError);
    return;
  }
  const RasterImage ours = DecodeJpeg(bytes);
  fs::path ref_path = path;
  ref_path.replace_extension(".png");
  const testing::Rgba ref = testing::ReadPngRgba(ref_path);
  ASSERT_EQ(ours.pixels.Width(), ref.width);
  ASSERT_EQ(ours.pixels.Height(), ref.height);
  const ErrorStats e = Compare(ours.pixels, ref.pixels.data(), 4);
  // A float against an integer IDCT, and for greys our dithering to 236 levels, move single
  // samples by a few steps; a wrong colour conversion or sampling moves the mean by tens.
  const bool loose = GetParam().kind == RefKind::kLoose;
  EXPECT_LE(e.mean, loose ? 2.0 : 1.0);
  EXPECT_LE(e.max, loose ? 12 : 6);
}

INSTANTIATE_TEST_SUITE_P(Corpus, JpegReftest, ::testing::ValuesIn(RefCases()),
                         [](const auto& info) { return TestName(info.param.relative); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JpegReftest);

// ---------------------------------------------------------------------------------------------
// Damaged files: decoding or a clean ImageError are both fine.

std::vector<std::string> CrashCases() {
  std::vector<std::string> cases;
  const fs::path dir = CorporaDir("jpeg-decoder-tests");
  if (dir.empty()) return cases;
  for (const char* sub : {"crashtest", "icc"}) {
    for (const std::string& rel : testing::ListFiles(dir / sub)) {
      const std::string ext = fs::path(rel).extension().string();
      if (ext == ".jpg" || ext == ".jpeg") cases.push_back(std::string(sub) + "/" + rel);
    }
  }
  return cases;
}

class JpegCrashtest : public ::testing::TestWithParam<std::string> {};

TEST_P(JpegCrashtest, DecodesOrFailsCleanly) {
  const Bytes8 bytes = ReadBytes(CorporaDir("jpeg-decoder-tests") / GetParam());
  try {
    const RasterImage image = DecodeJpeg(bytes);
    EXPECT_FALSE(image.pixels.Empty());
  } catch (const ImageError& e) {
    EXPECT_STRNE(e.what(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, JpegCrashtest, ::testing::ValuesIn(CrashCases()),
                         [](const auto& info) { return TestName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JpegCrashtest);

TEST(JpegCorpusListing, FindsTheTestImages) {
  PIXTREL_REQUIRE_CORPORA("jpeg-decoder-tests");
  EXPECT_GE(RefCases().size(), 40u);
  EXPECT_GE(CrashCases().size(), 100u);
}

// ---------------------------------------------------------------------------------------------
// Colour, CMYK and grey output.

TEST(JpegColour, BgrxOutputEqualsRgbOutput) {
  PIXTREL_REQUIRE_CORPORA("jpeg-decoder-tests");
  const fs::path files[] = {
      CorporaDir("libjpeg-turbo-testimages") / "testorig.jpg",  // 4:2:0 baseline
      corpora_dir / "reftest/rgb.jpg",                          // RGB components
      corpora_dir / "reftest/progressive3.jpg",                 // progressive
      corpora_dir / "reftest/mozilla/jpg-size-33x33.jpg",       // partial MCUs
  };
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    const Bytes8 bytes = ReadBytes(f);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = DecodeWithLibjpeg(bytes, JCS_RGB, &w, &h);
    const RasterImage ours = DecodeJpeg(bytes);
    ASSERT_EQ(ours.pixels.Width(), w);
    ASSERT_EQ(ours.pixels.Height(), h);
    EXPECT_EQ(ours.alpha, Alpha::kNone);
    EXPECT_EQ(Compare(ours.pixels, rgb.data(), 3).max, 0);
  }
}

TEST(JpegColour, TestorigIsCloseToItsOriginal) {
  PIXTREL_REQUIRE_CORPORA("libjpeg-turbo-testimages");
  const RasterImage ours = DecodeJpeg(ReadBytes(corpora_dir / "testorig.jpg"));
  // testorig.ppm: binary PPM, "P6 <w> <h> 255" and one whitespace before the samples.
  const Bytes8 ppm = ReadBytes(corpora_dir / "testorig.ppm");
  const std::string head(ppm.begin(), ppm.begin() + 32);
  int w = 0, h = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed), 3);
  ASSERT_EQ(ours.pixels.Width(), w);
  ASSERT_EQ(ours.pixels.Height(), h);
  const ErrorStats e = Compare(ours.pixels, ppm.data() + consumed + 1, 3);
  EXPECT_LE(e.mean, 3.0);
}

TEST(JpegCmyk, InksFollowTheAdobeMarker) {
  // Stored samples of a cyan and a black block; with an Adobe marker the inks are stored inverted.
  struct Case {
    bool adobe;
    std::uint8_t cyan[4];
    std::uint8_t black[4];
  } cases[] = {{true, {0, 255, 255, 255}, {255, 255, 255, 0}},
               {false, {255, 0, 0, 0}, {0, 0, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adobe ? "Adobe" : "plain");
    EncodeOptions opt;
    opt.components = 4;
    opt.quality = 100;
    opt.adobe_marker = c.adobe;
    const Bytes8 jpeg = EncodeJpeg(32, 16, opt, [&](int x, int, std::uint8_t* s) {
      std::memcpy(s, x < 16 ? c.cyan : c.black, 4);
    });
    const RasterImage image = DecodeJpeg(jpeg);
    const std::uint32_t left = image.pixels.Argb(4, 8) & 0xFFFFFF;
    const std::uint32_t right = image.pixels.Argb(28, 8) & 0xFFFFFF;
    for (int shift : {0, 8, 16}) {
      const int want_left = shift == 16 ? 0 : 255;  // cyan: no red
      EXPECT_NEAR(static_cast<int>((left >> shift) & 0xFF), want_left, 3) << shift;
      EXPECT_NEAR(static_cast<int>((right >> shift) & 0xFF), 0, 3) << shift;
    }
  }
}

TEST(JpegCmyk, PhotoshopFileLooksRight) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  // Red letters on black, stored as Adobe YCCK.
  const RasterImage image = DecodeJpeg(ReadBytes(corpora_dir / "pil_sample_cmyk.jpg"));
  // Inverted inks would make it cyan on white.
  int red = 0, black = 0;
  for (int y = 0; y < image.pixels.Height(); ++y) {
    for (int x = 0; x < image.pixels.Width(); ++x) {
      const std::uint8_t* p = image.pixels.Pixel(x, y);
      red += p[2] > 180 && p[1] < 80 && p[0] < 80;
      black += p[2] < 48 && p[1] < 48 && p[0] < 48;
    }
  }
  EXPECT_GT(red, 1000);
  EXPECT_GT(black, 5000);
}

// The 236 levels libjpeg's one-pass quantiser spreads over 0..255.
std::set<int> GreyLevels() {
  std::set<int> levels;
  for (int j = 0; j < 236; ++j) levels.insert((j * 255 + 117) / 235);
  return levels;
}

void ExpectGreyPalette(const Bitmap& b) {
  const std::set<int> allowed = GreyLevels();
  std::set<int> seen;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* p = b.Pixel(x, y);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      ASSERT_TRUE(allowed.count(p[0])) << int{p[0]} << " at " << x << "," << y;
      seen.insert(p[0]);
    }
  }
  EXPECT_LE(seen.size(), 236u);
}

TEST(JpegGrey, HopperUsesTheGreyPalette) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  const Bytes8 bytes = ReadBytes(corpora_dir / "hopper_gray.jpg");
  const RasterImage ours = DecodeJpeg(bytes);
  ExpectGreyPalette(ours.pixels);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> grey = DecodeWithLibjpeg(bytes, JCS_GRAYSCALE, &w, &h);
  const ErrorStats e = Compare(ours.pixels, grey.data(), 1);
  EXPECT_LE(e.mean, 0.6);
  EXPECT_LE(e.max, 3);
}

TEST(JpegGrey, FlatGreyBetweenLevelsIsDithered) {
  const std::set<int> levels = GreyLevels();
  int between = 0;
  while (levels.count(between)) ++between;
  ASSERT_LT(between, 256);
  EncodeOptions opt;
  opt.components = 1;
  opt.quality = 100;
  const Bytes8 jpeg = EncodeJpeg(
      64, 64, opt, [&](int, int, std::uint8_t* s) { *s = static_cast<std::uint8_t>(between); });
  const RasterImage image = DecodeJpeg(jpeg);
  ExpectGreyPalette(image.pixels);
  std::set<int> seen;
  double sum = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      seen.insert(image.pixels.Pixel(x, y)[0]);
      sum += image.pixels.Pixel(x, y)[0];
    }
  }
  // Floyd-Steinberg mixes the two neighbouring levels so that the average stays where it was.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NEAR(sum / (64 * 64), between, 0.1);
}

// ---------------------------------------------------------------------------------------------
// EXIF orientation.

// An APP1 payload with one IFD0 entry: tag, type, count and a SHORT value.
Bytes8 Exif(bool big_endian, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
            std::uint16_t value, std::uint16_t entries = 1, std::uint32_t ifd = 8) {
  Bytes8 b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](std::uint16_t v) {
    if (big_endian)
      b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else
      b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    if (big_endian) {
      u16(std::uint16_t(v >> 16));
      u16(std::uint16_t(v));
    } else {
      u16(std::uint16_t(v));
      u16(std::uint16_t(v >> 16));
    }
  };
  b.insert(b.end(), big_endian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                               : std::initializer_list<std::uint8_t>{'I', 'I'});
  u16(42);
  u32(ifd);
  u16(entries);
  u16(0x0100);  // ImageWidth first, as cameras write it
  u16(3);
  u32(1);
  u16(640);
  u16(0);
  u16(tag);
  u16(type);
  u32(count);
  u16(value);
  u16(0);
  u32(0);  // no next IFD
  return b;
}

TEST(ExifOrientation, ReadsTheTagAndIgnoresWhatIsMalformed) {
  const struct {
    const char* name;
    Bytes8 app1;
    int want;
  } cases[] = {
      {"little_endian_6", Exif(false, 0x0112, 3, 1, 6, 2), 6},
      {"big_endian_8", Exif(true, 0x0112, 3, 1, 8, 2), 8},
      {"value_9_is_as_stored", Exif(false, 0x0112, 3, 1, 9, 2), 1},
      {"value_0_is_as_stored", Exif(true, 0x0112, 3, 1, 0, 2), 1},
      {"wrong_type", Exif(false, 0x0112, 4, 1, 6, 2), 1},
      {"entry_count_past_end", Exif(false, 0x0112, 3, 1, 3, 0xFFFF), 3},
      {"entry_not_counted", Exif(false, 0x0112, 3, 1, 3, 1), 1},
      {"ifd_offset_past_end", Exif(false, 0x0112, 3, 1, 6, 2, 0xFFFFFFF0u), 1},
      {"ifd_offset_inside_header", Exif(false, 0x0112, 3, 1, 6, 2, 2), 1},
      {"no_orientation_tag", Exif(true, 0x0131, 3, 1, 6, 2), 1},
      {"not_exif", {'h', 't', 't', 'p', ':', '/', '/'}, 1},
      {"empty", {}, 1},
      {"bad_byte_order",
       [] {
         Bytes8 b = Exif(false, 0x0112, 3, 1, 6, 2);
         b[6] = 'X';
         return b;
       }(),
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadExifOrientation(c.app1), c.want) << c.name;
  }
  // Every cut of a good block is read safely (the sanitizer build checks the bounds).
  const Bytes8 good = Exif(true, 0x0112, 3, 1, 5, 2);
  for (std::size_t n = 0; n < good.size(); ++n) {
    const int got = ReadExifOrientation(Bytes(good.data(), n));
    EXPECT_TRUE(got == 1 || got == 5) << n;
  }
}

TEST(JpegOrientation, GeneratedQuadrantsLandWhereTheTagSays) {
  // Stored 32 x 16: red top left, green top right, blue bottom left, white bottom right.
  constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  const struct {
    int orientation;
    int width, height;
    std::uint32_t tl, tr, bl, br;
  } cases[] = {
      {1, 32, 16, R, G, B, W}, {2, 32, 16, G, R, W, B}, {3, 32, 16, W, B, G, R},
      {4, 32, 16, B, W, R, G}, {5, 16, 32, R, B, G, W}, {6, 16, 32, B, R, W, G},
      {7, 16, 32, W, G, B, R}, {8, 16, 32, G, W, R, B},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    EncodeOptions opt;
    opt.quality = 100;
    opt.app1 =
        Exif(c.orientation % 2 == 0, 0x0112, 3, 1, static_cast<std::uint16_t>(c.orientation), 2);
    const Bytes8 jpeg = EncodeJpeg(32, 16, opt, [&](int x, int y, std::uint8_t* s) {
      const std::uint32_t colour = y < 8 ? (x < 16 ? R : G) : (x < 16 ? B : W);
      s[0] = std::uint8_t(colour >> 16);
      s[1] = std::uint8_t(colour >> 8);
      s[2] = std::uint8_t(colour);
    });
    const Bitmap b = DecodeJpeg(jpeg).pixels;
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    auto near = [&](int x, int y, std::uint32_t want) {
      const std::uint32_t got = b.Argb(x, y);
      for (int shift : {0, 8, 16}) {
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 40) return false;
      }
      return true;
    };
    EXPECT_TRUE(near(1, 1, c.tl));
    EXPECT_TRUE(near(c.width - 2, 1, c.tr));
    EXPECT_TRUE(near(1, c.height - 2, c.bl));
    EXPECT_TRUE(near(c.width - 2, c.height - 2, c.br));
  }
}

class HopperOrientation : public ::testing::TestWithParam<int> {};

TEST_P(HopperOrientation, TurnsUprightLikeTheUntaggedFile) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  const Bitmap upright = DecodeJpeg(ReadBytes(corpora_dir / "hopper.jpg")).pixels;
  const std::string name = "hopper_orientation_" + std::to_string(GetParam()) + ".jpg";
  const Bytes8 bytes = ReadBytes(corpora_dir / name);
  const Bitmap ours = DecodeJpeg(bytes).pixels;
  ASSERT_EQ(ours.Width(), upright.Width());
  ASSERT_EQ(ours.Height(), upright.Height());
  // Each file is hopper.jpg re-encoded after the opposite turn, so only the lossy encoding
  // separates them (a mean of about 5); left as stored they differ by 59 to 82.
  EXPECT_LE(Compare(ours, upright).mean, 6.0);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> as_stored = DecodeWithLibjpeg(bytes, JCS_RGB, &w, &h);
  EXPECT_GT(Compare(upright, as_stored.data(), 3).mean, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Pillow, HopperOrientation, ::testing::Range(2, 9));

TEST(JpegOrientation, RectangleTurnsOnItsSide) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  const Bitmap b = DecodeJpeg(ReadBytes(corpora_dir / "orientation_rectangle.jpg")).pixels;
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 2);
}

// ---------------------------------------------------------------------------------------------
// Errors and their messages.

Bytes8 Gradient(int w, int h, const EncodeOptions& opt = {}) {
  return EncodeJpeg(w, h, opt, [](int x, int y, std::uint8_t* s) {
    s[0] = std::uint8_t(x * 3);
    s[1] = std::uint8_t(y * 5);
    s[2] = std::uint8_t(x + y);
  });
}

TEST(JpegErrors, BadFilesGiveAReadableError) {
  const Bytes8 good = Gradient(96, 64);
  Bytes8 huge = good;
  // The SOF0 segment: FF C0, length, precision, then height and width.
  static constexpr std::uint8_t kSof0[] = {0xFF, 0xC0};
  const auto sof = std::search(huge.begin(), huge.end(), std::begin(kSof0), std::end(kSof0));
  ASSERT_NE(sof, huge.end());
  std::fill(sof + 5, sof + 9, 0xFF);

  const struct {
    const char* name;
    Bytes8 bytes;
    const char* message;
  } cases[] = {
      {"cut_in_half", {good.begin(), good.begin() + good.size() / 2}, "JPEG data is truncated"},
      {"cut_inside_headers", {good.begin(), good.begin() + 100}, "JPEG data is truncated"},
      {"header_claims_65535_square", huge,
       "JPEG image size 65535 x 65535 is larger than the limit"},
      {"png_bytes",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
       "Not a JPEG file: starts with 0x89 0x50"},
      {"empty", {}, "JPEG file is empty"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(ErrorOf(c.bytes).find(c.message), std::string::npos)
        << c.name << ": " << ErrorOf(c.bytes);
  }
}

// The library's standard progressive script for an RGB picture.
std::vector<jpeg_scan_info> ProgressiveScans() {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  c.in_color_space = JCS_RGB;
  c.input_components = 3;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  std::vector<jpeg_scan_info> scans(c.scan_info, c.scan_info + c.num_scans);
  jpeg_destroy_compress(&c);
  return scans;
}

// The 96 x 64 gradient in one scan, or in the library's standard progressive script.
Bytes8 Gradient96x64(bool progressive) {
  EncodeOptions opt;
  if (progressive) opt.scans = ProgressiveScans();
  return Gradient(96, 64, opt);
}

TEST(JpegErrors, MissingEndMarkerAloneIsNotTruncation) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const Bytes8 jpeg = Gradient96x64(progressive);
    ASSERT_EQ(jpeg[jpeg.size() - 1], JPEG_EOI);
    const Bitmap whole = DecodeJpeg(jpeg).pixels;
    const Bytes8 without_eoi(jpeg.begin(), jpeg.end() - 2);
    RasterImage cut;
    ASSERT_NO_THROW(cut = DecodeJpeg(without_eoi));
    EXPECT_EQ(Compare(cut.pixels, whole).max, 0);
    // One more byte gone is a cut inside the image data.
    EXPECT_EQ(ErrorOf(Bytes8(jpeg.begin(), jpeg.end() - 3)), "JPEG data is truncated");
  }
}

// A file of several scans keeps every coefficient until its last scan: a run's budget counts them
// beside the picture (at 96 x 64 with 2 x 2 subsampling, 96 luma and 2 x 24 chroma blocks of 128
// bytes); a file of one scan takes no more than its picture.
TEST(JpegMemory, CoefficientsOfAFileOfSeveralScansAreCounted) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const Bytes8 jpeg = Gradient96x64(progressive);
    PixelBudget budget(std::uint64_t{1} << 30);
    {
      const PixelBudget::Scope scope(budget, 0);
      DecodeJpeg(jpeg);
    }
    EXPECT_EQ(budget.Peak(), 96u * 64 * 4 + (progressive ? 144u * 128 : 0u));
    EXPECT_EQ(budget.Counted(), 0u);
  }
}

TEST(JpegErrors, CutsOfRealFilesFailCleanly) {
  PIXTREL_REQUIRE_CORPORA("jpeg-decoder-tests");
  for (const char* name :
       {"reftest/progressive3.jpg", "reftest/restarts.jpg", "reftest/ycck.jpg"}) {
    const Bytes8 whole = ReadBytes(corpora_dir / name);
    // Every cut lands inside the headers or inside a scan, and both are reported as truncation.
    int truncated = 0, cuts = 0;
    for (std::size_t n = 1; n + 2 < whole.size(); n += 1 + whole.size() / 97, ++cuts) {
      truncated += ErrorOf(Bytes8(whole.begin(), whole.begin() + n)) == "JPEG data is truncated";
    }
    EXPECT_EQ(truncated, cuts) << name;
  }
}

TEST(JpegErrors, EndlessProgressionIsRefused) {
  // Grey, one DC scan and then every AC coefficient alone in ten successive-approximation scans:
  // 631 scans for a 16 x 16 picture.
  EncodeOptions opt;
  opt.components = 1;
  opt.scans.push_back({1, {0}, 0, 0, 0, 0});
  for (int k = 1; k < 64; ++k) {
    opt.scans.push_back({1, {0}, k, k, 0, 9});
    for (int al = 8; al >= 0; --al) opt.scans.push_back({1, {0}, k, k, al + 1, al});
  }
  const Bytes8 jpeg =
      EncodeJpeg(16, 16, opt, [](int x, int y, std::uint8_t* s) { *s = std::uint8_t(x * y); });
  EXPECT_EQ(ErrorOf(jpeg), "JPEG file has more than 500 scans");
  opt.scans.resize(200);
  EXPECT_EQ(ErrorOf(EncodeJpeg(16, 16, opt, [](int, int, std::uint8_t* s) { *s = 7; })),
            "(decoded)");
}

TEST(JpegErrors, PngNamedJpgFailsInTheJpegDecoder) {
  testing::TempDir dir;
  const std::string path = dir / "png_named_jpg.jpg";
  testing::WriteBytes(
      path, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  try {
    LoadPicture(path);
    FAIL() << "loaded";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "Not a JPEG file: starts with 0x89 0x50");
  }
}

// ---------------------------------------------------------------------------------------------
// A JPEG's metadata replaced, its coded data as it was.

// A segment of `marker` holding `payload`, as it stands in a file.
ByteBuffer SegmentBytes(int marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  ByteBuffer out = {0xFF, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// `jpeg` with `segments` put right after its JFIF segment.
ByteBuffer WithSegments(const ByteBuffer& jpeg, const std::vector<ByteBuffer>& segments) {
  const std::size_t after_jfif = 2 + 2 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
  ByteBuffer out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(after_jfif));
  for (const ByteBuffer& s : segments) out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(after_jfif), jpeg.end());
  return out;
}

// Taking the metadata out, or putting it in, gives the file our encoder writes with that metadata,
// byte for byte: the segments go where it puts them, everything else stays.
TEST(JpegWithMetadata, GivesTheFileOurEncoderWritesWithThatMetadata) {
  const Bitmap canvas = testing::PatternBitmap(37, 21);
  PhotoMetadata metadata;
  metadata.exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
  metadata.icc = ByteBuffer(70000, 3);  // two segments
  metadata.xmp = "<x:xmpmeta/>";
  const ByteBuffer plain = EncodeJpeg(canvas, 80);
  const ByteBuffer full = EncodeJpeg(canvas, 80, &metadata);
  EXPECT_EQ(JpegWithMetadata(full, nullptr), plain);
  EXPECT_EQ(JpegWithMetadata(plain, &metadata), full);
  EXPECT_EQ(JpegWithMetadata(plain, nullptr), plain);
  EXPECT_EQ(JpegFrameSize(full), (std::pair{37, 21}));
}

// Every segment that may say something about the photo goes: other APPn (IPTC in APP13, FlashPix
// in APP2), comments; JFIF's and Adobe's stay, as does whatever stands between segments.
TEST(JpegWithMetadata, LeavesOutEverySegmentThatMayHoldMetadata) {
  const ByteBuffer plain = EncodeJpeg(testing::PatternBitmap(16, 8), 90);
  const ByteBuffer adobe = SegmentBytes(0xEE, std::string("Adobe\0d\0\0\0\0\1", 12));
  const ByteBuffer jpeg = WithSegments(plain, {SegmentBytes(0xED, "Photoshop 3.0"),
                                               SegmentBytes(0xFE, "Taken in Paris"),
                                               adobe,
                                               SegmentBytes(0xE2, "FPXR"),
                                               {0xFF},
                                               SegmentBytes(0xEF, "x")});
  EXPECT_EQ(JpegWithMetadata(jpeg, nullptr), WithSegments(plain, {adobe, {0xFF}}));
}

TEST(JpegWithMetadata, WhatLeadsToNoScanIsRefused) {
  const ByteBuffer plain = EncodeJpeg(testing::PatternBitmap(16, 8), 90);
  std::size_t scan = 0;
  for (std::size_t i = 2; i + 1 < plain.size() && scan == 0; ++i) {
    if (plain[i] == 0xFF && plain[i + 1] == 0xDA) scan = i;
  }
  ASSERT_GT(scan, 0u);
  const std::pair<ByteBuffer, std::pair<int, int>> cases[] = {
      {{}, {0, 0}},
      {{0xFF, 0xD8}, {0, 0}},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, {0, 0}},
      {testing::Truncated(plain, 40), {0, 0}},
      // Cut where the scan would start: the frame is there, the scan is not.
      {testing::Truncated(plain, scan), {16, 8}},
  };
  for (const auto& [bytes, size] : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(JpegWithMetadata(bytes, nullptr), ImageError);
    EXPECT_EQ(JpegFrameSize(bytes), size);
  }
}

}  // namespace
}  // namespace pixtrel::imaging
