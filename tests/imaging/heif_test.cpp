#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/codecs/codecs.h"
#include "tests/imaging/modern_corpus.h"

namespace pixtrel::imaging {
namespace {

using testing::ModernRow;
using testing::Truncated;

// Rows whose reference does not show what we decode, and why; they must still decode.
const std::map<std::string, std::string>& DecodeOnly() {
  static const std::map<std::string, std::string> rows = {
      // pitm names a 128 x 72 thumbnail item. We show the primary item as the file names it;
      // heif-convert skips thumbnails and its reference is the 1280 x 720 image.
      {"heif-nokia-conformance/C005.heic", "primary item is a thumbnail"},
      // ICC profile and no nclx box: libavif (the reference) and libheif take a different default
      // colour matrix for the YUV samples, and no libheif reference exists for it.
      {"link-u-avif-samples/red-at-12-oclock-with-color-profile-lossy.avif", "default matrix"},
  };
  return rows;
}

// heif-convert is libheif as we use it: its references must match exactly. It writes premultiplied
// alpha as stored, so those references are composited as premultiplied. avifdec (libavif) turns
// YUV into RGB with its own rounding: one level either way. Image sequences without an image item
// are beyond libheif 1.15; refusing them cleanly is all we can do.
class HeifCorpus : public ::testing::TestWithParam<ModernRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HeifCorpus);

TEST_P(HeifCorpus, MatchesReference) {
  ModernRow row = GetParam();
  const bool from_libavif = row.ref_decoder.rfind("avifdec", 0) == 0;
  if (row.features.find("tracks=pict") != std::string::npos && from_libavif) {
    row.expected = "optional";
  }
  if (DecodeOnly().count(row.suite + "/" + row.file) != 0) row.reference.clear();
  testing::Comparison how;
  how.tolerance = from_libavif ? 1 : 0;
  how.premultiplied_reference = !from_libavif;
  testing::CheckModernRow(row, DecodeHeif, how);
}

// ---------------------------------------------------------------------------------------------
// Hostile files, built box by box.

using Buffer = std::vector<std::uint8_t>;

void Put(Buffer& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
Buffer Box(const char* type, const Buffer& payload) {
  Buffer out;
  Put(out, 8 + payload.size(), 4);
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
Buffer FullBox(const char* type, int version, const Buffer& payload) {
  Buffer body;
  Put(body, static_cast<std::uint32_t>(version) << 24, 4);
  body.insert(body.end(), payload.begin(), payload.end());
  return Box(type, body);
}
Buffer Cat(std::initializer_list<Buffer> parts) {
  Buffer out;
  for (const Buffer& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Buffer Text(const char* text) { return Buffer(text, text + std::strlen(text)); }

// A grid image of width x height made of one tile, item `tile_id` (2 is an item of `tile_type`,
// with four bytes of nothing).
Buffer GridFile(std::uint32_t width, std::uint32_t height, const char* tile_type = "hvc1",
                std::uint32_t tile_id = 2) {
  Buffer grid;  // version 0, 16-bit sizes, one row and one column
  Put(grid, 0, 4);
  Put(grid, width, 2);
  Put(grid, height, 2);
  Buffer infe1, infe2, ref, iloc, ispe, ipma;
  Put(infe1, 1, 2), Put(infe1, 0, 2), infe1 = Cat({infe1, Text("grid"), Buffer{0}});
  Put(infe2, 2, 2), Put(infe2, 0, 2), infe2 = Cat({infe2, Text(tile_type), Buffer{0}});
  Put(ref, 1, 2), Put(ref, 1, 2), Put(ref, tile_id, 2);
  Put(iloc, 0x44, 1), Put(iloc, 0, 1), Put(iloc, 2, 2);  // 4-byte offsets and lengths, 2 items
  for (const auto& [id, offset, length] : {std::tuple{1, 0, 8}, std::tuple{2, 8, 4}}) {
    Put(iloc, id, 2), Put(iloc, 1, 2), Put(iloc, 0, 2), Put(iloc, 1, 2);  // from idat
    Put(iloc, offset, 4), Put(iloc, length, 4);
  }
  Put(ispe, width, 4), Put(ispe, height, 4);
  Put(ipma, 2, 4);
  Put(ipma, 1, 2), Put(ipma, 1, 1), Put(ipma, 1, 1);                   // grid: ispe
  Put(ipma, 2, 2), Put(ipma, 2, 1), Put(ipma, 1, 1), Put(ipma, 2, 1);  // tile: ispe, hvcC
  Buffer hvcc(23);  // version 1, no parameter sets
  hvcc[0] = 1;
  Buffer count2;
  Put(count2, 2, 2);
  Buffer pitm;
  Put(pitm, 1, 2);
  const Buffer meta = FullBox(
      "meta", 0,
      Cat({FullBox("hdlr", 0, Cat({Buffer(4), Text("pict"), Buffer(13)})), FullBox("pitm", 0, pitm),
           FullBox("iinf", 0, Cat({count2, FullBox("infe", 2, infe1), FullBox("infe", 2, infe2)})),
           FullBox("iref", 0, Box("dimg", ref)), FullBox("iloc", 1, iloc),
           Box("idat", Cat({grid, Buffer{1, 2, 3, 4}})),
           Box("iprp", Cat({Box("ipco", Cat({FullBox("ispe", 0, ispe), Box("hvcC", hvcc)})),
                            FullBox("ipma", 0, ipma)}))}));
  return Cat({Box("ftyp", Cat({Text("heic"), Buffer(4), Text("mif1heic")})), meta});
}

// A grid declaring 65535 x 65535 pixels is refused by its size, before any tile is decoded; the
// same file at a sane size gets as far as its (missing) tile data.
TEST(DecodeHeif, HostileGridSizeIsRefusedBeforeDecoding) {
  try {
    DecodeHeif(GridFile(65535, 65535));
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than the limit"), std::string::npos) << e.what();
  }
  try {
    DecodeHeif(GridFile(64, 64));
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_EQ(std::string(e.what()).find("larger than the limit"), std::string::npos) << e.what();
  }
}

// libheif 1.15 aborts the process on a derived image whose source is not an image item; such
// files are refused before libheif decodes.
TEST(DecodeHeif, DerivedImageWithoutImageSourceIsRefused) {
  const struct {
    Buffer file;
    const char* message_part;
  } cases[] = {
      {GridFile(64, 64, "at01"), "refers to item 2, which is not an image"},
      {GridFile(64, 64, "hvc1", 7), "refers to item 7, which is not an image"},
      {GridFile(64, 64, "hvc1", 1), "refer to each other"},
  };
  for (const auto& c : cases) {
    try {
      DecodeHeif(c.file);
      ADD_FAILURE() << c.message_part << ": decoded";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

TEST(DecodeHeif, RefusesWhatIsNotHeif) {
  for (const Buffer& bytes :
       {Buffer{}, Text("RIFF\0\0\0\0WEBPVP8 "), Truncated(GridFile(64, 64), 40)}) {
    EXPECT_THROW(DecodeHeif(bytes), ImageError);
  }
}

INSTANTIATE_TEST_SUITE_P(Modern, HeifCorpus,
                         ::testing::ValuesIn(testing::ModernRows({"heif", "avif"})),
                         testing::ModernRowName);

}  // namespace
}  // namespace pixtrel::imaging
