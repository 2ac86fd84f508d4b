#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/codecs/heif.h"
#include "imaging/metadata.h"
#include "tests/imaging/heif_files.h"
#include "tests/imaging/modern_corpus.h"

// x265, which codes the deep pictures of these tests, keeps blocks of its own to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace pixtrel::imaging {
namespace {

namespace heif = testing::heif;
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
      // The overlay's fill is transparent black; libheif (the reference) drops its alpha and
      // shows it black, we show what the picture is drawn on.
      {"crabbyavif-tests/overlay_with_border.avif", "transparent overlay fill"},
  };
  return rows;
}

// Rows whose reference another decoder made from a frame libheif decodes differently, and how far
// apart the two may be. Image sequences are decoded from their first frame through libheif;
// avifdec converts their limited-range YUV samples with other coefficients and rounding (most
// pixels within 4 levels, the rest within 10, a few sharp edges further).
const std::map<std::string, int>& CrossDecoderTolerance() {
  static const std::map<std::string, int> rows = {
      {"av1-avif-testfiles/Netflix/avis/Chimera-AV1-10bit-480x270.avif", 24},
      {"link-u-avif-samples/star-8bpc-with-alpha.avifs", 24},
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
  if (DecodeOnly().count(row.suite + "/" + row.file) != 0) row.reference.clear();
  testing::Comparison how;
  how.tolerance = from_libavif ? 1 : 0;
  if (const auto loose = CrossDecoderTolerance().find(row.suite + "/" + row.file);
      loose != CrossDecoderTolerance().end()) {
    how.tolerance = loose->second;
  }
  how.premultiplied_reference = !from_libavif;
  testing::CheckModernRow(row, DecodeHeif, how);
}

// ---------------------------------------------------------------------------------------------
// Hostile files, built box by box.

using heif::Box;
using heif::Buffer;
using heif::Cat;
using heif::FullBox;
using heif::Put;
using heif::Text;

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

// ---------------------------------------------------------------------------------------------
// Files laid out item by item around pictures libheif codes losslessly.

using heif::Add;
using heif::Encoded;
using heif::File;
using heif::Solid;

// What `bytes` decodes to, over white, against `want`, each channel within `tolerance`.
void ExpectPicture(const Buffer& bytes, const testing::Flat& want, int tolerance,
                   const std::string& name) {
  RasterImage image;
  try {
    image = DecodeHeif(bytes);
  } catch (const ImageError& e) {
    ADD_FAILURE() << name << ": " << e.what();
    return;
  }
  const testing::Flat got = testing::FlattenDecoded(image);
  ASSERT_EQ(got.width, want.width) << name;
  ASSERT_EQ(got.height, want.height) << name;
  const testing::FlatDiff diff = testing::CompareFlat(got, want);
  EXPECT_LE(diff.max, tolerance) << name << ": " << testing::Describe(diff);
}

testing::Flat Filled(int width, int height, std::uint32_t rgb) {
  return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb)};
}

// Paints a width x height block of `argb` (straight alpha) over `flat` at x, y, clipped to it.
void PaintOver(testing::Flat& flat, int x, int y, int width, int height, std::uint32_t argb) {
  const unsigned a = argb >> 24;
  for (int py = std::max(y, 0); py < std::min(y + height, flat.height); ++py) {
    for (int px = std::max(x, 0); px < std::min(x + width, flat.width); ++px) {
      std::uint32_t& d = flat.rgb[static_cast<std::size_t>(py) * flat.width + px];
      std::uint32_t v = 0;
      for (int shift = 16; shift >= 0; shift -= 8) {
        const unsigned s = argb >> shift & 255, below = d >> shift & 255;
        v |= ((s * a + below * (255 - a) + 127) / 255) << shift;
      }
      d = v;
    }
  }
}

