/*
 * Checks TIFF decoding, encoding and metadata by comparing them with something independent: Netpbm
 * originals, files written by libtiff, hand-built headers, Pillow and tiffcmp. Decoder tests turn
 * a file or an in-memory fixture into a RasterImage, then compare its pixels directly or flattened
 * over white; broken input must end in an ImageError. Encoder tests run the other way, from a
 * Bitmap through EncodeTiff, and read the result back with libtiff, DecodeTiff and
 * ReadTiffMetadata. The libtiff helpers pass data through files in a temporary directory, so each
 * handle has to be closed before its file is read again. Tests that need a corpus name it in their
 * first line, and the comparisons with Pillow and tiffcmp are left out where those tools are not
 * installed.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging/codecs/exif.h"
#include "imaging/codecs/tiff.h"
#include "imaging/metadata.h"
#include "tests/imaging/flatten.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using testing::CompareFlat;
using testing::Describe;
using testing::Flat;
using testing::FlattenDecoded;

// ---------------------------------------------------------------------------------------------
// Netpbm originals (P4, P5, P6; 8- or 16-bit) as pictures over white.

Flat ReadNetpbm(const std::filesystem::path& path) {
  const auto bytes = testing::ReadBytes(path);
  // Starts behind the two-byte magic, "P" and the kind digit; every later header read moves this
  // position on.
  std::size_t pos = 2;
  // Reads the next decimal header field, passing over white space and comments that run from '#'
  // to the end of the line. It leaves pos on the first byte after the digits, so the calls below
  // must follow the order of the fields in the file. Where no digit follows, the result is 0.
  auto number = [&] {
    for (;;) {
      while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
      if (pos < bytes.size() && bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    int v = 0;
    while (pos < bytes.size() && std::isdigit(bytes[pos])) v = v * 10 + (bytes[pos++] - '0');
    return v;
  };
  const char kind = static_cast<char>(bytes.at(1));
  Flat flat;
  flat.width = number();
  flat.height = number();
  // A P4 bitmap has no maximum field: asking for one there would eat into the packed pixels.
  const int max = kind == '4' ? 1 : number();
  ++pos;  // the single white space before the samples
  const std::size_t n = static_cast<std::size_t>(flat.width) * flat.height;
  flat.rgb.resize(n);
  const int sample_bytes = max > 255 ? 2 : 1;
  // Scales sample i, counted from the start of the pixel data, to 0..255 with rounding. Two-byte
  // samples are big-endian. With max 65535 the value 255 gives (255 * 255 + 32767) / 65535 = 1,
  // where its high byte alone would be 0; this is the difference of one that the 16-bit case
  // tolerates. The largest product, 65535 * 255, still fits an int.
  auto sample = [&](std::size_t i) {
    const std::size_t at = pos + i * sample_bytes;
    const int v = sample_bytes == 2 ? bytes.at(at) << 8 | bytes.at(at + 1) : bytes.at(at);
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  };
  for (int y = 0; y < flat.height; ++y) {
    for (int x = 0; x < flat.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * flat.width + x;
      std::uint32_t v = 0;
      if (kind == '4') {
        // Bitmap rows are padded to whole bytes, so a row of 9 pixels takes 2 bytes and the offset
        // must be worked out per row, not from the running pixel index.
        const std::size_t row_bytes = (static_cast<std::size_t>(flat.width) + 7) / 8;
        // The leftmost pixel is the highest bit of its byte, and a set bit means black: x = 10
        // reads bit 5 of the row's second byte.
        const bool black = bytes.at(pos + y * row_bytes + x / 8) >> (7 - x % 8) & 1;
        v = black ? 0 : 0xFFFFFF;
      } else if (kind == '5') {
        const std::uint32_t g = sample(i);
        v = g << 16 | g << 8 | g;
      } else {
        // Colour samples are interleaved, three for each pixel, so pixel i starts at sample 3 * i.
        v = sample(3 * i) << 16 | sample(3 * i + 1) << 8 | sample(3 * i + 2);
      }
      flat.rgb[i] = v;
    }
  }
  return flat;
}

struct OriginalCase {
  const char* tiff;
  const char* original;
  int tolerance;  // 16-bit samples: libtiff keeps the high byte, the original rounds
};

// GoogleTest finds this by argument-dependent lookup and prints the file name in place of the raw
// bytes of the parameter. The other PrintTo overloads serve the same end.
void PrintTo(const OriginalCase& c, std::ostream* os) { *os << c.tiff; }

class TiffOriginals : public ::testing::TestWithParam<OriginalCase> {};

TEST_P(TiffOriginals, MatchTheUncompressedOriginal) {
  PIXTREL_REQUIRE_CORPORA("libtiff-test-images");
  const OriginalCase& c = GetParam();
  const RasterImage image = DecodeTiff(testing::ReadBytes(corpora_dir / c.tiff));
  const Flat want = ReadNetpbm(corpora_dir / c.original);
  const Flat got = FlattenDecoded(image);
  // A wrong size ends the test here, so the pixel comparison only ever gets two pictures of equal
  // dimensions.
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  const auto diff = CompareFlat(got, want);
  EXPECT_LE(diff.max, c.tolerance) << Describe(diff);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, TiffOriginals,
    ::testing::Values(OriginalCase{"minisblack-1c-8b.tiff", "minisblack-1c-8b.pgm", 0},
                      OriginalCase{"rgb-3c-8b.tiff", "rgb-3c-8b.ppm", 0},
                      OriginalCase{"rgb-3c-16b.tiff", "rgb-3c-16b.ppm", 1},
                      OriginalCase{"miniswhite-1c-1b.tiff", "miniswhite-1c-1b.pbm", 0}));

// Every file of the libtiff test images loads or fails with a reason; the ones that fail are the
// ones we expect to.
TEST(DecodeTiff, LibtiffTestImagesLoadOrFailCleanly) {
  PIXTREL_REQUIRE_CORPORA("libtiff-test-images");
  // The test holds in both directions: a file listed here that starts to decode fails it, just as
  // an unlisted file that stops decoding does. A change in what the decoder supports therefore has
  // to be entered here.
  const std::set<std::string> expected_failures = {
      "miniswhite-1c-1b.g3",                 // raw fax data, not a TIFF
      "test_float64_predictor2_be_lzw.tif",  // 64-bit floating-point samples
      "test_float64_predictor2_le_lzw.tif",  //
      "testfax3_bug54_1dnoEOL.tif",          // fax rows without end-of-line codes
      "testfax3_bug_513.tiff",               // fax data overflowing its row
  };
  int loaded = 0;
  for (const std::string& name : testing::ListFiles(corpora_dir)) {
    const auto ext = std::filesystem::path(name).extension().string();
    // The extension test is case-sensitive. ".g3" is let through on purpose, so that the raw fax
    // file reaches the decoder and is refused there.
    if (ext != ".tif" && ext != ".tiff" && ext != ".g3") continue;
    SCOPED_TRACE(name);
    const auto bytes = testing::ReadBytes(corpora_dir / name);
    if (expected_failures.count(name)) {
      try {
        DecodeTiff(bytes);
        // Reached only when DecodeTiff returned without throwing.
        ADD_FAILURE() << "decoded";
      } catch (const ImageError& e) {
        // The length bound rejects empty or one-word messages without tying the test to a wording.
        // An exception of another type is not caught here and fails the test.
        EXPECT_GT(std::string(e.what()).size(), 20u) << e.what();
      }
      continue;
    }
    try {
      const RasterImage image = DecodeTiff(bytes);
      EXPECT_FALSE(image.pixels.Empty());
      ++loaded;
    } catch (const ImageError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Without this lower bound an empty or cut-down corpus directory would pass, since the loop
  // would have nothing to fail on.
  EXPECT_GE(loaded, 27);
}

// Fuzzing finds from another decoder's tests: whatever they are, no crash and no huge allocation.
TEST(DecodeTiff, CrashAndOomFilesLoadOrFailCleanly) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  int files = 0;
  for (const std::string& name : testing::ListFiles(corpora_dir)) {
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    if (name.rfind("crash-", 0) != 0 && name.rfind("oom-", 0) != 0) continue;
    if (std::filesystem::path(name).extension() != ".tif") continue;
    SCOPED_TRACE(name);
    ++files;
    try {
      const RasterImage image = DecodeTiff(testing::ReadBytes(corpora_dir / name));
      EXPECT_FALSE(image.pixels.Empty());
    } catch (const ImageError& e) {
      // Either outcome is accepted, a picture with pixels or an ImageError that says something;
      // what the test rules out is a crash or an exception of another kind.
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  // The exact count shows that the name filters still find the whole set; adding or removing a
  // corpus file means changing it.
  EXPECT_EQ(files, 13);
}

TEST(DecodeTiff, GreyWithAlphaIsPremultipliedOverWhite) {
  PIXTREL_REQUIRE_CORPORA("libtiff-test-images");
  const RasterImage image =
      DecodeTiff(testing::ReadBytes(corpora_dir / "minisblack-2c-8b-alpha.tiff"));
  EXPECT_EQ(image.alpha, Alpha::kPremultiplied);
  // Premultiplied colour never exceeds its alpha.
  for (int y = 0; y < image.pixels.Height(); ++y) {
    for (int x = 0; x < image.pixels.Width(); ++x) {
      const std::uint8_t* p = image.pixels.Pixel(x, y);
      // p[3] is the alpha byte. The source is grey, so one colour byte stands for all three.
      ASSERT_LE(p[0], p[3]) << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fixtures written with libtiff.

struct TiffFixture {
  int width = 1;
  int height = 1;
  int samples = 3;
  int bits = 8;
  int photometric = PHOTOMETRIC_RGB;
  // At -1 the ExtraSamples tag is not written at all, which differs from writing it with the value
  // 0, "unspecified".
  int extra = -1;  // ExtraSamples type of the last sample, when >= 0
  // 0 leaves the Orientation tag out of the file; the valid values are 1 to 8.
  int orientation = 0;
  // The length must be a multiple of height, because WriteTiff derives the bytes of a row by
  // dividing one by the other.
  std::vector<std::uint8_t> data;  // rows top-down as stored
};

// Lets a unique_ptr own a libtiff handle, so it is closed on every way out of a scope, a failed
// assertion's early return included.
struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Returns the bytes of an uncompressed, single-strip TIFF built from the fixture. The picture
// takes a detour through a temporary file, which disappears with dir once its bytes have been
// read.
std::vector<std::uint8_t> WriteTiff(const TiffFixture& s) {
  testing::TempDir dir;
  const std::string path = dir / "fixture.tif";
  {
    // The inner scope matters: closing the handle makes libtiff write out what it still buffers
    // and the directory, so reading the file before that would give an incomplete TIFF.
    std::unique_ptr<TIFF, TiffCloser> t(TIFFOpen(path.c_str(), "w"));
    if (!t) throw std::runtime_error("cannot write fixture");
    TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, s.samples);
    TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // As many rows as the picture is high puts all of it into one strip.
    TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, s.height);
    if (s.extra >= 0) {
      // libtiff takes this tag as a count and a pointer to 16-bit values, hence the array of one.
      const std::uint16_t types[1] = {static_cast<std::uint16_t>(s.extra)};
      TIFFSetField(t.get(), TIFFTAG_EXTRASAMPLES, 1, types);
    }
    if (s.orientation > 0) TIFFSetField(t.get(), TIFFTAG_ORIENTATION, s.orientation);
    // Bytes in a stored row, taken from the data itself so that it holds for any sample count and
    // depth. A height of 0 would divide by zero.
    const std::size_t row = s.data.size() / s.height;
    for (int y = 0; y < s.height; ++y) {
      // libtiff's signature wants a non-const buffer. The last argument picks a sample plane and
      // has no meaning for interleaved samples.
      TIFFWriteScanline(t.get(), const_cast<std::uint8_t*>(s.data.data() + row * y), y, 0);
    }
  }
  return testing::ReadBytes(path);
}

// Orientation: the upright picture is always
//     A B C
//     D E F
// and each row of the table gives the stored rows that the Orientation value describes.
struct OrientationCase {
  int orientation;
  // Equals the length of each string in stored: 3 for orientations 1 to 4, and 2 for 5 to 8, which
  // swap rows and columns.
  int stored_width;
  std::vector<std::string> stored;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

class TiffOrientation : public ::testing::TestWithParam<OrientationCase> {};

// Gives each letter a grey of its own, from A = 40 to F = 240, far enough apart that a misplaced
// pixel cannot pass for its neighbour. A letter after F would no longer fit a byte: G would be
// 280.
std::uint8_t Level(char letter) { return static_cast<std::uint8_t>(40 * (letter - 'A' + 1)); }

TEST_P(TiffOrientation, TurnsUpright) {
  const OrientationCase& c = GetParam();
  TiffFixture fixture;
  fixture.samples = 1;
  fixture.photometric = PHOTOMETRIC_MINISBLACK;
  fixture.width = c.stored_width;
  fixture.height = static_cast<int>(c.stored.size());
  fixture.orientation = c.orientation;
  for (const std::string& row : c.stored) {
    for (char letter : row) fixture.data.push_back(Level(letter));
  }
  const RasterImage image = DecodeTiff(WriteTiff(fixture));
  // The upright size is fixed whatever the stored one; for orientations 5 to 8 this fails if the
  // decoder turns the pixels but forgets to swap width and height.
  ASSERT_EQ(image.pixels.Width(), 3);
  ASSERT_EQ(image.pixels.Height(), 2);
  const char* upright[2] = {"ABC", "DEF"};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t g = Level(upright[y][x]);
      // Grey must arrive as three equal colour bytes under full alpha, so A is expected as
      // 0xFF282828.
      EXPECT_EQ(image.pixels.Argb(x, y), 0xFF000000u | g << 16 | g << 8 | g)
          << "want " << upright[y][x] << " at " << x << "," << y;
    }
  }
}

// Orientation 6 as an example: the first stored row is the right-hand column of the picture, read
// from the top, so "CF" comes first and stored row r, column c lands at x = 2 - r, y = c. For
// orientation 8 the first stored row is the left-hand column read from the bottom, which gives
// "DA".
INSTANTIATE_TEST_SUITE_P(Fixtures, TiffOrientation,
                         ::testing::Values(OrientationCase{1, 3, {"ABC", "DEF"}},
                                           OrientationCase{2, 3, {"CBA", "FED"}},
                                           OrientationCase{3, 3, {"FED", "CBA"}},
                                           OrientationCase{4, 3, {"DEF", "ABC"}},
                                           OrientationCase{5, 2, {"AD", "BE", "CF"}},
                                           OrientationCase{6, 2, {"CF", "BE", "AD"}},
                                           OrientationCase{7, 2, {"FC", "EB", "DA"}},
                                           OrientationCase{8, 2, {"DA", "EB", "FC"}}));

// Alpha: one pixel of every kind, drawn over white, against the straight-alpha formula.
struct AlphaCase {
  const char* name;
  TiffFixture fixture;
  // What the decoder should report for its result, not how the file stores its alpha.
  Alpha alpha;
  std::uint32_t over_white;  // 0xRRGGBB
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class TiffAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(TiffAlpha, CompositesOverWhite) {
  const AlphaCase& c = GetParam();
  const RasterImage image = DecodeTiff(WriteTiff(c.fixture));
  EXPECT_EQ(image.alpha, c.alpha);
  const Flat got = FlattenDecoded(image);
  // Compares blue, green and red separately. Premultiplying and then flattening rounds twice, so
  // each channel may be off by one.
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_NEAR(static_cast<int>(got.rgb[0] >> shift & 0xFF),
                static_cast<int>(c.over_white >> shift & 0xFF), 1)
        << std::hex << got.rgb[0] << " want " << c.over_white;
  }
}

// Makes a one-pixel, 8-bit fixture; data holds one byte for each sample, alpha last, and extra is
// -1 when there is no alpha.
TiffFixture Pixel(int samples, int photometric, int extra, std::vector<std::uint8_t> data) {
  TiffFixture s;
  s.samples = samples;
  s.photometric = photometric;
  s.extra = extra;
  s.data = std::move(data);
  return s;
}

// Straight colour c at alpha a over white: (c * a + 255 * (255 - a) + 127) / 255.
constexpr std::uint32_t OverWhite(unsigned r, unsigned g, unsigned b, unsigned a) {
  // For c = 200 and a = 128: (25600 + 32385 + 127) / 255 = 227. Adding 127 before the division
  // rounds to the nearest value instead of down.
  return ((r * a + 255 * (255 - a) + 127) / 255) << 16 |
         ((g * a + 255 * (255 - a) + 127) / 255) << 8 | ((b * a + 255 * (255 - a) + 127) / 255);
}

// The associated cases expect 199, not 200, since undoing the multiplication gives 100 * 255 / 128
// = 199.2, and 50 * 255 / 64 = 199.2 for the grey one. An alpha sample of 255 must be reported as
// Alpha::kNone although the file declares alpha, while alpha 0 must give pure white whatever
// colour lies beneath it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TiffAlpha,
    ::testing::Values(
        AlphaCase{"rgb_opaque", Pixel(3, PHOTOMETRIC_RGB, -1, {200, 100, 50}), Alpha::kNone,
                  0xC86432},
        AlphaCase{"rgba_unassociated",
                  Pixel(4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, {200, 100, 50, 128}),
                  Alpha::kPremultiplied, OverWhite(200, 100, 50, 128)},
        // Stored already multiplied: 100, 50, 25 is 200, 100, 50 at half.
        AlphaCase{"rgba_associated",
                  Pixel(4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, {100, 50, 25, 128}),
                  Alpha::kPremultiplied, OverWhite(199, 100, 50, 128)},
        AlphaCase{"rgba_fully_transparent",
                  Pixel(4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, {10, 20, 30, 0}),
                  Alpha::kPremultiplied, 0xFFFFFF},
        AlphaCase{"rgba_opaque_alpha",
                  Pixel(4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, {10, 20, 30, 255}),
                  Alpha::kNone, 0x0A141E},
        AlphaCase{"grey_unassociated",
                  Pixel(2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, {200, 64}),
                  Alpha::kPremultiplied, OverWhite(200, 200, 200, 64)},
        AlphaCase{"grey_associated",
                  Pixel(2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, {50, 64}),
                  Alpha::kPremultiplied, OverWhite(199, 199, 199, 64)}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-made header: little-endian, one directory of `entries` (tag, type 3 = SHORT or 4 = LONG,
// count 1, value).
std::vector<std::uint8_t> TinyTiff(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  // The header ends with the offset of the first directory, 8, which is the byte right behind it.
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(static_cast<std::uint32_t>(entries.size()), 2);
  // Entries are written in the order given, and TIFF wants them in ascending order of tag, so the
  // callers list them that way.
  for (const auto& [tag, type, value] : entries) {
    put(tag, 2);
    put(type, 2);
    put(1, 4);
    // One four-byte write serves both types: in little-endian order a SHORT occupies the first two
    // bytes of the field, and the zeros after it are padding.
    put(value, 4);
  }
  // A next-directory offset of 0 ends the chain.
  put(0, 4);
  // Sixteen filler bytes act as pixel data. After eight entries they begin at 8 + 2 + 8 * 12 + 4 =
  // 110.
  out.resize(out.size() + 16, 0x55);
  return out;
}

using testing::BrokenInput;

class BrokenTiffs : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(BrokenTiffs, FailWithAReadableReason) { testing::ExpectRefused(DecodeTiff, GetParam()); }

// The two Deflate cases claim 16384 * 16384 = 268435456 bytes from 16 stored ones. The tile case
// does so in a picture of only 16 x 16, so a limit on the picture's size would not stop it: the
// tile's own size has to be checked. The messages are matched with their numbers, so rewording
// them in the decoder means changing them here.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenTiffs,
    ::testing::Values(
        BrokenInput{"empty", {}, "TIFF"},
        BrokenInput{"not_a_tiff", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "TIFF"},
        // 65535 x 65535 grey in 25 bytes: refused before the raster is allocated.
        BrokenInput{"huge_header",
                    TinyTiff({{256, 4, 65535},
                              {257, 4, 65535},
                              {258, 3, 8},
                              {259, 3, 1},
                              {262, 3, 1},
                              {273, 4, 100},
                              {278, 4, 65535},
                              {279, 4, 16}}),
                    "larger than the limit"},
        // The strip lies past the end of the file.
        BrokenInput{"strip_outside_file",
                    TinyTiff({{256, 4, 4},
                              {257, 4, 4},
                              {258, 3, 8},
                              {259, 3, 1},
                              {262, 3, 1},
                              {273, 4, 100000},
                              {278, 4, 4},
                              {279, 4, 16}}),
                    "TIFF"},
        // 16 bytes that say they are 256 MiB of Deflate pixels: refused before libtiff takes
        // (and zeroes) a buffer of that size. The data sits at byte 110, after the directory.
        BrokenInput{"deflate_strip_too_short_for_its_pixels",
                    TinyTiff({{256, 4, 16384},
                              {257, 4, 16384},
                              {258, 3, 8},
                              {259, 3, 8},
                              {262, 3, 1},
                              {273, 4, 110},
                              {278, 4, 16384},
                              {279, 4, 16}}),
                    "strip 0 of 16 bytes cannot hold its 268435456 bytes of pixels"},
        BrokenInput{"deflate_tile_too_short_for_its_pixels",
                    TinyTiff({{256, 4, 16},
                              {257, 4, 16},
                              {258, 3, 8},
                              {259, 3, 8},
                              {262, 3, 1},
                              {322, 3, 16384},
                              {323, 3, 16384},
                              {324, 4, 110},
                              {325, 4, 16}}),
                    "tile 0 of 16 bytes cannot hold its 268435456 bytes of pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

// libtiff's messages go to the decode that caused them, also when decodes run at once.
TEST(DecodeTiff, ErrorMessagesStayWithTheirDecodeAcrossThreads) {
  const auto huge = TinyTiff({{256, 4, 65535},
                              {257, 4, 65535},
                              {258, 3, 8},
                              {259, 3, 1},
                              {262, 3, 1},
                              {273, 4, 100},
                              {278, 4, 65535},
                              {279, 4, 16}});
  // Has 43 where TinyTiff writes 42, and must be refused for a reason that does not mention a
  // limit; that is how the two messages are told apart below.
  const std::vector<std::uint8_t> not_tiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0};
  // Atomic because all eight threads count into it; the result is asserted once, after they have
  // finished.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Alternates the two files both ways: in the same round neighbouring threads decode
        // different ones, and each thread switches with every round. A message from another thread
        // and one left over from the previous decode would both show up.
        const bool first = (t + i) % 2 == 0;
        try {
          DecodeTiff(first ? huge : not_tiff);
          // Neither input may decode, so returning normally counts as an error too.
          ++wrong;
        } catch (const ImageError& e) {
          const bool says_limit = std::string(e.what()).find("limit") != std::string::npos;
          if (says_limit != first) ++wrong;
        }
      }
    });
  }
  // The threads hold references to the locals above, so they must all end before the count is read
  // and those locals go away.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---------------------------------------------------------------------------------------------
// The encoder.

struct Tags {
  // Zero means that the tag was not found: TIFFGetField leaves its output untouched then. The
  // encoder test relies on it when it expects an extra_count of 0 for RGB.
  std::uint16_t compression = 0, predictor = 0, samples = 0, extra_count = 0, extra_type = 0;
  std::uint32_t rows_per_strip = 0, strips = 0;
};

// The tags of the first directory, as libtiff reads them from the file.
Tags ReadTags(const ByteBuffer& tiff) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "a.tif", tiff);
  std::unique_ptr<TIFF, TiffCloser> t(TIFFOpen((dir / "a.tif").c_str(), "r"));
  Tags tags;
  // A file libtiff cannot open gives all zeros, which the caller's checks on compression and
  // strips then turn into failures.
  if (!t) return tags;
  // Will point to memory owned by the handle, so the value is copied out before the handle closes.
  std::uint16_t* extra = nullptr;
  TIFFGetField(t.get(), TIFFTAG_COMPRESSION, &tags.compression);
  TIFFGetField(t.get(), TIFFTAG_PREDICTOR, &tags.predictor);
  TIFFGetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
  TIFFGetField(t.get(), TIFFTAG_ROWSPERSTRIP, &tags.rows_per_strip);
  if (TIFFGetField(t.get(), TIFFTAG_EXTRASAMPLES, &tags.extra_count, &extra) && extra != nullptr) {
    tags.extra_type = extra[0];
  }
  tags.strips = TIFFNumberOfStrips(t.get());
  return tags;
}

// Pillow's reading of a file, as 0xAARRGGBB with its alpha as stored (unassociated), or nothing
// when Pillow is missing.
std::vector<std::uint32_t> PillowArgb(const ByteBuffer& file) {
  // Tries the import first, so that a machine without Pillow skips the comparison; an empty result
  // is the sign for that.
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return {};
  testing::TempDir dir;
  testing::WriteBytes(dir / "a.tif", file);
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])\" '" +
      dir / "a.tif" + "' '" + dir / "a.png" + "'";
  // One zero entry instead of an empty vector keeps a failed conversion apart from a missing
  // Pillow: the caller then fails on the pixel count, or on the pixel itself for the 1 x 1 case.
  if (std::system(command.c_str()) != 0) return {0};
  const testing::Rgba rgba = testing::ReadPngRgba(dir / "a.png");
  std::vector<std::uint32_t> argb;
  // The PNG pixels come as R, G, B, A bytes, four to a pixel, and are repacked with alpha on top
  // to compare directly with Bitmap::Argb.
  for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
    argb.push_back(std::uint32_t{rgba.pixels[i + 3]} << 24 | rgba.pixels[i] << 16 |
                   rgba.pixels[i + 1] << 8 | rgba.pixels[i + 2]);
  }
  return argb;
}

struct EncodeCase {
  const char* name;
  int width;
  int height;
  bool translucent;
  // The number of strips the encoder should choose for this size.
  std::uint32_t strips;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeTiffTest : public ::testing::TestWithParam<EncodeCase> {};

// Deflate with the horizontal predictor in strips of about 256 KiB, RGB, or RGBA with unassociated
// alpha where a pixel is not opaque; every sample as given, to our decoder and to Pillow.
TEST_P(EncodeTiffTest, StripsSamplesAndPixels) {
  const EncodeCase& c = GetParam();
  Bitmap canvas = testing::PatternBitmap(c.width, c.height);
  if (c.translucent) {
    // Gives the middle row varying alpha, cut to a byte: x = 0 is fully transparent, x = 7 wraps
    // from 259 to 3. In the 70000-pixel row every alpha value occurs, because 37 is odd. A single
    // such row has to be enough to make the whole file RGBA.
    for (int x = 0; x < c.width; ++x) {
      canvas.Pixel(x, c.height / 2)[3] = static_cast<std::uint8_t>(x * 37);
    }
  }
  const ByteBuffer tiff = EncodeTiff(canvas);
  const Tags tags = ReadTags(tiff);
  EXPECT_EQ(tags.compression, COMPRESSION_ADOBE_DEFLATE);
  EXPECT_EQ(tags.predictor, PREDICTOR_HORIZONTAL);
  EXPECT_EQ(tags.samples, c.translucent ? 4 : 3);
  EXPECT_EQ(tags.extra_count, c.translucent ? 1 : 0);
  if (c.translucent) {
    EXPECT_EQ(tags.extra_type, EXTRASAMPLE_UNASSALPHA);
  }
  EXPECT_EQ(tags.strips, c.strips);

  const RasterImage image = DecodeTiff(tiff);
  EXPECT_EQ(image.alpha, c.translucent ? Alpha::kPremultiplied : Alpha::kNone);
  const std::vector<std::uint32_t> pillow = PillowArgb(tiff);
  // The canvas holds straight alpha. Our decoder returns the colour premultiplied while Pillow
  // returns it as stored, so each is held to its own expected value. Pillow's must match even
  // where alpha is 0, which means the encoder may not drop hidden colour.
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t want = canvas.Argb(x, y);
      const unsigned a = want >> 24;
      std::uint32_t premultiplied = want & 0xFF000000u;
      for (int shift : {0, 8, 16}) {
        // Rounds to nearest: colour 200 at alpha 37 gives (7400 + 127) / 255 = 29. At alpha 255
        // the colour comes out unchanged, so opaque pixels need no case of their own.
        premultiplied |= ((want >> shift & 0xFF) * a + 127) / 255 << shift;
      }
      ASSERT_EQ(image.pixels.Argb(x, y), premultiplied) << x << ", " << y;
      if (!pillow.empty()) {
        ASSERT_EQ(pillow.size(), static_cast<std::size_t>(c.width) * c.height);
        ASSERT_EQ(pillow[static_cast<std::size_t>(y) * c.width + x], want) << x << ", " << y;
      }
    }
  }
}

// With 291 rows to a strip, 700 rows split into 291, 291 and 118. In wide_rows a row is 70000 * 4
// = 280000 bytes, more than 256 KiB, and a strip cannot hold less than one row, so each of the 3
// rows gets its own.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodeTiffTest,
                         ::testing::Values(EncodeCase{"one_pixel", 1, 1, false, 1},
                                           EncodeCase{"rgba", 9, 5, true, 1},
                                           // 291 rows of 900 bytes fill a strip: the last short.
                                           EncodeCase{"three_strips", 300, 700, false, 3},
                                           // One row is larger than a strip's bytes.
                                           EncodeCase{"wide_rows", 70000, 3, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file takes the byte order of the EXIF block it carries; either way the same pixels and the
// same metadata come back, and libtiff's own comparer finds the two files alike. The Exif
// directory loses the sizes the EXIF standard keeps for compressed files.
TEST(EncodeTiff, TakesTheByteOrderOfItsExif) {
  const Bitmap canvas = testing::PatternBitmap(12, 9);
  // Builds the same small EXIF block in either byte order, then passes it through ExifForOutput
  // with the canvas size, 12 x 9.
  const auto exif = [](bool big_endian) {
    ByteBuffer b = big_endian ? ByteBuffer{'M', 'M', 0, 42, 0, 0, 0, 8}
                              : ByteBuffer{'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put = [&](std::uint32_t v, int bytes) {
      // The shift picks the byte to write next: 0x010F in two bytes becomes 01 0F in big-endian
      // order and 0F 01 in little-endian.
      for (int i = 0; i < bytes; ++i) {
        b.push_back(
            static_cast<std::uint8_t>(big_endian ? v >> (8 * (bytes - 1 - i)) : v >> (8 * i)));
      }
    };
    // A SHORT stands at the start of the four-byte field in both byte orders. Writing it as one
    // four-byte number would put it in the last two bytes of a big-endian block, and it would read
    // as 0.
    const auto put_short = [&](std::uint32_t v) {  // in the four bytes of an entry's value
      put(v, 2);
      put(0, 2);
    };
    // IFD0 at 8: Make "Cam", the Exif directory at 8 + 2 + 24 + 4 = 38; ExposureProgram there.
    put(2, 2);
    // The count of 4 includes the closing NUL. Four bytes just fit the value field, so the text
    // stands there itself rather than an offset to it.
    put(0x010F, 2), put(2, 2), put(4, 4);
    b.insert(b.end(), {'C', 'a', 'm', 0});
    put(0x8769, 2), put(4, 2), put(1, 4), put(38, 4);
    put(0, 4);
    put(1, 2);
    put(0x8822, 2), put(3, 2), put(1, 4), put_short(2);
    put(0, 4);
    return ExifForOutput(b, 12, 9, true);
  };
  PhotoMetadata little{exif(false), {}, "<x/>"};
  PhotoMetadata big{exif(true), {}, "<x/>"};
  // Makes sure the size entry is there before encoding; otherwise its absence further down would
  // prove nothing about the encoder.
  ASSERT_NE(ReadExifTree(little.exif)->Find(ExifTree::kExifIfd, 0xA002), nullptr);
  const ByteBuffer a = EncodeTiff(canvas, &little);
  const ByteBuffer b = EncodeTiff(canvas, &big);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 2), "II");
  EXPECT_EQ(std::string(b.begin(), b.begin() + 2), "MM");
  for (const ByteBuffer* file : {&a, &b}) {
    const RasterImage image = DecodeTiff(*file);
    for (int y = 0; y < 9; ++y) {
      // Comparing straight with the canvas works because the pattern is opaque, so premultiplying
      // changes nothing.
      for (int x = 0; x < 12; ++x) ASSERT_EQ(image.pixels.Argb(x, y), canvas.Argb(x, y));
    }
    const PhotoMetadata read = ReadTiffMetadata(*file);
    EXPECT_EQ(read.xmp, "<x/>");
    const std::optional<ExifTree> tree = ReadExifTree(read.exif);
    ASSERT_TRUE(tree.has_value());
    ASSERT_NE(tree->Find(ExifTree::kIfd0, 0x010F), nullptr);
    // The explicit length of 4 keeps the NUL in the expected string; built from the literal alone
    // it would stop after "Cam".
    EXPECT_EQ(std::string(tree->Find(ExifTree::kIfd0, 0x010F)->value.begin(),
                          tree->Find(ExifTree::kIfd0, 0x010F)->value.end()),
              std::string("Cam\0", 4));
    EXPECT_EQ(tree->Number(ExifTree::kExifIfd, 0x8822), 2u);
    EXPECT_EQ(tree->Find(ExifTree::kExifIfd, 0xA002), nullptr);
    EXPECT_EQ(tree->Find(ExifTree::kExifIfd, 0xA003), nullptr);
  }
  // Without tiffcmp the test ends here, with all the checks above already made.
  if (std::system("command -v tiffcmp >/dev/null 2>&1") != 0) return;
  testing::TempDir dir;
  testing::WriteBytes(dir / "a.tif", a);
  testing::WriteBytes(dir / "b.tif", b);
  const std::string command =
      "tiffcmp '" + dir / "a.tif" + "' '" + dir / "b.tif" + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The strips, compressed here on several threads, are those libtiff itself writes from the same
// samples with the same tags: the predictor and the Deflate stream both.
TEST(EncodeTiff, StripsAreTheOnesLibtiffWrites) {
  // 174 rows a strip: nine strips, enough for more than one thread.
  const Bitmap canvas = testing::PatternBitmap(500, 1400);
  const ByteBuffer ours = EncodeTiff(canvas);
  testing::TempDir dir;
  const std::string theirs_path = dir / "libtiff.tif";
  // Whole rows that fit into a strip, at 3 bytes a pixel. It must agree with the encoder's own
  // choice, or the strips would hold different rows and could not match.
  const int rows = static_cast<int>(kTiffStripBytes / (500 * 3));
  {
    // This scope closes the file before raw_strips opens it, so that its directory is complete on
    // disk.
    std::unique_ptr<TIFF, TiffCloser> t(TIFFOpen(theirs_path.c_str(), "w"));
    ASSERT_TRUE(t);
    TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, 500);
    TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, 1400);
    TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, rows);
    for (int first = 0, strip = 0; first < 1400; first += rows, ++strip) {
      std::vector<std::uint8_t> samples;
      // The last strip is shorter: eight strips of 174 rows cover 1392, which leaves 8.
      for (int y = first; y < std::min(1400, first + rows); ++y) {
        for (int x = 0; x < 500; ++x) {
          const std::uint32_t argb = canvas.Argb(x, y);
          samples.insert(samples.end(),
                         {static_cast<std::uint8_t>(argb >> 16),
                          static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)});
        }
      }
      // libtiff applies the predictor and Deflate itself here, from plain RGB samples, and returns
      // -1 on failure.
      ASSERT_GE(TIFFWriteEncodedStrip(t.get(), strip, samples.data(),
                                      static_cast<tmsize_t>(samples.size())),
                0);
    }
  }
  // Collects the strips as they are stored, without decompressing them, so the comparison is of
  // the Deflate bytes and not just of the pixels. A file that cannot be opened gives an empty
  // list.
  const auto raw_strips = [](const std::string& path) {
    std::unique_ptr<TIFF, TiffCloser> t(TIFFOpen(path.c_str(), "r"));
    std::vector<ByteBuffer> strips;
    for (std::uint32_t i = 0; t && i < TIFFNumberOfStrips(t.get()); ++i) {
      ByteBuffer strip(TIFFGetStrileByteCount(t.get(), i));
      TIFFReadRawStrip(t.get(), i, strip.data(), static_cast<tmsize_t>(strip.size()));
      strips.push_back(std::move(strip));
    }
    return strips;
  };
  testing::WriteBytes(dir / "ours.tif", ours);
  const std::vector<ByteBuffer> want = raw_strips(theirs_path);
  // Also guards the comparison below: two files that both failed to open would give equal, empty
  // lists.
  ASSERT_EQ(want.size(), 9u);
  EXPECT_EQ(raw_strips(dir / "ours.tif"), want);
}

// A default-constructed Bitmap stands for a canvas without pixels, which must raise ImageError
// instead of yielding a file with no picture in it.
TEST(EncodeTiff, EmptyCanvasIsRefused) { EXPECT_THROW(EncodeTiff(Bitmap()), ImageError); }

}  // namespace
}  // namespace pixtrel::imaging
