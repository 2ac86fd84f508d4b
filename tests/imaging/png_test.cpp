/*
 * Checks DecodePng in two ways: against libpng's own decode of a corpus, and against expected
 * results written out for small PNGs assembled in memory. For a corpus file, libpng reads the
 * header and the pixels in separate passes into a Reference, from which the expected alpha kind
 * and gamma table are worked out before the pixels are compared. The in-memory files are built
 * chunk by chunk with zlib, so a header can disagree with its data and a stored byte can be
 * altered after its checksum is made. Files that must be refused have to raise ImageError, and for
 * the hand-made bad files the text of the message is checked too.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/png.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using testing::CorporaDir;
using testing::ReadBytes;

// ---------------------------------------------------------------------------------------------
// The reference: libpng's own transforms (palette and tRNS expanded to alpha, low greys scaled,
// 16 bits stripped, grey to RGB), read through the high-level API so that libpng owns the rows.

struct Reference {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 or 4
  std::vector<std::uint8_t> pixels;
  // Comes from the header pass, so it is the type stored in the file and not the one libpng's
  // transforms turn it into.
  int color_type = 0;
  bool has_trns = false;
  std::vector<std::uint8_t> palette_alpha;  // tRNS of a palette image
  // In libpng's fixed-point unit of 1/100000, so 45455 means 0.45455. It stays 0 when libpng
  // reports no gAMA, and GammaTable then maps each value to itself.
  png_fixed_point gamma = 0;
};

// Holds the state of one libpng read outside the function that calls setjmp, so that it is still
// valid after an error jumps back and WithLibpng can release it.
struct RefReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  bool header_only = false;
};

// Replaces libpng's default handler, which would print a warning to stderr for each oddity in the
// corpus.
void IgnoreWarning(png_structp, png_const_charp) {}

// Keeps setjmp and the calls that may fail in one frame with no local objects, because libpng
// reports an error by longjmp, which runs no destructors. The first pass through setjmp gives 0
// and goes on; an error comes back to the same line with a non-zero value and the function returns
// false. Once it has returned, the jump target is no longer valid, so code that runs later may
// only use libpng calls that cannot raise an error.
bool ReadWithLibpng(RefReader& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  if (r.header_only) {
    png_read_info(r.png, r.info);
  } else {
    // Reads the header, applies the transforms and reads all rows in one call. The rows belong to
    // the info struct, so they live only until that is destroyed.
    png_read_png(r.png, r.info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
  }
  return true;
}

// Runs `use` on a libpng reader that has read the file (or only its header); false when libpng
// refuses the file.
template <typename Use>
bool WithLibpng(const fs::path& path, bool header_only, Use use) {
  RefReader r;
  r.header_only = header_only;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  r.info = png_create_info_struct(r.png);
  r.file = std::fopen(path.c_str(), "rb");
  // The guard owns nothing on the heap: it points at the local r only so that its deleter runs on
  // each way out, including a refused file. r is declared first and therefore outlives it.
  // Destroying the structs also frees the rows, so `use` has to copy whatever it wants to keep.
  std::unique_ptr<RefReader, void (*)(RefReader*)> guard(&r, [](RefReader* p) {
    png_destroy_read_struct(&p->png, &p->info, nullptr);
    if (p->file) std::fclose(p->file);
  });
  // The test for a null file comes first, since ReadWithLibpng hands the file to libpng unchecked.
  if (r.file == nullptr || !ReadWithLibpng(r)) return false;
  use(r.png, r.info);
  return true;
}

// Opens and reads the file twice. If either pass fails, a test failure is recorded but the partly
// filled Reference is still returned; its size then normally stops the comparison at the first
// assertion.
Reference DecodeWithLibpng(const fs::path& path) {
  Reference ref;
  // The transforms rewrite the colour type and drop tRNS, so the header is read on its own first.
  const bool header = WithLibpng(path, true, [&](png_structp png, png_infop info) {
    ref.color_type = png_get_color_type(png, info);
    png_bytep trans = nullptr;
    int num_trans = 0;
    png_color_16p trans_color = nullptr;
    if (png_get_tRNS(png, info, &trans, &num_trans, &trans_color)) {
      ref.has_trns = true;
      // Only a palette image gives an alpha table here. For grey and RGB images tRNS names a
      // single colour, trans is null, and has_trns alone records it.
      if (trans) ref.palette_alpha.assign(trans, trans + num_trans);
    }
    png_get_gAMA_fixed(png, info, &ref.gamma);
  });
  const bool pixels = WithLibpng(path, false, [&](png_structp png, png_infop info) {
    ref.width = static_cast<int>(png_get_image_width(png, info));
    ref.height = static_cast<int>(png_get_image_height(png, info));
    ref.channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < ref.height; ++y) {
      // After the transforms each sample is one byte, so a row is width * channels bytes with no
      // padding.
      ref.pixels.insert(ref.pixels.end(), rows[y], rows[y] + ref.width * ref.channels);
    }
  });
  if (!header || !pixels) ADD_FAILURE() << "libpng cannot read " << path;
  return ref;
}

// The documented rules, applied to the reference.
Alpha ExpectedAlpha(const Reference& ref) {
  // The order of the tests matters: an alpha channel in the colour type wins over tRNS, and only
  // then does the palette count decide.
  if (ref.color_type & PNG_COLOR_MASK_ALPHA) return Alpha::kStraight;
  if (!ref.has_trns) return Alpha::kNone;
  if (ref.color_type != PNG_COLOR_TYPE_PALETTE) return Alpha::kKey;
  // Counts palette entries that are not fully opaque: {255, 255} gives 0 and kNone, {255, 128}
  // gives 1 and kKey, {128, 64} gives 2 and kPalette.
  int see_through = 0;
  for (std::uint8_t t : ref.palette_alpha) see_through += t < 255;
  return see_through == 0 ? Alpha::kNone : see_through == 1 ? Alpha::kKey : Alpha::kPalette;
}

// Maps a stored sample to the one expected on a 2.2 display, with exponent 1 / (g / 100000 * 2.2).
// For g = 100000 that is 1 / 2.2, so 128 becomes 186; for g = 45455 the exponent is almost exactly
// 1 and rounding gives every value back unchanged.
std::vector<std::uint8_t> GammaTable(png_fixed_point g) {
  std::vector<std::uint8_t> table(256);
  for (int s = 0; s < 256; ++s) {
    table[s] = g > 0 ? static_cast<std::uint8_t>(
                           std::lround(255.0 * std::pow(s / 255.0, 1.0 / (g / 100000.0 * 2.2))))
                     : static_cast<std::uint8_t>(s);
  }
  return table;
}

// Compares every pixel of our decode with the reference under the rules; reports the first few
// differences only.
void ExpectMatchesReference(const RasterImage& ours, const Reference& ref) {
  ASSERT_EQ(ours.pixels.Width(), ref.width);
  ASSERT_EQ(ours.pixels.Height(), ref.height);
  const Alpha kind = ExpectedAlpha(ref);
  EXPECT_EQ(ours.alpha, kind);
  const std::vector<std::uint8_t> g = GammaTable(ref.gamma);
  int reported = 0;
  for (int y = 0; y < ref.height && reported < 5; ++y) {
    for (int x = 0; x < ref.width && reported < 5; ++x) {
      // Pixels lie row after row without gaps, so pixel (x, y) starts at (y * width + x) *
      // channels.
      const std::uint8_t* r =
          &ref.pixels[(static_cast<std::size_t>(y) * ref.width + x) * ref.channels];
      const std::uint8_t a = ref.channels == 4 ? r[3] : 255;
      std::uint8_t want_fourth = a;
      // A colour key knows only seen or unseen, so a partial alpha such as 128 from libpng must
      // appear as 0 in our pixels.
      if (kind == Alpha::kKey) want_fourth = a == 255 ? 255 : 0;
      const std::uint8_t* p = ours.pixels.Pixel(x, y);
      // Our bytes are in the order blue, green, red, while libpng's are red first, hence the
      // crossed indices. Gamma applies to the three colours only, and the fourth byte is not
      // compared when the image has no alpha.
      const bool same = p[0] == g[r[2]] && p[1] == g[r[1]] && p[2] == g[r[0]] &&
                        (kind == Alpha::kNone || p[3] == want_fourth);
      if (!same) {
        ++reported;
        ADD_FAILURE() << "pixel " << x << "," << y << ": ours BGRX " << int{p[0]} << " "
                      << int{p[1]} << " " << int{p[2]} << " " << int{p[3]} << ", expected "
                      << int{g[r[2]]} << " " << int{g[r[1]]} << " " << int{g[r[0]]} << " "
                      << int{want_fourth};
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The corpus: every PngSuite file and the extra files, grouped by what must happen.

enum class Expect { kDecode, kFail, kDecodeOrFail };

struct CorpusFile {
  std::string relative;  // below pngsuite/
  Expect expect;
};

// Runs while the tests are being registered, before any of them starts, so it returns an empty
// list when the corpus directory is not there instead of failing.
std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  const fs::path dir = CorporaDir("pngsuite");
  if (dir.empty()) return files;
  for (const std::string& rel : testing::ListFiles(dir)) {
    if (fs::path(rel).extension() != ".png") continue;
    const std::string name = fs::path(rel).filename().string();
    const bool bugfix = rel.find("bugfixes/") != std::string::npos;
    if (bugfix) {
      // Under bugfixes/ only the prefix "x_" marks a file that must be refused; the others there
      // may decode or fail. Elsewhere a leading 'x' means refusal and any other name must decode.
      files.push_back({rel, name.rfind("x_", 0) == 0 ? Expect::kFail : Expect::kDecodeOrFail});
    } else {
      files.push_back({rel, name[0] == 'x' ? Expect::kFail : Expect::kDecode});
    }
  }
  return files;
}

// GoogleTest accepts only letters, digits and underscores in these names, so "a/b.png" becomes
// "a_b_png". Names must also be unique: two paths that differ only in punctuation would clash. The
// cast is needed because isalnum is undefined for negative char values.
std::string TestName(const ::testing::TestParamInfo<CorpusFile>& info) {
  std::string name = info.param.relative;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class PngCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(PngCorpus, DecodesLikeLibpngOrFailsCleanly) {
  const fs::path path = CorporaDir("pngsuite") / GetParam().relative;
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  switch (GetParam().expect) {
    case Expect::kDecode:
      ExpectMatchesReference(DecodePng(bytes), DecodeWithLibpng(path));
      break;
    case Expect::kFail:
      EXPECT_THROW(DecodePng(bytes), ImageError);
      break;
    case Expect::kDecodeOrFail:
      try {
        const RasterImage ours = DecodePng(bytes);
        // Once our decoder accepts such a file, libpng must accept it as well and the pixels must
        // agree; only an ImageError from our side excuses it from the comparison.
        ExpectMatchesReference(ours, DecodeWithLibpng(path));
      } catch (const ImageError& e) {
        EXPECT_STRNE(e.what(), "");
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PngCorpus, ::testing::ValuesIn(CorpusFiles()), TestName);
// Without this, GoogleTest reports a failure when the corpus is absent and the parameter list is
// empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PngCorpus);

// Catches an incomplete corpus, with which the parameterised tests would pass while covering
// little. Files that may do either are counted as decoding.
TEST(PngCorpusListing, FindsTheWholeSuite) {
  PIXTREL_REQUIRE_CORPORA("pngsuite");
  int decode = 0, fail = 0;
  for (const CorpusFile& f : CorpusFiles()) (f.expect == Expect::kFail ? fail : decode)++;
  EXPECT_GE(decode, 160);
  EXPECT_GE(fail, 20);
}

// ---------------------------------------------------------------------------------------------
// Small files made here, each showing one rule or one way of failing.

void Put32(std::uint8_t* p, std::uint32_t v) {
  // PNG stores its integers with the high byte first: 0x12345678 is written as 12 34 56 78. The
  // caller provides room for four bytes.
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Lays out a chunk as length, type, data and CRC, 12 bytes more than the data. The length counts
// the data alone, while the CRC covers type and data. With 3 data bytes the chunk is 15 bytes long
// and its CRC starts at offset 11.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out(12 + data.size());
  Put32(out.data(), static_cast<std::uint32_t>(data.size()));
  std::memcpy(out.data() + 4, type, 4);
  // An empty vector may have a null data pointer, which memcpy does not allow even for zero bytes;
  // the IEND chunk comes this way.
  if (!data.empty()) std::memcpy(out.data() + 8, data.data(), data.size());
  const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()));
  Put32(out.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
  return out;
}

std::vector<std::uint8_t> Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A PNG of the given header whose image data is `rows` (each row led by its filter byte 0), with
// `extra` chunks between the header and the image data.
std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, int depth, int type,
                                  const std::vector<std::uint8_t>& rows,
                                  const std::vector<std::vector<std::uint8_t>>& extra = {}) {
  // Nothing checks the header against the rows, which lets the error tests claim sizes that the
  // image data does not fill. The signature takes 8 bytes and the IHDR chunk 25, offsets the tests
  // below rely on.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr = Be32(width);
  const std::vector<std::uint8_t> h = Be32(height);
  ihdr.insert(ihdr.end(), h.begin(), h.end());
  // The three zeros are the compression method, the filter method and no interlacing.
  ihdr.insert(ihdr.end(),
              {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(type), 0, 0, 0});
  const std::vector<std::uint8_t> header = Chunk("IHDR", ihdr);
  png.insert(png.end(), header.begin(), header.end());
  // The chunks go in as given, so the caller must keep the order PNG requires, with PLTE before
  // tRNS.
  for (const auto& c : extra) png.insert(png.end(), c.begin(), c.end());
  // packed_size goes in as the room available and comes back as the bytes used; compressBound
  // gives enough for the worst case, and the vector is then cut to the real size.
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(packed_size);
  const std::vector<std::uint8_t> idat = Chunk("IDAT", packed);
  png.insert(png.end(), idat.begin(), idat.end());
  const std::vector<std::uint8_t> iend = Chunk("IEND", {});
  png.insert(png.end(), iend.begin(), iend.end());
  return png;
}

struct RuleCase {
  const char* name;
  std::vector<std::uint8_t> png;
  Alpha alpha;
  std::vector<std::uint32_t> argb;  // the first pixels of row 0, 0xAARRGGBB
};

// Takes colours as 0xRRGGBB and ignores the top byte.
std::vector<std::uint8_t> Plte(std::initializer_list<std::uint32_t> rgb) {
  std::vector<std::uint8_t> d;
  for (std::uint32_t c : rgb)
    d.insert(d.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
  return Chunk("PLTE", d);
}

std::vector<RuleCase> RuleCases() {
  constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kRgba = 6;
  // Each row in these cases starts with its filter byte 0, so {0, 0, 1, 2} is three palette
  // indices. An index beyond the end of tRNS is opaque, as entry 2 shows. The two-bit greys 0 to 3
  // packed in 0b00011011 are multiplied by 85. With gAMA 10 the exponent is about 4545, which
  // takes 254 down to 0 while 255 stays.
  return {
      // One partly transparent entry is drawn like a transparent colour: fully see-through.
      {"palette_single_partial_entry_is_a_key",
       MakePng(3, 1, 8, kPalette, {0, 0, 1, 2},
               {Plte({0xFF0000, 0x00FF00, 0x0000FF}), Chunk("tRNS", {255, 128})}),
       Alpha::kKey,
       {0xFFFF0000, 0x0000FF00, 0xFF0000FF}},
      {"palette_several_partial_entries_keep_their_values",
       MakePng(3, 1, 8, kPalette, {0, 0, 1, 2},
               {Plte({0xFF0000, 0x00FF00, 0x0000FF}), Chunk("tRNS", {128, 64})}),
       Alpha::kPalette,
       {0x80FF0000, 0x4000FF00, 0xFF0000FF}},
      {"palette_trns_all_opaque_is_opaque",
       MakePng(2, 1, 8, kPalette, {0, 0, 1},
               {Plte({0xFF0000, 0x00FF00}), Chunk("tRNS", {255, 255})}),
       Alpha::kNone,
       {0xFFFF0000, 0xFF00FF00}},
      {"palette_index_past_plte_is_black",
       MakePng(2, 1, 8, kPalette, {0, 0, 5}, {Plte({0xFF0000, 0x00FF00})}),
       Alpha::kNone,
       {0xFFFF0000, 0xFF000000}},
      // 0x12FF has the key's high byte but is not the key: the comparison is made on 16 bits.
      {"grey16_key_compared_at_sixteen_bits",
       MakePng(2, 1, 16, kGrey, {0, 0x12, 0x34, 0x12, 0xFF}, {Chunk("tRNS", {0x12, 0x34})}),
       Alpha::kKey,
       {0x00121212, 0xFF121212}},
      {"grey2_scaled_to_full_range",
       MakePng(4, 1, 2, kGrey, {0, 0b00011011}),
       Alpha::kNone,
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      // gAMA 1.0: 128 becomes round(255 * (128 / 255)^(1 / 2.2)) = 186; alpha is left alone.
      {"gamma_maps_colour_not_alpha",
       MakePng(1, 1, 8, kRgba, {0, 128, 0, 255, 128}, {Chunk("gAMA", Be32(100000))}),
       Alpha::kStraight,
       {0x80BA00FF}},
      {"gamma_near_one_over_2_2_is_identity",
       MakePng(1, 1, 8, kRgb, {0, 128, 1, 254}, {Chunk("gAMA", Be32(45455))}),
       Alpha::kNone,
       {0xFF8001FE}},
      // libpng would drop this value as out of range; the mapping still follows the stored value.
      {"gamma_below_libpng_range_still_maps",
       MakePng(2, 1, 8, kGrey, {0, 254, 255}, {Chunk("gAMA", Be32(10))}),
       Alpha::kNone,
       {0xFF000000, 0xFFFFFFFF}},
  };
}

TEST(PngRules, GeneratedFilesFollowTheTransparencyAndGammaRules) {
  for (const RuleCase& c : RuleCases()) {
    SCOPED_TRACE(c.name);
    RasterImage image;
    ASSERT_NO_THROW(image = DecodePng(c.png));
    EXPECT_EQ(image.alpha, c.alpha);
    for (std::size_t x = 0; x < c.argb.size(); ++x) {
      std::uint32_t got = image.pixels.Argb(static_cast<int>(x), 0);
      // With kNone the fourth byte carries no promise, so it is forced to opaque before the
      // comparison.
      if (c.alpha == Alpha::kNone) got |= 0xFF000000u;
      EXPECT_EQ(got, c.argb[x]) << "pixel " << x << std::hex << " got 0x" << got;
    }
  }
}

TEST(PngErrors, BadFilesGiveAReadableError) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < 64; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 64 * 3; ++x) rows.push_back(static_cast<std::uint8_t>(x * 7 + y * 13));
  }
  // This file must decode, so that the refusals below come from what was changed in each copy.
  const std::vector<std::uint8_t> good = MakePng(64, 64, 8, 2, rows);
  ASSERT_NO_THROW(DecodePng(good));

  std::vector<std::uint8_t> bad_text_crc =
      MakePng(64, 64, 8, 2, rows, {Chunk("tEXt", {'a', 0, 'b'})});
  // The offset adds the signature (8), the IHDR chunk (25) and the length and type of the tEXt
  // chunk (8), then goes to the third data byte. The stored CRC still belongs to the old data.
  bad_text_crc[8 + 25 + 8 + 2] ^= 1;  // the last byte of the tEXt chunk's data
  // A text chunk that says it holds 2 GiB, in a file that ends a few bytes into it.
  std::vector<std::uint8_t> huge_text(good.begin(), good.begin() + 8 + 25);
  huge_text.insert(huge_text.end(), {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'k', 0});

  // Each message is a fragment to be found in the error text. Cutting 12 bytes removes exactly the
  // empty IEND chunk. The 2 GiB case is 2^28 pixels of 8 bytes, with only 9 bytes of data behind
  // it. For the 16384 square, the 12352 bytes supplied do not fill even its first row of 65536.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"cut_inside_image_data",
       {good.begin(), good.begin() + good.size() / 2},
       "PNG data is truncated"},
      {"cut_before_iend", {good.begin(), good.end() - 12}, "PNG data is truncated"},
      {"header_claims_65535_square", MakePng(65535, 65535, 8, 2, rows), "larger than the limit"},
      {"jpeg_named_png",
       {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'},
       "Not a PNG file: starts with 0xff 0xd8"},
      {"empty", {}, "Not a PNG file"},
      {"bad_crc_in_ancillary_chunk", bad_text_crc, "CRC error"},
      {"text_chunk_runs_past_the_end", huge_text, "PNG data is truncated"},
      {"rows_of_2_gib", MakePng(1u << 28, 1, 16, 6, std::vector<std::uint8_t>(9)),
       "PNG image width 268435456 needs rows of 2147483648 bytes, more than the limit"},
      {"image_data_too_short_for_its_rows", MakePng(16384, 16384, 8, 6, rows),
       "PNG file is damaged: Not enough image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodePng(c.bytes);
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      // Searches for the fragment instead of comparing whole texts, so wording around it may
      // change. An exception of another type is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Pins both sides of the limit: 1048576 pixels of 8 bytes make exactly 8 MiB and pass, one pixel
// more makes 8388616 bytes and is refused. The filter byte does not count towards the limit, as
// the accepted row has it on top of its 8 MiB.
TEST(PngErrors, RowsOfUpTo8MiBAreTaken) {
  const std::uint32_t widest = (1u << 23) / 8;  // 16-bit RGBA
  const RasterImage image =
      DecodePng(MakePng(widest, 1, 16, 6, std::vector<std::uint8_t>(1 + std::size_t{widest} * 8)));
  EXPECT_EQ(image.pixels.Width(), static_cast<int>(widest));
  EXPECT_THROW(DecodePng(MakePng(widest + 1, 1, 16, 6,
                                 std::vector<std::uint8_t>(1 + std::size_t{widest + 1} * 8))),
               ImageError);
}

// Tries every prefix from no bytes to all but the last, so even a file lacking only its final byte
// must be refused. The whole file is decoded first to show that the cut is what makes it fail.
TEST(PngErrors, EveryCutOfAnInterlacedFileFailsCleanly) {
  PIXTREL_REQUIRE_CORPORA("pngsuite");
  const std::vector<std::uint8_t> whole = ReadBytes(corpora_dir / "basi6a16.png");
  ASSERT_NO_THROW(DecodePng(whole));
  for (std::size_t n = 0; n < whole.size(); ++n) {
    EXPECT_THROW(DecodePng(Bytes(whole.data(), n)), ImageError) << n;
  }
}

}  // namespace
}  // namespace pixtrel::imaging