// An overlay of a 320 x 240 canvas filled with a 16-bit colour, and its layers in order: inside,
// past the left and bottom edges, past the top and right edges, wholly outside to the right and to
// the top left, and one translucent layer over another. libheif 1.15 draws the second as a band
// across the whole canvas, fills the column under the third with whatever follows its rows, copies
// layers deeper than 8 bits byte by byte and ignores a layer's alpha.
TEST(DecodeHeif, OverlayPlacesItsLayersOnTheFilledCanvas) {
  const struct {
    const char* name;
    int bits;
  } cases[] = {{"8-bit AV1 layers", 8}, {"10-bit HEVC layers", 10}};
  for (const auto& c : cases) {
    File file;
    file.brand = c.bits > 8 ? "heic" : "avif";
    struct Layer {
      int width, height;
      std::uint32_t argb;
      int x, y;
    };
    const Layer layers[] = {{128, 64, 0xFFE00010, 32, 32},    {64, 96, 0xFF00C040, -32, 160},
                            {80, 80, 0xFF2020F0, 272, -24},   {128, 64, 0xFFE00010, 400, 40},
                            {64, 96, 0xFF00C040, -160, -160}, {80, 80, 0x80FFFF00, 100, 60}};
    Buffer iovl = {0, 0};
    for (const int v : {0x1234, 0x80FF, 0xFFFF, 0xFFFF}) Put(iovl, v, 2);
    Put(iovl, 320, 2), Put(iovl, 240, 2);
    heif::Reference inputs{"dimg", 0, {}};
    testing::Flat want = Filled(320, 240, 0x1280FF);
    for (const Layer& l : layers) {
      const bool alpha = l.argb >> 24 != 0xFF;
      inputs.to.push_back(
          Add(file, Encoded(l.width, l.height, Solid(l.argb), c.bits, alpha), true));
      Put(iovl, static_cast<std::uint16_t>(l.x), 2), Put(iovl, static_cast<std::uint16_t>(l.y), 2);
      PaintOver(want, l.x, l.y, l.width, l.height, l.argb);
    }
    file.items.push_back({100, "iovl", iovl, {heif::Ispe(320, 240)}});
    inputs.from = 100;
    file.references.push_back(inputs);
    file.primary = 100;
    ExpectPicture(heif::Write(file), want, 1, c.name);
  }
}

// A transparent fill shows what the picture is drawn on; layers keep their own colours.
TEST(DecodeHeif, OverlayFillKeepsItsAlpha) {
  File file;
  Buffer iovl = {0, 0};
  for (const int v : {0, 0, 0, 0}) Put(iovl, v, 2);
  Put(iovl, 96, 2), Put(iovl, 80, 2), Put(iovl, 16, 2), Put(iovl, 8, 2);
  const std::uint32_t layer = Add(file, Encoded(64, 64, Solid(0xFF3060A0)), true);
  file.items.push_back({9, "iovl", iovl, {heif::Ispe(96, 80)}});
  file.references.push_back({"dimg", 9, {layer}});
  file.primary = 9;
  testing::Flat want = Filled(96, 80, 0xFFFFFF);
  PaintOver(want, 16, 8, 64, 64, 0xFF3060A0);
  ExpectPicture(heif::Write(file), want, 0, "transparent fill");
}

// A primary-item pointer naming no item: the top-level image is shown, never a thumbnail, an
// auxiliary image or a hidden one; of several, the first in item order. libheif reads no such file.
TEST(DecodeHeif, DanglingPrimaryPointerShowsTheTopLevelImage) {
  enum Kind { kImage, kThumbnail, kHidden, kWithAlpha };
  const struct {
    const char* name;
    std::vector<Kind> items;  // in item order; each a picture of its own colour
    std::size_t shown;        // index into `items`
  } cases[] = {
      {"thumbnail first", {kThumbnail, kImage}, 1},
      {"two images", {kImage, kImage}, 0},
      {"hidden first", {kHidden, kImage}, 1},
      {"image with alpha", {kHidden, kThumbnail, kWithAlpha}, 2},
  };
  const std::uint32_t colours[] = {0xFFC02020, 0xFF20C020, 0xFF2020C0};
  for (const auto& c : cases) {
    File file;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const Kind kind = c.items[i];
      const int w = kind == kThumbnail ? 16 : 48, h = kind == kThumbnail ? 12 : 40;
      ids.push_back(
          Add(file, Encoded(w, h, Solid(colours[i]), 8, kind == kWithAlpha), kind == kHidden));
    }
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (c.items[i] == kThumbnail) file.references.push_back({"thmb", ids[i], {ids.back()}});
    }
    if (c.items.back() == kWithAlpha) {
      // The alpha item first in item order, so that order alone would pick it.
      std::rotate(file.items.begin(), file.items.end() - 1, file.items.end());
    }
    file.primary = 77;
    const bool small = c.items[c.shown] == kThumbnail;
    ExpectPicture(heif::Write(file),
                  Filled(small ? 16 : 48, small ? 12 : 40, colours[c.shown] & 0xFFFFFF), 0, c.name);
  }
}

