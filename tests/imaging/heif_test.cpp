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
  out.reserve(8 + payload.size());
  Put(out, 8 + payload.size(), 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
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

Buffer HvcC(const Buffer& nal = {}) {
  Buffer hvcc(23);  // version 1, 4-byte NAL lengths, then one array holding `nal` if given
  hvcc[0] = 1;
  hvcc[21] = 3;
  if (!nal.empty()) {
    hvcc[22] = 1;
    hvcc.push_back(33);
    Put(hvcc, 1, 2), Put(hvcc, nal.size(), 2);
    hvcc.insert(hvcc.end(), nal.begin(), nal.end());
  }
  return Box("hvcC", hvcc);
}

// Bits written most significant first, as parameter sets hold them.
struct BitWriter {
  Buffer bytes;
  int used = 8;
  void Bits(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) bytes.push_back(0), used = 0;
      bytes.back() |= static_cast<std::uint8_t>((value >> i & 1) << (7 - used++));
    }
  }
  void Golomb(std::uint64_t value) {
    int length = 0;
    while ((value + 1) >> (length + 1) != 0) ++length;
    Bits(0, length);
    Bits(value + 1, length + 1);
  }
};

// An HEVC sequence parameter set NAL unit for a width x height picture, 4:2:0.
Buffer HevcSps(std::uint32_t width, std::uint32_t height) {
  BitWriter w;
  w.Bits(0x4201, 16);  // NAL unit type 33
  w.Bits(1, 8);        // parameter set 0, one sub-layer, nested
  w.Bits(0x01600000, 32), w.Bits(0, 32), w.Bits(0x5D, 32);  // Main profile, level 3.1
  w.Golomb(0), w.Golomb(1), w.Golomb(width), w.Golomb(height);
  w.Bits(1, 1);  // what follows is not read before the size
  return w.bytes;
}

// An AV1 sequence header OBU with the reduced header of a still picture at most width x height.
Buffer Av1SequenceHeader(std::uint32_t width, std::uint32_t height) {
  BitWriter w;
  w.Bits(0, 3), w.Bits(1, 1), w.Bits(1, 1), w.Bits(0, 5);  // profile 0, still, reduced, level 0
  w.Bits(15, 4), w.Bits(15, 4), w.Bits(width - 1, 16), w.Bits(height - 1, 16);
  w.Bits(0, 3);
  return Cat({Buffer{0x0A, static_cast<std::uint8_t>(w.bytes.size())}, w.bytes});
}

Buffer Av1C(const Buffer& config_obus = {}) {
  return Box("av1C", Cat({Buffer{0x81, 0x00, 0x0C, 0x00}, config_obus}));
}

struct Grid {
  std::uint32_t width = 64, height = 64;  // the canvas its descriptor states (32-bit if needed)
  std::uint32_t stated = 64;              // ispe of the grid and its tile, width and height
  const char* tile_type = "hvc1";
  std::uint32_t tile_id = 2;  // 2 is the tile; any other id is missing or the grid
  Buffer tile_config = HvcC();
  Buffer tile_data = {1, 2, 3, 4};
  int tile_pieces = 1;  // iloc lists the tile's data this many times over
};

// A grid image made of one tile, both stored in idat.
Buffer GridFile(const Grid& g) {
  const bool wide = g.width > 0xFFFF || g.height > 0xFFFF;
  Buffer grid;  // version 0, one row and one column
  Put(grid, wide ? 0x00010000 : 0, 4);
  Put(grid, g.width, wide ? 4 : 2);
  Put(grid, g.height, wide ? 4 : 2);
  Buffer infe1, infe2, ref, iloc, ispe, ipma;
  Put(infe1, 1, 2), Put(infe1, 0, 2), infe1 = Cat({infe1, Text("grid"), Buffer{0}});
  Put(infe2, 2, 2), Put(infe2, 0, 2), infe2 = Cat({infe2, Text(g.tile_type), Buffer{0}});
  Put(ref, 1, 2), Put(ref, 1, 2), Put(ref, g.tile_id, 2);
  Put(iloc, 0x44, 1), Put(iloc, 0, 1), Put(iloc, 2, 2);  // 4-byte offsets and lengths, 2 items
  for (const auto& [id, offset, length, pieces] :
       {std::tuple{1, std::size_t{0}, grid.size(), 1},
        std::tuple{2, grid.size(), g.tile_data.size(), g.tile_pieces}}) {
    Put(iloc, id, 2), Put(iloc, 1, 2), Put(iloc, 0, 2), Put(iloc, pieces, 2);  // from idat
    for (int i = 0; i < pieces; ++i) Put(iloc, offset, 4), Put(iloc, length, 4);
  }
  Put(ispe, g.stated, 4), Put(ispe, g.stated, 4);
  Put(ipma, 2, 4);
  Put(ipma, 1, 2), Put(ipma, 1, 1), Put(ipma, 1, 1);                   // grid: ispe
  Put(ipma, 2, 2), Put(ipma, 2, 1), Put(ipma, 1, 1), Put(ipma, 2, 1);  // tile: ispe, its config
  Buffer count2;
  Put(count2, 2, 2);
  Buffer pitm;
  Put(pitm, 1, 2);
  const Buffer meta = FullBox(
      "meta", 0,
      Cat({FullBox("hdlr", 0, Cat({Buffer(4), Text("pict"), Buffer(13)})), FullBox("pitm", 0, pitm),
           FullBox("iinf", 0, Cat({count2, FullBox("infe", 2, infe1), FullBox("infe", 2, infe2)})),
           FullBox("iref", 0, Box("dimg", ref)), FullBox("iloc", 1, iloc),
           Box("idat", Cat({grid, g.tile_data})),
           Box("iprp", Cat({Box("ipco", Cat({FullBox("ispe", 0, ispe), g.tile_config})),
                            FullBox("ipma", 0, ipma)}))}));
  return Cat({Box("ftyp", Cat({Text("heic"), Buffer(4), Text("mif1heic")})), meta});
}

