#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/formats.h"
#include "imaging/pixel_budget.h"
#include "tests/support/test_support.h"

// x265, which codes the HEIC files of these tests, keeps blocks of its own to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace pixtrel::imaging {
namespace {

using testing::PatternBitmap;
using testing::SolidBitmap;
using testing::TempDir;

std::uint32_t Le16(const ByteBuffer& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Le32(const ByteBuffer& b, std::size_t at) {
  return Le16(b, at) | Le16(b, at + 2) << 16;
}
std::uint32_t Be16(const ByteBuffer& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }
std::uint32_t Be32(const ByteBuffer& b, std::size_t at) {
  return Be16(b, at) << 16 | Be16(b, at + 2);
}

// A photo-like picture: smooth gradients with a little noise, so JPEG errors stay small.
Bitmap SmoothBitmap(int width, int height) {
  Bitmap b(width, height);
  std::mt19937 rng(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = static_cast<int>(rng() % 5) - 2;
      const int r = std::clamp(40 + 180 * x / std::max(1, width - 1) + noise, 0, 255);
      const int g = std::clamp(30 + 200 * y / std::max(1, height - 1) + noise, 0, 255);
      const int bl =
          std::clamp(200 - 120 * (x + y) / std::max(1, width + height - 2) + noise, 0, 255);
      b.SetArgb(x, y, 0xFF000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | bl));
    }
  }
  return b;
}

// ---------------------------------------------------------------------------------------------
// BMP

TEST(EncodeBmp, ThreeByTwoCanvasGivesTheWholeFileByteForByte) {
  Bitmap canvas(3, 2);
  canvas.SetArgb(0, 0, 0xFF010203);
  canvas.SetArgb(1, 0, 0xFF040506);
  canvas.SetArgb(2, 0, 0xFF070809);
  canvas.SetArgb(0, 1, 0xFF0A0B0C);
  canvas.SetArgb(1, 1, 0xFF0D0E0F);
  canvas.SetArgb(2, 1, 0xFF101112);
  const ByteBuffer expected = {
      'B',  'M',  78,   0,    0,    0,    0,    0,    0,    0,    54,   0,    0, 0,  // file header
      40,   0,    0,    0,    3,    0,    0,    0,    2,    0,    0,    0,    1, 0,
      32,   0,                                      // size, width, height, planes, bpp
      0,    0,    0,    0,    24,   0,    0,    0,  // BI_RGB, image size
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0,
      0,    0,  // resolution, colours
      0x0C, 0x0B, 0x0A, 0xFF, 0x0F, 0x0E, 0x0D, 0xFF, 0x12, 0x11, 0x10, 0xFF,  // bottom row
      0x03, 0x02, 0x01, 0xFF, 0x06, 0x05, 0x04, 0xFF, 0x09, 0x08, 0x07, 0xFF,  // top row
  };
  EXPECT_EQ(EncodeBmp(canvas), expected);
}

TEST(EncodeBmp, EmptyCanvasIsRefused) { EXPECT_THROW(EncodeBmp(Bitmap()), ImageError); }

// ---------------------------------------------------------------------------------------------
// PNG

struct Chunk {
  std::string type;
  ByteBuffer data;
};

// Splits a PNG into chunks, failing the test on a bad signature, length or CRC.
std::vector<Chunk> ParseChunks(const ByteBuffer& png) {
  static const ByteBuffer kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (png.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    ADD_FAILURE() << "bad PNG signature";
    return chunks;
  }
  std::size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12 || Be32(png, at) > png.size() - at - 12) {
      ADD_FAILURE() << "chunk at " << at << " runs past the end";
      return chunks;
    }
    const std::uint32_t length = Be32(png, at);
    Chunk c;
    c.type.assign(png.begin() + at + 4, png.begin() + at + 8);
    c.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
    const auto crc = crc32(0L, png.data() + at + 4, length + 4);
    EXPECT_EQ(Be32(png, at + 8 + length), crc) << c.type << " chunk at " << at;
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

ByteBuffer Inflate(const ByteBuffer& in) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  ByteBuffer out;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    std::uint8_t buffer[65536];
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  }
  EXPECT_EQ(rc, Z_STREAM_END) << "the IDAT data is not one complete zlib stream";
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the zlib stream";
  inflateEnd(&z);
  return out;
}

struct PngCase {
  const char* name;
  int width;
  int height;
  bool noise;  // random pixels compress badly, which gives several IDAT chunks
  int min_idats;
};

class EncodePngTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(EncodePngTest, ChunksStreamAndPixelsAreRight) {
  const PngCase& c = GetParam();
  const Bitmap canvas =
      c.noise ? PatternBitmap(c.width, c.height) : SmoothBitmap(c.width, c.height);
  const ByteBuffer png = EncodePng(canvas);
  const std::vector<Chunk> chunks = ParseChunks(png);
  ASSERT_GE(chunks.size(), 3u);