// An item nothing decodes (here a thumbnail coded at four times the size it states) does not make
// the file refused; shown, it is.
TEST(DecodeHeif, CodedSizeIsCheckedOnTheItemsTheDecodeUses) {
  File file;
  const std::uint32_t image = Add(file, Encoded(48, 40, Solid(0xFF208040)));
  File thumbnail = Encoded(64, 48, Solid(0xFF802040));
  for (Buffer& property : thumbnail.items.front().properties) {
    if (std::string(property.begin() + 4, property.begin() + 8) == "ispe") {
      property = heif::Ispe(16, 12);
    }
  }
  const std::uint32_t thumb = Add(file, thumbnail);
  file.references.push_back({"thmb", thumb, {image}});
  file.primary = image;
  ExpectPicture(heif::Write(file), Filled(48, 40, 0x208040), 0, "thumbnail not shown");
  file.primary = thumb;
  try {
    DecodeHeif(heif::Write(file));
    ADD_FAILURE() << "thumbnail shown: decoded";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("codes a 64 x 48 picture but states 16 x 12"),
              std::string::npos)
        << e.what();
  }
}

// libheif 1.15 mirrors no picture deeper than 8 bits: the decoder turns those itself. The same
// picture at 10 or 12 bits, turned by the same properties, must come out as libheif turns it at 8.
TEST(DecodeHeif, DeepPicturesAreTurnedAsEightBitOnes) {
  const heif::Paint pattern = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 3) << 16 |
           static_cast<std::uint32_t>(y * 4) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
  };
  const struct {
    const char* name;
    std::vector<Buffer> properties;
  } cases[] = {
      {"mirror, axis 0", {heif::Imir(0)}},
      {"mirror, axis 1", {heif::Imir(1)}},
      {"quarter turn", {heif::Irot(1)}},
      {"half turn", {heif::Irot(2)}},
      {"three quarters and a mirror", {heif::Irot(3), heif::Imir(1)}},
      {"odd crop, turn, mirror",
       {heif::Clap({41, 1, 33, 1, 7, 2, -5, 2}), heif::Irot(1), heif::Imir(0)}},
      {"crop by halves", {heif::Clap({101, 2, 57, 2, -3, 1, 1, 3}), heif::Imir(1)}},
  };
  const File eight = Encoded(72, 64, pattern, 8);
  for (const int bits : {10, 12}) {
    const File deep = Encoded(72, 64, pattern, bits);
    for (const auto& c : cases) {
      File a = eight, b = deep;
      for (File* f : {&a, &b}) {
        heif::Item* item = f->Find(*f->primary);
        item->properties.insert(item->properties.end(), c.properties.begin(), c.properties.end());
      }
      const testing::Flat want = testing::FlattenDecoded(DecodeHeif(heif::Write(a)));
      ExpectPicture(heif::Write(b), want, 0, std::string(c.name) + " at " + std::to_string(bits));
    }
  }
}

