#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/dib.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using ByteVector = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// The bmpsuite corpus, checked against its reference renderings as INDEX.tsv lists them.

struct IndexRow {
  std::string file;                     // "g/pal8.bmp"
  std::vector<std::string> references;  // "html/pal8.png", ...: any one of them is acceptable
};

void PrintTo(const IndexRow& row, std::ostream* os) { *os << row.file; }

std::string RowName(const ::testing::TestParamInfo<IndexRow>& info) {
  std::string name;
  for (char c : info.param.file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::vector<IndexRow> ReadIndex(const std::string& folder) {
  std::vector<IndexRow> rows;
  const fs::path dir = testing::CorporaDir("bmpsuite");
  if (dir.empty()) return rows;
  std::ifstream in(dir / "INDEX.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, version, references;
    std::getline(fields, file, '\t');
    std::getline(fields, version, '\t');
    std::getline(fields, references, '\t');
    if (file.rfind(folder + "/", 0) != 0) continue;
    IndexRow row{file, {}};
    std::istringstream words(references);
    for (std::string word; words >> word;) {
      if (word.rfind("html/", 0) == 0 && word.size() > 4 &&
          word.substr(word.size() - 4) == ".png") {
        row.references.push_back(word);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Empty when `image` shows the reference; otherwise what differs first. The reference's colour is
// undefined where it is fully transparent, so those pixels are not compared; elsewhere each channel
// must be within `tolerance` (our decoder ignores alpha, and the references store unblended
// colours).
std::string Difference(const RasterImage& image, const testing::Rgba& ref, int tolerance) {
  const Bitmap& px = image.pixels;
  if (px.Width() != ref.width || px.Height() != ref.height) {
    return "size " + std::to_string(px.Width()) + "x" + std::to_string(px.Height()) +
           ", reference " + std::to_string(ref.width) + "x" + std::to_string(ref.height);
  }
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const std::uint8_t* r = &ref.pixels[4 * (static_cast<std::size_t>(y) * ref.width + x)];
      const std::uint32_t want = 0xFF000000u | std::uint32_t{r[0]} << 16 | r[1] << 8 | r[2];
      const std::uint32_t got = px.Argb(x, y);
      bool near = true;
      for (int c = 0; c < 3; ++c) {
        near =
            near && std::abs(int(got >> (8 * c) & 0xFF) - int(want >> (8 * c) & 0xFF)) <= tolerance;
      }
      if (r[3] != 0 && !(near && got >> 24 == 0xFF)) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, reference %08X", x, y, got, want);
        return text;
      }
    }
  }
  return "";
}

// Empty when `image` matches one of the row's references; otherwise every difference.
std::string DifferenceFromAll(const RasterImage& image, const IndexRow& row, int tolerance = 0) {
  const fs::path dir = testing::CorporaDir("bmpsuite");
  std::string all;
  for (const std::string& reference : row.references) {
    const std::string diff = Difference(image, testing::ReadPngRgba(dir / reference), tolerance);
    if (diff.empty()) return "";
    all += reference + ": " + diff + "\n";
  }
  return all.empty() ? "no PNG reference" : all;
}

RasterImage DecodeCorpusFile(const std::string& file) {
  const ByteVector bytes = testing::ReadBytes(testing::CorporaDir("bmpsuite") / file);
  return DecodeBmp(bytes);
}

class BmpsuiteGood : public ::testing::TestWithParam<IndexRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpsuiteGood);

TEST_P(BmpsuiteGood, MatchesReference) {
  PIXTREL_REQUIRE_CORPORA("bmpsuite");
  const RasterImage image = DecodeCorpusFile(GetParam().file);
  EXPECT_EQ(image.alpha, Alpha::kNone);
  EXPECT_EQ(DifferenceFromAll(image, GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Bmpsuite, BmpsuiteGood, ::testing::ValuesIn(ReadIndex("g")), RowName);

// Questionable files: each must decode to one of its references exactly, except those listed here.
enum class Outcome { kExact, kNear, kDecodes, kRejected, kEither };

const std::map<std::string, Outcome>& QuestionableExceptions() {
  static const std::map<std::string, Outcome> exceptions = {
      // A fax coding nobody writes.
      {"q/pal1huffmsb.bmp", Outcome::kRejected},
      // Handed to the JPEG and PNG decoders.
      {"q/rgb24jpeg.bmp", Outcome::kEither},
      {"q/rgb24png.bmp", Outcome::kEither},
      // Embedded colour profiles are not applied.
      {"q/rgb24prof2.bmp", Outcome::kDecodes},
      // The reference is the 8-bit original; the file's wider samples (11 bits; linear 2.13 fixed
      // point) sit close to halfway between two 8-bit values, so rounding may land one step off.
      {"q/rgb32-111110.bmp", Outcome::kNear},
      {"q/rgba64.bmp", Outcome::kNear},
  };
  return exceptions;
}

class BmpsuiteQuestionable : public ::testing::TestWithParam<IndexRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpsuiteQuestionable);

TEST_P(BmpsuiteQuestionable, DecodesToAReferenceOrAsListed) {
  PIXTREL_REQUIRE_CORPORA("bmpsuite");
  const auto exception = QuestionableExceptions().find(GetParam().file);
  const Outcome outcome =
      exception == QuestionableExceptions().end() ? Outcome::kExact : exception->second;
  std::optional<RasterImage> image;
  try {
    image = DecodeCorpusFile(GetParam().file);
  } catch (const ImageError& e) {
    EXPECT_TRUE(outcome == Outcome::kRejected || outcome == Outcome::kEither)
        << "rejected: " << e.what();
    return;
  }
  EXPECT_NE(outcome, Outcome::kRejected);
  if (outcome == Outcome::kEither) return;
  EXPECT_EQ(image->alpha, Alpha::kNone);
  if (outcome == Outcome::kExact || outcome == Outcome::kNear) {
    EXPECT_EQ(DifferenceFromAll(*image, GetParam(), outcome == Outcome::kNear ? 1 : 0), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Bmpsuite, BmpsuiteQuestionable, ::testing::ValuesIn(ReadIndex("q")),
                         RowName);
INSTANTIATE_TEST_SUITE_P(BitmapArray, BmpsuiteQuestionable, ::testing::ValuesIn(ReadIndex("x")),
                         RowName);

// Bad files: each is refused with a reason naming its fault, or decodes as noted.
const std::map<std::string, std::string>& BadExpectations() {
  static const std::map<std::string, std::string> expected = {
      {"b/badbitcount.bmp", "bits per pixel"},
      {"b/badbitssize.bmp", ""},  // the image size field is not needed and is ignored
      {"b/baddens1.bmp", ""},     // the density fields are ignored
      {"b/baddens2.bmp", ""},
      {"b/badfilesize.bmp", ""},  // the file size field is ignored
      {"b/badheadersize.bmp", "info header size 66"},
      {"b/badpalettesize.bmp", ""},  // only the usable 256 entries are read
      {"b/badplanes.bmp", "colour planes"},
      {"b/badrle4.bmp", ""},  // runs past the rows are dropped
      {"b/badrle4bis.bmp", ""},
      {"b/badrle4ter.bmp", ""},
      {"b/badrle.bmp", ""},
      {"b/badrlebis.bmp", ""},
      {"b/badrleter.bmp", ""},
      {"b/badwidth.bmp", "has no pixels"},
      {"b/pal8badindex.bmp", ""},  // missing colours are black
      {"b/reallybig.bmp", "larger than the limit"},
      {"b/rgb16-880.bmp", ""},  // compared with its reference below
      {"b/rletopdown.bmp", "top-down"},
      {"b/shortfile.bmp", ""},  // the rows present are shown, the rest is colour 0
  };
  return expected;
}

class BmpsuiteBad : public ::testing::TestWithParam<IndexRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpsuiteBad);

TEST_P(BmpsuiteBad, RefusedWithReasonOrDecodedAsNoted) {
  PIXTREL_REQUIRE_CORPORA("bmpsuite");
  const auto it = BadExpectations().find(GetParam().file);
  ASSERT_NE(it, BadExpectations().end()) << "no expectation for this file";
  const std::string& reason = it->second;
  try {
    const RasterImage image = DecodeCorpusFile(GetParam().file);
    EXPECT_EQ(reason, "") << "decoded, but expected a refusal";
    if (!GetParam().references.empty()) {
      EXPECT_EQ(DifferenceFromAll(image, GetParam()), "");
    }
  } catch (const ImageError& e) {
    EXPECT_NE(reason, "") << "refused: " << e.what();
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Bmpsuite, BmpsuiteBad, ::testing::ValuesIn(ReadIndex("b")), RowName);

TEST(Bmpsuite, EveryFileHasAnIndexRow) {
  PIXTREL_REQUIRE_CORPORA("bmpsuite");
  std::set<std::string> listed;
  for (const char* folder : {"g", "q", "b", "x"}) {
    for (const IndexRow& row : ReadIndex(folder)) listed.insert(row.file);
  }
  for (const char* folder : {"g", "q", "b", "x"}) {
    for (const std::string& name : testing::ListFiles(corpora_dir / folder)) {
      EXPECT_TRUE(listed.count(std::string(folder) + "/" + name)) << folder << "/" << name;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Small generated bitmaps for faults the corpus does not show.

void Put16(ByteVector& v, std::size_t at, std::uint32_t x) {
  v[at] = static_cast<std::uint8_t>(x);
  v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

void Put32(ByteVector& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

struct Dib {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint32_t> masks;    // stored after the 40-byte header
  ByteVector bits;
};

// A 40-byte info header, masks, colour table and bits.
ByteVector DibBytes(const Dib& dib) {
  ByteVector v(40);
  Put32(v, 0, 40);
  Put32(v, 4, static_cast<std::uint32_t>(dib.width));
  Put32(v, 8, static_cast<std::uint32_t>(dib.height));
  Put16(v, 12, 1);
  Put16(v, 14, dib.bpp);
  Put32(v, 16, dib.compression);
  Put32(v, 20, static_cast<std::uint32_t>(dib.bits.size()));
  Put32(v, 32, static_cast<std::uint32_t>(dib.palette.size()));
  for (std::uint32_t m : dib.masks) {
    v.resize(v.size() + 4);
    Put32(v, v.size() - 4, m);
  }
  for (std::uint32_t c : dib.palette) {
    v.push_back(static_cast<std::uint8_t>(c));
    v.push_back(static_cast<std::uint8_t>(c >> 8));
    v.push_back(static_cast<std::uint8_t>(c >> 16));
    v.push_back(0);
  }
  v.insert(v.end(), dib.bits.begin(), dib.bits.end());
  return v;
}

constexpr std::size_t kBitsOffsetField = 10;

ByteVector BmpBytes(const Dib& dib) {
  const ByteVector info = DibBytes(dib);
  ByteVector v(14 + info.size());
  std::copy(info.begin(), info.end(), v.begin() + 14);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<std::uint32_t>(14 + info.size()));
  Put32(v, kBitsOffsetField, static_cast<std::uint32_t>(14 + info.size() - dib.bits.size()));
  return v;
}

// The picture as 0xRRGGBB rows, top row first.
std::vector<std::vector<std::uint32_t>> Colours(const Bitmap& b) {
  std::vector<std::vector<std::uint32_t>> rows(b.Height());
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) rows[y].push_back(b.Argb(x, y) & 0xFFFFFF);
  }
  return rows;
}

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
const std::vector<std::uint32_t> kFourColours = {kGrey, kRed, kGreen, kBlue};

struct DecodeCase {
  std::string name;
  ByteVector bmp;
  std::vector<std::vector<std::uint32_t>> rows;  // expected 0xRRGGBB, top row first
};

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // Row 0 (bottom) holds a run of ten pixels in a row of four; row 1 a short run and an early
    // end of line. Pixels left unset take colour 0.
    Dib d{4, 2, 8, 1, kFourColours, {}, {10, 1, 0, 0, 2, 2, 0, 0, 0, 1}};
    cases.push_back({"rle8_runs_past_row_end",
                     BmpBytes(d),
                     {{kGreen, kGreen, kGrey, kGrey}, {kRed, kRed, kRed, kRed}}});
  }
  {
    // An absolute run of five in a row of three: the extra two are dropped, its padding skipped.
    Dib d{3, 2, 8, 1, kFourColours, {}, {0, 5, 1, 2, 3, 1, 2, 0, 0, 0, 3, 3, 0, 1}};
    cases.push_back({"rle8_absolute_run_past_row_end",
                     BmpBytes(d),
                     {{kBlue, kBlue, kBlue}, {kRed, kGreen, kBlue}}});
  }
  {
    // RLE4 runs alternate the two colours of their byte; the run of 7 overflows a row of 3.
    Dib d{3, 2, 4, 2, kFourColours, {}, {7, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1}};
    cases.push_back(
        {"rle4_runs_past_row_end", BmpBytes(d), {{kBlue, kGreen, kRed}, {kRed, kGreen, kRed}}});
  }
  {
    // A delta that moves past the last row ends the picture; what was skipped stays colour 0.
    Dib d{2, 2, 8, 1, kFourColours, {}, {1, 3, 0, 2, 0, 200, 2, 2}};
    cases.push_back({"rle8_delta_past_last_row", BmpBytes(d), {{kGrey, kGrey}, {kBlue, kGrey}}});
  }
  {
    // A stream whose last row ends with an end of line needs no end-of-bitmap marker.
    Dib d{1, 2, 8, 1, kFourColours, {}, {1, 1, 0, 0, 1, 2, 0, 0}};
    cases.push_back({"rle8_without_end_of_bitmap", BmpBytes(d), {{kGreen}, {kRed}}});
  }
  {
    // Index 5 lies past a two-entry colour table.
    Dib d{2, 1, 8, 0, {kRed, kGreen}, {}, {1, 5, 0, 0}};
    cases.push_back({"palette_index_past_table", BmpBytes(d), {{kGreen, 0x000000}}});
  }
  {
    // 2 bits of red, 3 of green and 1 of blue, scaled to the full 0..255 range.
    const std::uint16_t p0 = 1 << 14 | 3 << 11 | 1 << 10, p1 = 3 << 14 | 7 << 11;
    Dib d{2, 1, 16, 3, {}, {0xC000, 0x3800, 0x0400}, {}};
    d.bits = {static_cast<std::uint8_t>(p0), static_cast<std::uint8_t>(p0 >> 8),
              static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p1 >> 8)};
    cases.push_back({"bitfields_of_odd_widths", BmpBytes(d), {{0x556DFF, 0xFFFF00}}});
  }
  {
    // 32 bits: the fourth byte is junk and must not show; the rows are stored top-down.
    Dib d{1, -2, 32, 0, {}, {}, {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7F}};
    cases.push_back({"top_down_32_bit", BmpBytes(d), {{0x302010}, {0x605040}}});
  }
  {
    // The last row may lack its padding.
    Dib d{1, 2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6}};
    cases.push_back({"last_row_without_padding", BmpBytes(d), {{0x060504}, {0x030201}}});
  }
  {
    // A pixel array cut inside its last (top) row keeps every pixel it holds; the missing one
    // is colour 0.
    Dib d{3, 2, 8, 0, kFourColours, {}, {1, 2, 3, 0, 3, 2}};
    cases.push_back({"pixel_array_cut_inside_the_top_row",
                     BmpBytes(d),
                     {{kBlue, kGreen, kGrey}, {kRed, kGreen, kBlue}}});
  }
  // A pixel data offset into the headers, or to the start of the colour table of a paletted
  // picture, points at no pixels (some writers store the size of the headers there): the pixels
  // follow the colour table.
  for (const std::uint32_t offset : {0, 6, 20}) {
    Dib d{1, 1, 24, 0, {}, {}, {1, 2, 3, 0}};
    ByteVector b = BmpBytes(d);
    Put32(b, kBitsOffsetField, offset);
    cases.push_back({"pixel_data_offset_" + std::to_string(offset), b, {{0x030201}}});
  }
  {
    Dib d{2, 1, 8, 0, {kRed, kGreen}, {}, {1, 0, 0, 0}};
    ByteVector b = BmpBytes(d);
    Put32(b, kBitsOffsetField, 14 + 40);
    cases.push_back(
        {"pixel_data_offset_at_the_colour_table_start", std::move(b), {{kGreen, kRed}}});
  }
  {
    // One row of three present: the two missing rows are black.
    Dib d{1, 3, 24, 0, {}, {}, {1, 2, 3, 0}};
    cases.push_back(
        {"pixel_array_with_one_row_of_three", BmpBytes(d), {{0x000000}, {0x000000}, {0x030201}}});
  }
  return cases;
}

class BmpFixture : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpFixture, Decodes) {
  const RasterImage image = DecodeBmp(GetParam().bmp);
  EXPECT_EQ(image.alpha, Alpha::kNone);
  EXPECT_EQ(Colours(image.pixels), GetParam().rows);
  for (int y = 0; y < image.pixels.Height(); ++y) {
    for (int x = 0; x < image.pixels.Width(); ++x) {
      ASSERT_EQ(image.pixels.Argb(x, y) >> 24, 0xFFu) << "fourth byte at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, BmpFixture, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return info.param.name; });

struct RejectCase {
  std::string name;
  ByteVector bytes;
  std::string message;  // part of the error text
};

std::vector<RejectCase> RejectCases() {
  std::vector<RejectCase> cases;
  const Dib one_pixel{1, 1, 24, 0, {}, {}, {1, 2, 3, 0}};
  {
    ByteVector b = BmpBytes(one_pixel);
    Put32(b, 14 + 4, 65535);
    Put32(b, 14 + 8, 65535);
    cases.push_back({"header_claims_65535_x_65535", b, "65535 x 65535 is larger than the limit"});
  }
  {
    // Within the pixel limit, but the file cannot hold it: refused before the gigabyte is taken.
    ByteVector b = BmpBytes(one_pixel);
    Put32(b, 14 + 4, 16384);
    Put32(b, 14 + 8, 16384);
    cases.push_back({"header_claims_16384_x_16384", b, "BMP pixel data is truncated"});
  }
  {
    ByteVector b = BmpBytes(one_pixel);
    Put32(b, kBitsOffsetField, 0x7FFFFFF0);
    cases.push_back({"pixel_data_offset_beyond_file", b,
                     "BMP pixel data offset 2147483632 is beyond the end of the file (58 bytes)"});
  }
  {
    Dib d = one_pixel;
    d.width = 2;
    cases.push_back({"pixel_data_shorter_than_a_row", BmpBytes(d), "BMP pixel data is truncated"});
  }
  {
    Dib d{2, 2, 8, 1, kFourColours, {}, {2, 1, 0}};
    cases.push_back({"rle8_stream_cut_short", BmpBytes(d), "BMP pixel data is truncated"});
  }
  {
    Dib d{2, 2, 4, 2, kFourColours, {}, {0, 9, 0x12}};
    cases.push_back({"rle4_absolute_run_cut_short", BmpBytes(d), "BMP pixel data is truncated"});
  }
  {
    ByteVector b = BmpBytes({1, 1, 16, 0, {}, {}, {1, 2, 0, 0}});
    Put32(b, 14 + 16, 3);  // bit fields, but the masks would lie past the end
    cases.push_back({"bitfield_masks_truncated", b, "BMP colour masks are truncated"});
  }
  {
    ByteVector b = BmpBytes(one_pixel);
    Put32(b, 14 + 16, 9);
    cases.push_back({"unknown_compression", b, "BMP compression 9 is not supported"});
  }
  {
    ByteVector b = BmpBytes(one_pixel);
    Put16(b, 14 + 14, 8);
    Put32(b, 14 + 16, 2);
    cases.push_back({"rle4_with_8_bits", b, "8 bits per pixel with compression 2"});
  }
  {
    ByteVector b = BmpBytes(one_pixel);
    Put32(b, 14 + 8, 0x80000000u);  // the most negative height
    cases.push_back({"most_negative_height", b, "larger than the limit"});
  }
  {
    // Pixels no data fills, a GiB of them from a few KiB: refused before they are made.
    Dib d{256, 1 << 20, 32, 0, {}, {}, ByteVector(16 * 1024, 0x40)};
    cases.push_back({"data_for_16_of_1048576_rows", BmpBytes(d),
                     "BMP pixel data fills only 4096 of its 256 x 1048576 pixels"});
    Dib rle{16384, 16384, 8, 1, kFourColours, {}, {0, 1}};
    cases.push_back({"rle8_ending_at_once", BmpBytes(rle),
                     "BMP pixel data fills only 0 of its 16384 x 16384 pixels"});
    rle.bits.clear();
    for (int row = 0; row + 255 < 16384; row += 255)
      rle.bits.insert(rle.bits.end(), {0, 2, 0, 255});
    rle.bits.insert(rle.bits.end(), {0, 2, 0, 16383 % 255, 1, 1, 0, 1});
    cases.push_back({"rle8_deltas_to_the_last_row", BmpBytes(rle),
                     "BMP pixel data fills only 0 of its 16384 x 16384 pixels"});
  }
  cases.push_back({"png_signature",
                   {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A},
                   "Not a BMP file: starts with 0x89 0x50"});
  cases.push_back({"empty_file", {}, "Not a BMP file: it is only 0 bytes long"});
  cases.push_back({"file_header_only",
                   {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0},
                   "BMP file header is truncated"});
  return cases;
}

class BmpRejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(BmpRejected, WithReadableReason) {
  try {
    DecodeBmp(GetParam().bytes);
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, BmpRejected, ::testing::ValuesIn(RejectCases()),
                         [](const auto& info) { return info.param.name; });

// An 8-bit 127 x 64 bitmap whose pixel array lacks its last byte: every pixel but the last one
// of the top row decodes as in the whole file.
TEST(BmpTruncation, ACutPixelArrayKeepsTheRowsItHolds) {
  Dib d{127, 64, 8, 0, {}, {}, {}};
  for (std::uint32_t i = 0; i < 256; ++i) d.palette.push_back(i * 0x010101u ^ 0x00FF00u);
  for (int row = 0; row < 64; ++row) {
    for (int x = 0; x < 128; ++x) d.bits.push_back(static_cast<std::uint8_t>(x * 3 + row * 5 + 1));
  }
  d.bits.pop_back();  // the last row's padding, which some writers leave out
  const RasterImage whole = DecodeBmp(BmpBytes(d));
  d.bits.pop_back();
  const RasterImage cut = DecodeBmp(BmpBytes(d));
  ASSERT_EQ(cut.pixels.Width(), 127);
  ASSERT_EQ(cut.pixels.Height(), 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 127; ++x) {
      const std::uint32_t expected = x == 126 && y == 0 ? 0xFF00FF00u : whole.pixels.Argb(x, y);
      ASSERT_EQ(cut.pixels.Argb(x, y), expected) << x << "," << y;
    }
  }
}

// The pixels of `path` as Pillow decodes them, 0xRRGGBB rows top first; empty when Debian's
// Python with Pillow is not there.
std::vector<std::vector<std::uint32_t>> PillowColours(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys; from PIL import Image, ImageFile; "
      "ImageFile.LOAD_TRUNCATED_IMAGES = True; im = Image.open(sys.argv[1]).convert(\"RGB\"); "
      "sys.stdout.write(\"%d %d\\n\" % im.size); sys.stdout.flush(); "
      "sys.stdout.buffer.write(im.tobytes())' '" +
      path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  int width = 0, height = 0;
  std::vector<std::vector<std::uint32_t>> rows;
  if (std::fscanf(pipe, "%d %d\n", &width, &height) == 2 && width > 0 && height > 0) {
    rows.assign(static_cast<std::size_t>(height), {});
    for (auto& row : rows) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t rgb[3];
        if (std::fread(rgb, 1, 3, pipe) != 3) return (::pclose(pipe), decltype(rows){});
        row.push_back(std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2]);
      }
    }
  }
  ::pclose(pipe);
  return rows;
}

// An 8-bit 127 x 64 bitmap of 252 colours whose pixel data offset is 54, the start of its colour
// table, and whose pixel array lacks its last byte (the padding of its top row): decoded as it
// would be with the offset put right, as Pillow decodes it, not from the colour table's bytes
// with no colours (all black).
TEST(BmpOffset, PointingAtTheColourTableTakesThePixelsAfterIt) {
  Dib d{127, 64, 8, 0, {}, {}, {}};
  for (std::uint32_t i = 0; i < 252; ++i) d.palette.push_back(i * 0x030507u & 0xFFFFFF);
  for (int row = 0; row < 64; ++row) {
    for (int x = 0; x < 128; ++x) d.bits.push_back(static_cast<std::uint8_t>((x + 3 * row) % 252));
  }
  d.bits.pop_back();
  const ByteVector right = BmpBytes(d);
  ByteVector wrong = right;
  Put32(wrong, kBitsOffsetField, 14 + 40);
  const RasterImage image = DecodeBmp(wrong);
  EXPECT_EQ(Colours(image.pixels), Colours(DecodeBmp(right).pixels));
  EXPECT_EQ(image.pixels.Argb(126, 0) & 0xFFFFFF, d.palette[(126 + 3 * 63) % 252]);

  const testing::TempDir dir;
  testing::WriteBytes(dir / "offset_at_the_colour_table.bmp", wrong);
  const auto pillow = PillowColours(dir / "offset_at_the_colour_table.bmp");
  if (pillow.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  EXPECT_EQ(Colours(image.pixels), pillow);
}

// A large bitmap broken off after a sixteenth of its rows keeps them; with less, the memory of the
// rows it lacks would be far more than its data can justify.
TEST(BmpTruncation, ALargeBitmapCutAfterASixteenthOfItsRowsKeepsThem) {
  constexpr int kSide = 4352;  // 1 bit a pixel: rows of 544 bytes, no padding
  Dib d{kSide, kSide, 1, 0, {kRed, kBlue}, {}, {}};
  d.bits.assign(static_cast<std::size_t>(kSide / 8) * (kSide / 16), 0x55);
  const RasterImage kept = DecodeBmp(BmpBytes(d));
  ASSERT_EQ(kept.pixels.Height(), kSide);
  EXPECT_EQ(kept.pixels.Argb(0, kSide - 1), 0xFFFF0000u);  // the bottom row came first
  EXPECT_EQ(kept.pixels.Argb(1, kSide - 1), 0xFF0000FFu);
  EXPECT_EQ(kept.pixels.Argb(0, 0), 0xFFFF0000u);  // a missing row: colour 0
  d.bits.resize(d.bits.size() - kSide / 8);
  try {
    DecodeBmp(BmpBytes(d));
    ADD_FAILURE() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "BMP pixel data fills only 1179392 of its 4352 x 4352 pixels");
  }
}

// Every prefix of a valid file is refused cleanly or decodes; none reads past its end (the
// sanitizer build checks that).
TEST(BmpTruncation, EveryPrefixOfACorpusFileIsSafe) {
  PIXTREL_REQUIRE_CORPORA("bmpsuite");
  for (const char* file :
       {"g/pal4rle.bmp", "g/rgb16-565.bmp", "g/pal8os2.bmp", "q/rgba32abf.bmp"}) {
    const ByteVector bytes = testing::ReadBytes(corpora_dir / file);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const ByteVector prefix(bytes.begin(), bytes.begin() + n);
      try {
        DecodeBmp(prefix);
      } catch (const ImageError&) {
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The icon form of a DIB: doubled height, colour bits, then the AND mask.

ByteVector IconDib(Dib dib, const ByteVector& mask) {
  dib.height *= 2;
  dib.bits.insert(dib.bits.end(), mask.begin(), mask.end());
  return DibBytes(dib);
}

DibOptions IconOptions() {
  DibOptions options;
  options.icon = true;
  options.format = "ICO";
  return options;
}

TEST(IconDib, OneBitEntryTakesTransparencyFromTheMask) {
  // 2 x 2: colour rows (bottom first) 01, 10; mask rows 10, 00.
  const ByteVector dib = IconDib({2, 2, 1, 0, {kRed, kBlue}, {}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}},
                                 {0x80, 0, 0, 0, 0x00, 0, 0, 0});
  const RasterImage image = DecodeDib(dib, IconOptions());
  ASSERT_EQ(image.pixels.Width(), 2);
  ASSERT_EQ(image.pixels.Height(), 2);
  EXPECT_EQ(image.alpha, Alpha::kKey);
  EXPECT_EQ(image.pixels.Argb(0, 0), 0xFF0000FFu);
  EXPECT_EQ(image.pixels.Argb(1, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixels.Argb(0, 1), 0x00FF0000u);  // masked, colour kept
  EXPECT_EQ(image.pixels.Argb(1, 1), 0xFF0000FFu);
}

TEST(IconDib, ThirtyTwoBitEntryWithAlphaIgnoresTheMask) {
  const ByteVector dib = IconDib({1, 1, 32, 0, {}, {}, {1, 2, 3, 0x80}}, {0x80, 0, 0, 0});
  const RasterImage image = DecodeDib(dib, IconOptions());
  EXPECT_EQ(image.alpha, Alpha::kStraight);
  EXPECT_EQ(image.pixels.Argb(0, 0), 0x80030201u);
}

TEST(IconDib, ThirtyTwoBitEntryWithoutAlphaUsesTheMask) {
  const ByteVector dib = IconDib({2, 1, 32, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}}, {0x40, 0, 0, 0});
  const RasterImage image = DecodeDib(dib, IconOptions());
  EXPECT_EQ(image.alpha, Alpha::kKey);
  EXPECT_EQ(image.pixels.Argb(0, 0), 0xFF030201u);
  EXPECT_EQ(image.pixels.Argb(1, 0), 0x00060504u);
}

TEST(IconDib, MissingMaskRowsAreOpaque) {
  const ByteVector dib = IconDib({1, 2, 24, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}}, {0x80, 0, 0, 0});
  const RasterImage image = DecodeDib(dib, IconOptions());
  EXPECT_EQ(image.pixels.Argb(0, 1), 0x00030201u);  // bottom row: mask present and set
  EXPECT_EQ(image.pixels.Argb(0, 0), 0xFF060504u);  // top row: its mask row is missing
}

TEST(IconDib, CompressedEntryIsRefused) {
  const ByteVector dib = IconDib({1, 1, 8, 1, {kRed}, {}, {1, 0, 0, 1}}, {0, 0, 0, 0});
  try {
    DecodeDib(dib, IconOptions());
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(),
                 "ICO icon entry with compressed pixel data (compression 1) is not supported");
  }
}

}  // namespace
}  // namespace pixtrel::imaging