  ASSERT_EQ(chunks.front().type, "IHDR");
  const ByteBuffer expected_ihdr = {static_cast<std::uint8_t>(c.width >> 24),
                                    static_cast<std::uint8_t>(c.width >> 16),
                                    static_cast<std::uint8_t>(c.width >> 8),
                                    static_cast<std::uint8_t>(c.width),
                                    static_cast<std::uint8_t>(c.height >> 24),
                                    static_cast<std::uint8_t>(c.height >> 16),
                                    static_cast<std::uint8_t>(c.height >> 8),
                                    static_cast<std::uint8_t>(c.height),
                                    8,
                                    2,
                                    0,
                                    0,
                                    0};
  EXPECT_EQ(chunks.front().data, expected_ihdr);
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());

  ByteBuffer stream;
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    ASSERT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
    if (i + 2 < chunks.size()) {
      EXPECT_EQ(chunks[i].data.size(), 65535u) << "IDAT " << i << " is not the last";
    } else {
      EXPECT_GE(chunks[i].data.size(), 1u);
      EXPECT_LE(chunks[i].data.size(), 65535u);
    }
    stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
  }
  EXPECT_GE(static_cast<int>(chunks.size()) - 2, c.min_idats);
  ASSERT_GE(stream.size(), 2u);
  EXPECT_EQ(stream[0], 0x78);
  EXPECT_EQ(stream[1], 0xDA);

  // Undo the filter of every row with zlib's inflate and compare with the canvas.
  const ByteBuffer raw = Inflate(stream);
  const std::size_t row_size = 1 + 3 * static_cast<std::size_t>(c.width);
  ASSERT_EQ(raw.size(), row_size * static_cast<std::size_t>(c.height));
  int wrong_pixels = 0;
  for (int y = 0; y < c.height; ++y) {
    const std::uint8_t* row = raw.data() + row_size * static_cast<std::size_t>(y);
    ASSERT_EQ(row[0], 1) << "filter type of row " << y;
    std::uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < c.width; ++x) {
      std::uint8_t rgb[3];
      for (int k = 0; k < 3; ++k)
        rgb[k] = left[k] = static_cast<std::uint8_t>(row[1 + 3 * x + k] + left[k]);
      const std::uint32_t want = canvas.Argb(x, y) & 0xFFFFFFu;
      if ((static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2])) != want) ++wrong_pixels;
    }
  }
  EXPECT_EQ(wrong_pixels, 0);

  // libpng must read the same pixels.
  TempDir dir;
  testing::WriteBytes(dir / "out.png", png);
  const testing::Rgba decoded = testing::ReadPngRgba(dir / "out.png");
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  wrong_pixels = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t* p =
          decoded.pixels.data() + 4 * (static_cast<std::size_t>(y) * c.width + x);
      const std::uint32_t got = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
      if (p[3] != 0xFF || got != (canvas.Argb(x, y) | 0xFF000000u)) ++wrong_pixels;
    }
  }
  EXPECT_EQ(wrong_pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodePngTest,
                         ::testing::Values(PngCase{"one_pixel", 1, 1, true, 1},
                                           PngCase{"one_column", 1, 50, true, 1},
                                           PngCase{"one_row", 77, 1, true, 1},
                                           PngCase{"odd_width", 33, 7, true, 1},
                                           PngCase{"photo_100x100", 100, 100, false, 1},
                                           PngCase{"noise_several_idats", 400, 300, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodePng, HundredByHundredGivesExactlyOneIdat) {
  const std::vector<Chunk> chunks = ParseChunks(EncodePng(SmoothBitmap(100, 100)));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].type, "IDAT");
}

// The rows go into one stream with no flush between them, so the IDAT data must equal one deflate
// of the whole filtered picture at the same settings. A flush per row, or a stream restarted per
// chunk, would still inflate but differ here.
TEST(EncodePng, IdatDataIsOneUnflushedStream) {
  const Bitmap canvas = PatternBitmap(300, 250);
  ByteBuffer filtered;
  for (int y = 0; y < canvas.Height(); ++y) {
    filtered.push_back(1);
    std::uint32_t left = 0;
    for (int x = 0; x < canvas.Width(); ++x) {
      const std::uint32_t rgb = canvas.Argb(x, y);
      for (int shift : {16, 8, 0}) {
        filtered.push_back(static_cast<std::uint8_t>((rgb >> shift) - (left >> shift)));
      }
      left = rgb;
    }
  }
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  ByteBuffer expected(deflateBound(&z, filtered.size()));
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  z.next_out = expected.data();
  z.avail_out = static_cast<uInt>(expected.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  expected.resize(z.total_out);
  deflateEnd(&z);

  ByteBuffer stream;
  for (const Chunk& c : ParseChunks(EncodePng(canvas))) {
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  }
  EXPECT_EQ(stream, expected);
}

TEST(EncodePng, EmptyCanvasIsRefused) { EXPECT_THROW(EncodePng(Bitmap()), ImageError); }

// ---------------------------------------------------------------------------------------------
// JPEG

struct Marker {
  std::uint8_t code;
  ByteBuffer payload;  // after the length field
};

// The markers of a baseline file in order, with the entropy-coded data after SOS skipped.
std::vector<Marker> ParseMarkers(const ByteBuffer& jpeg) {
  std::vector<Marker> markers;
  std::size_t at = 0;
  while (at + 2 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) {
      ADD_FAILURE() << "no marker at " << at;
      break;
    }
    const std::uint8_t code = jpeg[at + 1];
    at += 2;
    if (code == 0xD8 || code == 0xD9) {
      markers.push_back({code, {}});
      if (code == 0xD9) break;
      continue;
    }
    if (at + 2 > jpeg.size() || Be16(jpeg, at) < 2 || at + Be16(jpeg, at) > jpeg.size()) {
      ADD_FAILURE() << "marker 0x" << std::hex << int{code} << " runs past the end";
      break;
    }
    const std::size_t length = Be16(jpeg, at);
    markers.push_back({code, ByteBuffer(jpeg.begin() + at + 2, jpeg.begin() + at + length)});
    at += length;
    if (code == 0xDA) {
      // Entropy-coded data: 0xFF is followed by a stuffed 0 or a restart marker inside it.
      while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 &&
                                       (jpeg[at + 1] < 0xD0 || jpeg[at + 1] > 0xD7))) {
        ++at;
      }
    }
  }
  EXPECT_EQ(at, jpeg.size()) << "bytes after EOI, or the file ends early";
  return markers;
}