// Clean apertures a writer never makes: a zero denominator, fractions whose terms overflow 64 bits
// when multiplied out, an aperture outside the picture. Refused, never divided by zero.
TEST(DecodeHeif, HostileCropIsRefused) {
  const struct {
    const char* name;
    Buffer clap;
    int bits;
    const char* message_part;
  } cases[] = {
      {"zero denominator", heif::Clap({40, 1, 30, 0, 0, 1, 0, 1}), 8, "cannot be decoded"},
      {"zero denominator, 10 bits", heif::Clap({40, 1, 30, 1, 0, 0, 0, 1}), 10,
       "cannot be decoded"},
      {"huge terms", heif::Clap({-1, -1, -1, -3, 0x7FFFFFFF, -1, -0x7FFFFFFF, -2}), 10,
       "cannot be decoded"},
      {"outside the picture", heif::Clap({8, 1, 8, 1, 4000, 1, 0, 1}), 10, "leaves no pixel"},
  };
  for (const auto& c : cases) {
    File file = Encoded(72, 64, Solid(0xFF406080), c.bits);
    file.Find(*file.primary)->properties.push_back(c.clap);
    try {
      DecodeHeif(heif::Write(file));
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

// What libheif 1.15 cannot decode is said to be unsupported, not damaged.
TEST(DecodeHeif, ImagesLibheifCannotDecodeAreNotSupported) {
  for (const char* type : {"unci", "jpeg", "avc1"}) {
    File file;
    file.items.push_back({1, type, Buffer(16), {heif::Ispe(4, 4)}});
    file.primary = 1;
    try {
      DecodeHeif(heif::Write(file));
      ADD_FAILURE() << type << ": decoded";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find("not supported: its image is an item of type '" +
                                           std::string(type) + "'"),
                std::string::npos)
          << e.what();
    }
  }
}

// An image sequence shows its first frame, with the first frame of its alpha track; a still
// image beside the frames is shown instead. libheif 1.15 reads no tracks.
TEST(DecodeHeif, ImageSequenceShowsItsFirstFrame) {
  const std::vector<File> frames = {Encoded(64, 48, Solid(0xFFD02030)),
                                    Encoded(64, 48, Solid(0xFF3020D0))};
  const std::vector<File> clear_frames = {Encoded(64, 48, Solid(0x80D02030), 8, true),
                                          Encoded(64, 48, Solid(0xFF3020D0), 8, true)};
  testing::Flat clear = Filled(64, 48, 0xFFFFFF);
  PaintOver(clear, 0, 0, 64, 48, 0x80D02030);
  ExpectPicture(heif::SequenceFile(frames, 64, 48), Filled(64, 48, 0xD02030), 0, "frames");
  ExpectPicture(heif::SequenceFile(clear_frames, 64, 48), clear, 1, "frames with alpha");

  File still = Encoded(32, 24, Solid(0xFF20A040));
  const std::size_t boxes_at = heif::Write(still).size() - 8 - still.items.front().data.size();
  still.more_boxes = heif::Sequence(frames, boxes_at, 64, 48);
  ExpectPicture(heif::Write(still), Filled(32, 24, 0x20A040), 0, "still beside the frames");
}

// The sequence's colours are what its sample entry states, as a still image's are.
TEST(ReadHeifMetadata, ImageSequenceStatesItsColours) {
  File frame = Encoded(64, 48, Solid(0xFFD02030));
  Buffer p3;  // nclx: Display P3 primaries, sRGB curve, identity matrix, full range
  for (const int v : {12, 13, 0}) Put(p3, v, 2);
  p3.push_back(0x80);
  for (Buffer& property : frame.items.front().properties) {
    if (std::string(property.begin() + 4, property.begin() + 8) == "colr") {
      property = Box("colr", Cat({Text("nclx"), p3}));
    }
  }
  EXPECT_FALSE(ReadHeifMetadata(heif::SequenceFile({frame}, 64, 48)).icc.empty());
}

INSTANTIATE_TEST_SUITE_P(Modern, HeifCorpus,
                         ::testing::ValuesIn(testing::ModernRows({"heif", "avif"})),
                         testing::ModernRowName);

// ---------------------------------------------------------------------------------------------
// The encoders.

// HEIC is HEVC in a file of its own brand, and the quality sets how much is kept.
TEST(EncodeHeic, WritesHevcAtTheQualityAsked) {
  const Bitmap canvas = testing::PatternBitmap(48, 32);
  const ByteBuffer fine = EncodeHeic(canvas, 95);
  const ByteBuffer rough = EncodeHeic(canvas, 30);
  EXPECT_EQ(std::string(fine.begin() + 4, fine.begin() + 12), "ftypheic");
  EXPECT_LT(rough.size(), fine.size() / 2);
  const RasterImage image = DecodeHeif(fine);
  EXPECT_EQ(image.pixels.Width(), 48);
  EXPECT_EQ(image.pixels.Height(), 32);
}

// libheif's readers open no image with a side above 32768 pixels, so neither writer makes one:
// the reason instead of a file nobody opens.
TEST(EncodeHeif, SidesLibheifWouldNotReadAreRefused) {
  const Bitmap wide = testing::SolidBitmap(kMaxHeifSide + 1, 1, 0xFF808080);
  const Bitmap tall = testing::SolidBitmap(1, kMaxHeifSide + 1, 0xFF808080);
  for (const Bitmap* canvas : {&wide, &tall}) {
    for (const auto encode : {EncodeHeic, EncodeAvif}) {
      try {
        encode(*canvas, 90, nullptr);
        ADD_FAILURE() << canvas->Width() << " x " << canvas->Height() << " written";
      } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("above 32768 pixels a side"), std::string::npos)
            << e.what();
      }
    }
  }
  EXPECT_THROW(EncodeHeic(Bitmap()), ImageError);
}

}  // namespace
}  // namespace pixtrel::imaging