Buffer WithLength(const Buffer& nal) {
  Buffer out;
  Put(out, nal.size(), 4);
  return Cat({out, nal});
}

// A grid declaring 65535 x 65535 pixels is refused by its size, before any tile is decoded; the
// same file at a sane size gets as far as its (missing) tile data.
TEST(DecodeHeif, HostileGridSizeIsRefusedBeforeDecoding) {
  try {
    DecodeHeif(GridFile({.width = 65535, .height = 65535, .stated = 65535}));
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than the limit"), std::string::npos) << e.what();
  }
  try {
    DecodeHeif(GridFile({}));
    FAIL() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_EQ(std::string(e.what()).find("larger than the limit"), std::string::npos) << e.what();
  }
}

// The canvas of a grid and the picture of a tile's parameter sets are what libheif and the
// decoders allocate by; each is checked against the pixel limit and against the stated size.
TEST(DecodeHeif, CodedSizeBeyondStatedSizeIsRefusedBeforeDecoding) {
  const struct {
    const char* name;
    Grid grid;
    const char* message_part;  // nullptr: the size passes and the empty tile fails to decode
  } cases[] = {
      {"grid canvas over the limit",
       {.width = 32855, .height = 28004},
       "item 1 codes a 32855 x 28004 picture, larger than the limit"},
      {"grid canvas of 32-bit sides",
       {.width = 70000, .height = 70000, .stated = 70000},
       "larger than the limit"},
      {"grid canvas far beyond its ispe",
       {.width = 4096, .height = 64},
       "item 1 codes a 4096 x 64 picture but states 64 x 64"},
      {"HEVC parameter set in hvcC",
       {.tile_config = HvcC(HevcSps(8192, 8192))},
       "item 2 codes a 8192 x 8192 picture but states 64 x 64"},
      {"HEVC parameter set in the tile's data",
       {.tile_data = WithLength(HevcSps(64, 20000))},
       "item 2 codes a 64 x 20000 picture but states 64 x 64"},
      {"HEVC parameter set over the limit",
       {.tile_config = HvcC(HevcSps(1 << 20, 1 << 20))},
       "item 2 codes a 1048576 x 1048576 picture, larger than the limit"},
      {"AV1 sequence header in av1C",
       {.tile_type = "av01", .tile_config = Av1C(Av1SequenceHeader(65535, 65535))},
       "item 2 codes a 65535 x 65535 picture, larger than the limit"},
      {"AV1 sequence header in the tile's data",
       {.tile_type = "av01", .tile_config = Av1C(), .tile_data = Av1SequenceHeader(64, 1000)},
       "item 2 codes a 64 x 1000 picture but states 64 x 64"},
      {"tile data listed past its box", {.tile_pieces = 4}, "item 2 is made of more bytes"},
      {"HEVC parameter set of the stated size", {.tile_config = HvcC(HevcSps(64, 64))}, nullptr},
      {"HEVC rounded up to its blocks", {.tile_config = HvcC(HevcSps(128, 128))}, nullptr},
      {"AV1 sequence header past the stated size by less than a block",
       {.tile_type = "av01", .tile_config = Av1C(Av1SequenceHeader(80, 64))},
       "item 2 codes a 80 x 64 picture but states 64 x 64"},
      {"AV1 sequence header of the stated size",
       {.tile_type = "av01", .tile_config = Av1C(Av1SequenceHeader(64, 64))},
       nullptr},
  };
  for (const auto& c : cases) {
    try {
      DecodeHeif(GridFile(c.grid));
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const ImageError& e) {
      const std::string message = e.what();
      if (c.message_part != nullptr) {
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
      } else {
        EXPECT_EQ(message.find(" codes a "), std::string::npos) << c.name << ": " << message;
      }
    }
  }
}

// libheif 1.15 aborts the process on a derived image whose source is not an image item; such
// files are refused before libheif decodes.
TEST(DecodeHeif, DerivedImageWithoutImageSourceIsRefused) {
  const struct {
    Buffer file;
    const char* message_part;
  } cases[] = {
      {GridFile({.tile_type = "at01"}), "refers to item 2, which is not an image"},
      {GridFile({.tile_id = 7}), "refers to item 7, which is not an image"},
      {GridFile({.tile_id = 1}), "refer to each other"},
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
       {Buffer{}, Text("RIFF\0\0\0\0WEBPVP8 "), Truncated(GridFile({}), 40)}) {
    EXPECT_THROW(DecodeHeif(bytes), ImageError);
  }
}

INSTANTIATE_TEST_SUITE_P(Modern, HeifCorpus,
                         ::testing::ValuesIn(testing::ModernRows({"heif", "avif"})),
                         testing::ModernRowName);

}  // namespace
}  // namespace pixtrel::imaging