// The quantisation tables of the JPEG standard (luminance, chrominance) in natural order.
constexpr int kStdLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                   58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                   22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                   77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                   103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int kStdChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Position in natural order of the k-th coefficient in zig-zag order.
constexpr int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quality 90 scales the standard tables by 20 %, rounded, kept within 1..255.
ByteBuffer Quality90Table(int id, const int (&natural)[64]) {
  ByteBuffer t = {static_cast<std::uint8_t>(id)};  // 8-bit precision, table id
  for (int k = 0; k < 64; ++k) {
    t.push_back(
        static_cast<std::uint8_t>(std::clamp((natural[kZigZag[k]] * 20 + 50) / 100, 1, 255)));
  }
  return t;
}

TEST(EncodeJpeg, MarkersAreExactlyTheBaselineJfifSet) {
  const ByteBuffer jpeg = EncodeJpeg(SmoothBitmap(70, 45));
  const std::vector<Marker> m = ParseMarkers(jpeg);
  std::vector<int> codes;
  for (const Marker& marker : m) codes.push_back(marker.code);
  const std::vector<int> expected_codes = {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4,
                                           0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
  ASSERT_EQ(codes, expected_codes);

  const ByteBuffer jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  EXPECT_EQ(m[1].payload, jfif) << "JFIF 1.01, unit 0, density 1 x 1, no thumbnail";
  EXPECT_EQ(m[2].payload, Quality90Table(0, kStdLuminance));
  EXPECT_EQ(m[3].payload, Quality90Table(1, kStdChrominance));
  // 8 bits, 45 x 70, Y 2x2 table 0, Cb and Cr 1x1 table 1.
  const ByteBuffer sof = {8, 0, 45, 0, 70, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  EXPECT_EQ(m[4].payload, sof);
  // The four standard Huffman tables: DC 0, AC 0, DC 1, AC 1 with their standard sizes.
  const std::vector<std::pair<int, std::size_t>> dht = {
      {0x00, 29}, {0x10, 179}, {0x01, 29}, {0x11, 179}};
  for (std::size_t i = 0; i < dht.size(); ++i) {
    EXPECT_EQ(m[5 + i].payload[0], dht[i].first) << "DHT " << i;
    EXPECT_EQ(m[5 + i].payload.size(), dht[i].second) << "DHT " << i;
  }
  // Y with tables 0/0, Cb and Cr with 1/1, full spectral range.
  const ByteBuffer sos = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  EXPECT_EQ(m[9].payload, sos);
}

// Decodes with libjpeg; setjmp is kept in this one frame with nothing to destroy.
struct Decoded {
  int width = 0;
  int height = 0;
  ByteBuffer rgb;
};
struct DecodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
void DecodeFailed(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}
bool DecodeJpegBytes(const ByteBuffer& jpeg, jpeg_decompress_struct* cinfo, DecodeError* err,
                     Decoded* out) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = DecodeFailed;
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  out->width = static_cast<int>(cinfo->output_width);
  out->height = static_cast<int>(cinfo->output_height);
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row =
        out->rgb.data() + static_cast<std::size_t>(cinfo->output_scanline) * out->width * 3;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

TEST(EncodeJpeg, DecodesBackCloseToTheCanvas) {
  const Bitmap canvas = SmoothBitmap(123, 77);
  const ByteBuffer jpeg = EncodeJpeg(canvas);
  jpeg_decompress_struct cinfo{};
  DecodeError err{};
  Decoded d;
  ASSERT_TRUE(DecodeJpegBytes(jpeg, &cinfo, &err, &d));
  ASSERT_EQ(d.width, 123);
  ASSERT_EQ(d.height, 77);
  long total_error = 0;
  int worst = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const std::uint32_t want = canvas.Argb(x, y);
      const std::uint8_t* got = d.rgb.data() + 3 * (static_cast<std::size_t>(y) * d.width + x);
      for (int k = 0; k < 3; ++k) {
        const int e = std::abs(int{got[k]} - static_cast<int>((want >> (16 - 8 * k)) & 0xFF));
        total_error += e;
        worst = std::max(worst, e);
      }
    }
  }
  // Swapped red and blue, or a wrong row order, would be off by tens everywhere.
  EXPECT_LT(static_cast<double>(total_error) / (d.width * d.height * 3), 2.0);
  EXPECT_LE(worst, 16);
}

// The command-line encoder of the same library, given the same pixels as a PPM with the float DCT
// at quality 90, applies every one of our settings through RGB input: its file must be ours.
TEST(EncodeJpeg, SameBytesAsTheLibraryCommandLineEncoderFedRgb) {
  if (std::system("command -v cjpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "cjpeg not installed";
  for (auto [width, height] : {std::pair{64, 48}, std::pair{123, 77}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Bitmap canvas = SmoothBitmap(width, height);
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ByteBuffer ppm(header.begin(), header.end());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t argb = canvas.Argb(x, y);
        for (int shift : {16, 8, 0}) ppm.push_back(static_cast<std::uint8_t>(argb >> shift));
      }
    }
    TempDir dir;
    testing::WriteBytes(dir / "in.ppm", ppm);
    const std::string command = "cjpeg -dct float -quality 90 -outfile '" + (dir / "ref.jpg") +
                                "' '" + (dir / "in.ppm") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(EncodeJpeg(canvas), testing::ReadBytes(dir / "ref.jpg"));
  }
}

struct JpegSizeCase {
  const char* name;
  int width;
  int height;
  bool throws;
};

class EncodeJpegSize : public ::testing::TestWithParam<JpegSizeCase> {};

TEST_P(EncodeJpegSize, LimitsAndEmptyCanvas) {
  const JpegSizeCase& c = GetParam();
  const Bitmap canvas(c.width, c.height);
  if (c.throws) {
    EXPECT_THROW(EncodeJpeg(canvas), ImageError);
    return;
  }
  const ByteBuffer jpeg = EncodeJpeg(canvas);
  if (canvas.Empty()) {
    EXPECT_TRUE(jpeg.empty());
    return;
  }
  const std::vector<Marker> m = ParseMarkers(jpeg);
  ASSERT_GE(m.size(), 5u);
  EXPECT_EQ(Be16(m[4].payload, 1), static_cast<std::uint32_t>(c.height));
  EXPECT_EQ(Be16(m[4].payload, 3), static_cast<std::uint32_t>(c.width));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodeJpegSize,
                         ::testing::Values(JpegSizeCase{"empty", 0, 0, false},
                                           JpegSizeCase{"widest", 65500, 2, false},
                                           JpegSizeCase{"too_wide", 65501, 1, true},
                                           JpegSizeCase{"too_tall", 1, 65501, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Icon

struct IcoCase {
  const char* name;
  int width;
  int height;
  std::uint8_t width_byte;
  std::uint8_t height_byte;
};

class EncodeIcoDirectory : public ::testing::TestWithParam<IcoCase> {};

TEST_P(EncodeIcoDirectory, HeaderEntryAndInfoHeader) {
  const IcoCase& c = GetParam();
  const ByteBuffer ico = EncodeIco(BitmapToIcon(PatternBitmap(c.width, c.height)));
  const std::uint32_t color_bytes = 4u * c.width * c.height;
  const std::uint32_t mask_bytes = (c.width + 31u) / 32 * 4 * c.height;
  ASSERT_EQ(ico.size(), 22u + 40 + color_bytes + mask_bytes);
  const ByteBuffer head = {0, 0, 1, 0, 1, 0, c.width_byte, c.height_byte, 32, 0, 0, 0, 0, 0};
  EXPECT_EQ(ByteBuffer(ico.begin(), ico.begin() + 14), head);
  EXPECT_EQ(Le32(ico, 14), 40 + color_bytes + mask_bytes);
  EXPECT_EQ(Le32(ico, 18), 22u);
  EXPECT_EQ(Le32(ico, 22), 40u);
  EXPECT_EQ(Le32(ico, 26), static_cast<std::uint32_t>(c.width));
  EXPECT_EQ(Le32(ico, 30), 2u * c.height);
  EXPECT_EQ(Le16(ico, 34), 1u);
  EXPECT_EQ(Le16(ico, 36), 32u);
  EXPECT_EQ(Le32(ico, 38), 0u);
  EXPECT_EQ(Le32(ico, 42), color_bytes);
  for (std::size_t at = 46; at < 62; ++at) EXPECT_EQ(ico[at], 0) << "byte " << at;
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodeIcoDirectory,
                         ::testing::Values(IcoCase{"w600_h450", 600, 450, 88, 194},
                                           IcoCase{"w256_h256", 256, 256, 0, 0},
                                           IcoCase{"w300_h1", 300, 1, 44, 1},
                                           IcoCase{"w3_h2", 3, 2, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Which pixels come out transparent: black with fourth byte 0 and mask 1; all others unchanged
// and opaque.
void ExpectKeyed(const Bitmap& canvas, const IconImage& icon, std::uint32_t key_rgb) {
  ASSERT_EQ(icon.color.Width(), canvas.Width());
  ASSERT_EQ(icon.color.Height(), canvas.Height());
  ASSERT_EQ(icon.mask.size(), static_cast<std::size_t>(canvas.Width()) * canvas.Height());
  int wrong = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const bool key = (canvas.Argb(x, y) & 0xFFFFFFu) == key_rgb;
      const std::uint32_t want = key ? 0u : (canvas.Argb(x, y) | 0xFF000000u);
      if (icon.color.Argb(x, y) != want ||
          icon.mask[static_cast<std::size_t>(y) * canvas.Width() + x] != (key ? 1 : 0)) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(BitmapToIcon, WhiteBarsAndWhiteInsideThePhotoBecomeTransparent) {
  // A 40 x 30 photo placed with its aspect kept on a 60 x 30 canvas: white bars left and right.
  Bitmap canvas(60, 30);
  const Bitmap photo = PatternBitmap(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) canvas.SetArgb(10 + x, y, photo.Argb(x, y));
  canvas.SetArgb(25, 12, 0xFFFFFFFF);
  canvas.SetArgb(30, 0, 0xFFFFFFFF);
  const IconImage icon = BitmapToIcon(canvas);
  ExpectKeyed(canvas, icon, 0xFFFFFF);
  EXPECT_EQ(icon.mask[12 * 60 + 25], 1);
  EXPECT_EQ(icon.mask[0], 1);
  EXPECT_EQ(icon.mask[29 * 60 + 59], 1);
}

TEST(BitmapToIcon, UniqueBottomLeftColourMakesOnlyThatPixelTransparent) {
  Bitmap canvas = SolidBitmap(5, 4, 0xFF336699);
  canvas.SetArgb(0, 3, 0xFF123456);
  const IconImage icon = BitmapToIcon(canvas);
  ExpectKeyed(canvas, icon, 0x123456);
  EXPECT_EQ(std::count(icon.mask.begin(), icon.mask.end(), 1), 1);
  EXPECT_EQ(icon.mask[3 * 5 + 0], 1);
}

TEST(BitmapToIcon, SinglePixelIsFullyTransparent) {
  const IconImage icon = BitmapToIcon(SolidBitmap(1, 1, 0xFF808080));
  EXPECT_EQ(icon.color.Argb(0, 0), 0u);
  EXPECT_EQ(icon.mask, std::vector<std::uint8_t>{1});
  const ByteBuffer ico = EncodeIco(icon);
  const ByteBuffer pixels_and_mask = {0, 0, 0, 0, 0x80, 0, 0, 0};
  EXPECT_EQ(ByteBuffer(ico.begin() + 62, ico.end()), pixels_and_mask);
}

TEST(BitmapToIcon, EmptyCanvasIsRefused) { EXPECT_THROW(BitmapToIcon(Bitmap()), ImageError); }

TEST(EncodeIco, ThreeByTwoPixelsAndMaskAreBottomUpAndPadded) {
  Bitmap canvas(3, 2);
  canvas.SetArgb(0, 0, 0xFF0000FF);  // key colour: blue, as the bottom-left pixel
  canvas.SetArgb(1, 0, 0xFF112233);
  canvas.SetArgb(2, 0, 0xFF0000FF);
  canvas.SetArgb(0, 1, 0xFF0000FF);
  canvas.SetArgb(1, 1, 0xFF0000FF);
  canvas.SetArgb(2, 1, 0xFF445566);
  const ByteBuffer ico = EncodeIco(BitmapToIcon(canvas));
  const ByteBuffer expected = {
      0,    0, 0, 0, 0,    0,    0,    0,    0x66, 0x55, 0x44, 0xFF,  // bottom row
      0,    0, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0,    0,    0,    0,     // top row
      0xC0, 0, 0, 0,                                                  // bottom mask row 1 1 0
      0xA0, 0, 0, 0,                                                  // top mask row 1 0 1
  };
  ASSERT_EQ(ico.size(), 62 + expected.size());
  EXPECT_EQ(ByteBuffer(ico.begin() + 62, ico.end()), expected);
}

TEST(EncodeIco, MaskRowOf33PixelsTakesTwoWords) {
  IconImage icon;
  icon.color = SolidBitmap(33, 2, 0xFF000000);
  icon.mask.assign(66, 0);
  icon.mask[0] = 1;        // top row, first pixel
  icon.mask[33 + 32] = 1;  // bottom row, last pixel
  icon.mask[33 + 8] = 1;   // bottom row, first bit of the second byte
  const ByteBuffer ico = EncodeIco(icon);
  const std::size_t mask_at = 62 + 33 * 4 * 2;
  const ByteBuffer expected = {0,    0x80, 0, 0, 0x80, 0, 0, 0,   // bottom row
                               0x80, 0,    0, 0, 0,    0, 0, 0};  // top row
  ASSERT_EQ(ico.size(), mask_at + expected.size());
  EXPECT_EQ(ByteBuffer(ico.begin() + mask_at, ico.end()), expected);
}

TEST(EncodeIco, MaskOfTheWrongSizeIsRefused) {
  IconImage icon;
  icon.color = SolidBitmap(4, 4, 0xFF000000);
  icon.mask.assign(15, 0);
  EXPECT_THROW(EncodeIco(icon), ImageError);
  EXPECT_THROW(EncodeIco(IconImage{}), ImageError);
}

// An icon of several sizes: one directory entry a size, the 256 one a PNG, each image the canvas
// drawn at its size and keyed by its bottom-left colour. Read back by our decoder (the image
// nearest 32), by Pillow (every size) and by icoutils' lister.
TEST(EncodeIcoSizes, OneImageASizeThe256OneAPng) {
  // A white frame around a square of one colour: the frame is the key colour at every size.
  Bitmap canvas = SolidBitmap(64, 64, 0xFFFFFFFF);
  for (int y = 8; y < 56; ++y) {
    for (int x = 8; x < 56; ++x) canvas.SetArgb(x, y, 0xFF336699);
  }
  const int sizes[] = {16, 32, 48, 256};
  const ByteBuffer ico = EncodeIcoSizes(canvas, sizes, Sampling::kNearest);
  ASSERT_GE(ico.size(), 6u + 16 * 4);
  EXPECT_EQ(ByteBuffer(ico.begin(), ico.begin() + 6), (ByteBuffer{0, 0, 1, 0, 4, 0}));
  std::uint32_t expected_offset = 6 + 16 * 4;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    EXPECT_EQ(ico[entry], sizes[i] % 256);
    EXPECT_EQ(ico[entry + 1], sizes[i] % 256);
    EXPECT_EQ(Le16(ico, entry + 4), 1u);
    EXPECT_EQ(Le16(ico, entry + 6), 32u);
    const std::uint32_t size = Le32(ico, entry + 8);
    EXPECT_EQ(Le32(ico, entry + 12), expected_offset);
    const bool png = sizes[i] == 256;
    EXPECT_EQ(ico[expected_offset] == 0x89 && ico[expected_offset + 1] == 'P', png);
    if (!png) {
      EXPECT_EQ(size, 40u + 4u * sizes[i] * sizes[i] + (sizes[i] + 31u) / 32 * 4 * sizes[i]);
    }
    expected_offset += size;
  }
  EXPECT_EQ(ico.size(), expected_offset);

  const std::unique_ptr<Picture> nearest = FindFormat("ico")->decode(ico);
  const auto* raster = dynamic_cast<const RasterPicture*>(nearest.get());
  ASSERT_NE(raster, nullptr);
  ASSERT_EQ(raster->Width(), 32);
  EXPECT_EQ(raster->Image().pixels.Argb(0, 0) >> 24, 0u);  // the frame: transparent
  EXPECT_EQ(raster->Image().pixels.Argb(16, 16), canvas.Argb(32, 32));

  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
    TempDir dir;
    testing::WriteBytes(dir / "a.ico", ico);
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(sorted(im.info['sizes'])); big = im.convert('RGBA'); "
        "print(big.size, big.getpixel((0, 0)), big.getpixel((128, 128)))\" '" +
        dir / "a.ico" + "' > '" + dir / "pillow.txt" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const ByteBuffer said = testing::ReadBytes(dir / "pillow.txt");
    const std::uint32_t centre = canvas.Argb(32, 32);
    EXPECT_EQ(std::string(said.begin(), said.end()),
              "[(16, 16), (32, 32), (48, 48), (256, 256)]\n(256, 256) (0, 0, 0, 0) (" +
                  std::to_string(centre >> 16 & 0xFF) + ", " + std::to_string(centre >> 8 & 0xFF) +
                  ", " + std::to_string(centre & 0xFF) + ", 255)\n");
  }
  if (std::system("command -v icotool >/dev/null 2>&1") == 0) {
    TempDir dir;
    testing::WriteBytes(dir / "a.ico", ico);
    const std::string command =
        "icotool -l '" + dir / "a.ico" + "' > '" + dir / "list.txt" + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const ByteBuffer listed = testing::ReadBytes(dir / "list.txt");
    std::string expected;
    for (int i = 0; i < 4; ++i) {
      expected += "--icon --index=" + std::to_string(i + 1) +
                  " --width=" + std::to_string(sizes[i]) + " --height=" + std::to_string(sizes[i]) +
                  " --bit-depth=32 --palette-size=0\n";
    }
    EXPECT_EQ(std::string(listed.begin(), listed.end()), expected);
  }
}

TEST(EncodeIcoSizes, RefusesWhatNoIconHolds) {
  const Bitmap canvas = PatternBitmap(8, 8);
  const int none[] = {0};
  const int too_large[] = {16, 257};
  EXPECT_THROW(EncodeIcoSizes(canvas, {}, Sampling::kNearest), ImageError);
  EXPECT_THROW(EncodeIcoSizes(canvas, none, Sampling::kNearest), ImageError);
  EXPECT_THROW(EncodeIcoSizes(canvas, too_large, Sampling::kSmooth), ImageError);
  const int one[] = {1};
  EXPECT_THROW(EncodeIcoSizes(Bitmap(), one, Sampling::kNearest), ImageError);
}

// ---------------------------------------------------------------------------------------------
// Round trip: every written format of the table, encoded and decoded again by our own decoder and
// by another program.

// What a format keeps of a canvas.
enum class Keeps {
  kEveryPixel,       // lossless: the same colours, opaque
  kCloseColours,     // lossy: every sample near, the average error small
  kAllButKeyColour,  // icon: the bottom-left pixel's colour becomes transparent, the rest exact
};

// Another program's way to turn a file into an 8-bit PNG: a command in which "IN" and "OUT" stand
// for the two paths, and the shell test that says whether it is installed.
struct Reader {
  const char* installed;
  const char* command;
};
const Reader kPillow{"/usr/bin/python3 -c 'import PIL' 2>/dev/null",
                     "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                     "Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])\" IN OUT"};
const Reader kDjxl{"command -v djxl", "djxl IN OUT"};
const Reader kHeifConvert{"command -v heif-convert", "heif-convert IN OUT"};
const Reader kDwebp{"command -v dwebp", "dwebp IN -o OUT"};

struct RoundTripCase {
  const char* format;
  Keeps keeps;
  // The largest average error of a sample for a lossy format. WebP's and AVIF's 4:2:0 in the
  // limited range lose a little more on the tiny pictures than JPEG does; HEIC's too, and GIF's
  // palette of 256 colours spreads its error over the gradient by dithering.
  double mean_error = 2.0;
  Reader reader = kPillow;
  // The largest error of any sample.
  int worst_error = 16;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.format; }

const RoundTripCase kRoundTrips[] = {
    {"png", Keeps::kEveryPixel},
    {"jpeg", Keeps::kCloseColours},
    {"bmp", Keeps::kEveryPixel},
    {"ico", Keeps::kAllButKeyColour},
    {"gif", Keeps::kCloseColours, 3.0, kPillow, 24},
    {"tiff", Keeps::kEveryPixel},
    {"webp", Keeps::kCloseColours, 3.0, kDwebp},
    {"heif", Keeps::kCloseColours, 3.0, kHeifConvert},
    {"avif", Keeps::kCloseColours, 3.0, kHeifConvert},
    {"jxl", Keeps::kCloseColours, 2.0, kDjxl},
};

TEST(RoundTrip, EveryWrittenFormatHasACase) {
  for (const Format& f : Formats()) {
    if (f.encode == nullptr) continue;
    EXPECT_NE(std::find_if(std::begin(kRoundTrips), std::end(kRoundTrips),
                           [&](const RoundTripCase& c) { return c.format == f.name; }),
              std::end(kRoundTrips))
        << f.name;
  }
}

const Format& FormatNamed(const char* name) {
  for (const Format& f : Formats()) {
    if (f.name == name) return f;
  }
  throw std::runtime_error(std::string("no format ") + name);
}

// Odd sizes give padded BMP and mask rows, partial JPEG blocks and a one-pixel icon.
constexpr std::pair<int, int> kRoundTripSizes[] = {{1, 1}, {3, 2}, {33, 7}, {70, 45}};

// Noise shows swapped channels or rows at once; a lossy format gets gentle slopes, the same at
// every size.
Bitmap RoundTripCanvas(const RoundTripCase& c, int width, int height) {
  Bitmap canvas = PatternBitmap(width, height);
  if (c.keeps == Keeps::kCloseColours) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        canvas.SetArgb(x, y,
                       0xFF000000u | (60u + 2 * x) << 16 | (40u + 3 * y) << 8 | (150u - x - y));
      }
    }
  }
  if (c.keeps == Keeps::kAllButKeyColour && width > 2) {
    canvas.SetArgb(width - 1, 0, canvas.Argb(0, height - 1));  // the key colour elsewhere too
  }
  return canvas;
}

// Compares a decoded picture with the canvas it was made of, as the case says the format keeps it.
void ExpectKept(const RoundTripCase& c, const Bitmap& canvas, const Bitmap& got) {
  ASSERT_EQ(got.Width(), canvas.Width());
  ASSERT_EQ(got.Height(), canvas.Height());
  const int width = canvas.Width();
  const int height = canvas.Height();
  const std::uint32_t key = canvas.Argb(0, height - 1) & 0xFFFFFFu;
  int wrong = 0;
  int worst = 0;
  long total_error = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t want = canvas.Argb(x, y) | 0xFF000000u;
      const std::uint32_t have = got.Argb(x, y);
      switch (c.keeps) {
        case Keeps::kEveryPixel:
          wrong += have != want;
          break;
        case Keeps::kAllButKeyColour:
          wrong += have != ((want & 0xFFFFFFu) == key ? 0u : want);
          break;
        case Keeps::kCloseColours:
          wrong += (have >> 24) != 0xFF;
          for (int shift : {16, 8, 0}) {
            const int e = std::abs(static_cast<int>((have >> shift) & 0xFF) -
                                   static_cast<int>((want >> shift) & 0xFF));
            total_error += e;
            worst = std::max(worst, e);
          }
          break;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  if (c.keeps == Keeps::kCloseColours) {
    EXPECT_LT(static_cast<double>(total_error) / (width * height * 3), c.mean_error);
    EXPECT_LE(worst, c.worst_error);
  }
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, DecodesBackWhatTheFormatKeeps) {
  const RoundTripCase& c = GetParam();
  const Format& format = FormatNamed(c.format);
  ASSERT_NE(format.encode, nullptr);
  for (auto [width, height] : kRoundTripSizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Bitmap canvas = RoundTripCanvas(c, width, height);
    const ByteBuffer bytes = format.encode(canvas, {});
    const std::unique_ptr<Picture> picture = format.decode(bytes);
    const auto* raster = dynamic_cast<const RasterPicture*>(picture.get());
    ASSERT_NE(raster, nullptr);
    ExpectKept(c, canvas, raster->Image().pixels);
    if (c.keeps != Keeps::kCloseColours) {
      EXPECT_NE(raster->Image().alpha == Alpha::kNone, c.keeps == Keeps::kAllButKeyColour);
    }
  }
}

// The same files read by another program, so that a fault our decoder shares with our encoder
// does not pass.
TEST_P(RoundTripTest, AnotherProgramReadsBackWhatTheFormatKeeps) {
  const RoundTripCase& c = GetParam();
  if (std::system((std::string(c.reader.installed) + " >/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "not installed: " << c.reader.installed;
  }
  const Format& format = FormatNamed(c.format);
  TempDir dir;
  for (auto [width, height] : kRoundTripSizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Bitmap canvas = RoundTripCanvas(c, width, height);
    const std::string in = dir / ("in." + std::string(format.extensions.front()));
    const std::string out = dir / "out.png";
    std::filesystem::remove(out);
    testing::WriteBytes(in, format.encode(canvas, {}));
    std::string command = c.reader.command;
    command.replace(command.find("IN"), 2, in);
    command.replace(command.find("OUT"), 3, out);
    command += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const testing::Rgba read = testing::ReadPngRgba(out);
    Bitmap got(read.width, read.height);
    for (int y = 0; y < read.height; ++y) {
      for (int x = 0; x < read.width; ++x) {
        const std::uint8_t* p = &read.pixels[(static_cast<std::size_t>(y) * read.width + x) * 4];
        got.SetArgb(x, y, std::uint32_t{p[3]} << 24 | p[0] << 16 | p[1] << 8 | p[2]);
      }
    }
    ExpectKept(c, canvas, got);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.format); });

// A run's budget counts the file an encoder builds while it builds it, however large it grows,
// and takes it back once nobody keeps it: the file is as much memory as the canvas it comes from.
TEST(EncodedFile, IsChargedWhileItIsBuilt) {
  const Bitmap canvas = PatternBitmap(300, 200);
  for (const char* name : {"png", "jpeg", "bmp"}) {
    SCOPED_TRACE(name);
    const Format* format = nullptr;
    for (const Format& f : Formats()) {
      if (f.name == name) format = &f;
    }
    ASSERT_NE(format, nullptr);
    PixelBudget budget(std::uint64_t{1} << 30);
    const PixelBudget::Scope scope(budget, 0);
    {
      const OutputCharge output;
      const ByteBuffer bytes = format->encode(canvas, {});
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ(budget.Counted(), bytes.capacity());
      EXPECT_GE(budget.Peak(), bytes.capacity());
    }
    EXPECT_EQ(budget.Counted(), 0u);
  }
}

// Each encoder takes the settings its row lists and no others: the quality changes the file of
// exactly the formats that take one, each end of their range decodes (the lower the quality, the
// smaller the file), and the range's default is what an encoder writes unless told.
TEST(RoundTrip, OnlyTheFormatsThatTakeAQualityChangeWithIt) {
  const Bitmap canvas = SmoothBitmap(40, 30);
  for (const Format& f : Formats()) {
    if (f.encode == nullptr) continue;
    SCOPED_TRACE(std::string(f.name));
    const ByteBuffer unless_told = f.encode(canvas, {});
    const SettingRange* quality = f.Setting(EncodeSetting::kQuality);
    const auto at = [&](int value) {
      EncodeSettings settings;
      settings.quality = value;
      return f.encode(canvas, settings);
    };
    if (quality == nullptr) {
      for (const int value : {1, 100}) EXPECT_EQ(at(value), unless_told) << value;
      continue;
    }
    EXPECT_EQ(at(quality->default_value), unless_told);
    const ByteBuffer lowest = at(quality->min);
    const ByteBuffer highest = at(quality->max);
    EXPECT_LT(lowest.size(), highest.size());
    for (const ByteBuffer* bytes : {&lowest, &highest}) {
      const std::unique_ptr<Picture> picture = f.decode(*bytes);
      EXPECT_EQ(picture->Width(), 40);
      EXPECT_EQ(picture->Height(), 30);
    }
  }
}

}  // namespace
}  // namespace pixtrel::imaging
