#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codecs/gif.h"
#include "imaging/palette.h"
#include "tests/imaging/flatten.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using testing::CompareFlat;
using testing::Describe;
using testing::Flat;
using testing::FlattenDecoded;
using testing::FlattenRgba;

// ---------------------------------------------------------------------------------------------
// A small GIF writer for fixtures. The LZW stream sends a clear code before the table would grow,
// so every code has the minimum width: valid GIF that any decoder reads, easy to get right here.

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlace = false;
  std::vector<std::uint32_t> local_table;  // 0xRRGGBB; empty: use the global table
  int transparent = -1;                    // graphic control extension when >= 0
  std::vector<std::uint8_t> indices;       // in data order (already interlaced if `interlace`)
  std::optional<std::size_t> cut_after;    // stop the file after this many bytes of LZW data
};

class BitWriter {
 public:
  void Put(unsigned code, int width) {
    acc_ |= code << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  std::vector<std::uint8_t> Finish() {
    if (bits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(acc_));
    return bytes_;
  }

 private:
  unsigned acc_ = 0;
  int bits_ = 0;
  std::vector<std::uint8_t> bytes_;
};

void PutTable(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& table) {
  for (std::uint32_t c : table) {
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c));
  }
}

// Table size field for a table of 2^(n+1) entries; tables are padded with black to that size.
int TableBits(std::size_t entries) {
  int n = 0;
  while ((std::size_t{2} << n) < entries) ++n;
  return n;
}

std::vector<std::uint32_t> Padded(std::vector<std::uint32_t> table) {
  table.resize(std::size_t{2} << TableBits(table.size()), 0);
  return table;
}

void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::vector<std::uint8_t> MakeGif(int screen_w, int screen_h, std::vector<std::uint32_t> global,
                                  const GifFrame& f) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, screen_w);
  Put16(out, screen_h);
  if (!global.empty()) global = Padded(global);
  out.push_back(global.empty() ? 0x00 : static_cast<std::uint8_t>(0x80 | TableBits(global.size())));
  out.push_back(0);  // background
  out.push_back(0);  // aspect
  PutTable(out, global);
  if (f.transparent >= 0) {
    out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, static_cast<std::uint8_t>(f.transparent), 0});
  }
  out.push_back(0x2C);
  Put16(out, f.left);
  Put16(out, f.top);
  Put16(out, f.width);
  Put16(out, f.height);
  const std::vector<std::uint32_t> local =
      f.local_table.empty() ? f.local_table : Padded(f.local_table);
  std::uint8_t flags = f.interlace ? 0x40 : 0x00;
  if (!local.empty()) flags |= static_cast<std::uint8_t>(0x80 | TableBits(local.size()));
  out.push_back(flags);
  PutTable(out, local);

  const int min_code = 8;  // every index fits; clear = 256
  const unsigned clear = 1u << min_code;
  const int width = min_code + 1;
  const std::size_t chunk = clear - 2;
  BitWriter bits;
  for (std::size_t i = 0; i < f.indices.size(); ++i) {
    if (i % chunk == 0) bits.Put(clear, width);
    bits.Put(f.indices[i], width);
  }
  bits.Put(clear + 1, width);
  std::vector<std::uint8_t> lzw = bits.Finish();
  if (f.cut_after) lzw.resize(*f.cut_after);
  out.push_back(min_code);
  for (std::size_t i = 0; i < lzw.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, lzw.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), lzw.begin() + static_cast<std::ptrdiff_t>(i),
               lzw.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  if (f.cut_after) return out;  // the file ends inside the image data
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// Rows of a picture in the order an interlaced GIF stores them.
std::vector<std::uint8_t> Interlaced(const std::vector<std::uint8_t>& rows_top_down, int width,
                                     int height) {
  std::vector<std::uint8_t> out;
  const std::array<std::pair<int, int>, 4> passes = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (auto [start, step] : passes) {
    for (int y = start; y < height; y += step) {
      out.insert(out.end(), rows_top_down.begin() + y * width,
                 rows_top_down.begin() + (y + 1) * width);
    }
  }
  return out;
}

const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000,
                                             0x808080, 0xFFFF00, 0x00FFFF, 0xFF00FF};

// ---------------------------------------------------------------------------------------------
// The GIF test suite: every test listed in INDEX.tsv, against its first-frame reference.

struct SuiteRow {
  std::string test;
  int width = 0;
  int height = 0;
  std::string reference;  // empty: no frame expected
};

std::vector<SuiteRow> ReadSuiteIndex(const std::filesystem::path& dir) {
  std::ifstream in(dir / "INDEX.tsv");
  std::vector<SuiteRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() < 6) continue;
    SuiteRow row;
    row.test = cols[0];
    const auto x = cols[2].find('x');
    row.width = std::stoi(cols[2].substr(0, x));
    row.height = std::stoi(cols[2].substr(x + 1));
    row.reference = cols[3] == "0" ? "" : cols[4];
    rows.push_back(row);
  }
  return rows;
}

// Where our rule (the first image only, read with giflib) parts from the suite's expectation.
enum class Deviation { kCompareRegion, kSolid, kFails, kLoads };
struct SuiteDeviation {
  Deviation kind;
  imaging::Rect region;     // kCompareRegion: compare here, white elsewhere
  std::uint32_t solid = 0;  // kSolid: every pixel this colour
  const char* why;
};

const std::map<std::string, SuiteDeviation>& SuiteDeviations() {
  static const std::map<std::string, SuiteDeviation> deviations = {
      {"images-combine",
       {Deviation::kCompareRegion,
        {0, 0, 1, 1},
        0,
        "four 1x1 images make the suite's frame; we show the first (top left) only"}},
      {"high-color",
       {Deviation::kCompareRegion,
        {0, 0, 16, 16},
        0,
        "four 16x16 images with 256 colours each make the suite's frame; we show the first"}},
      {"dispose-restore-previous",
       {Deviation::kSolid,
        {},
        0x000000,
        "a black 2x2 image without delay, then a white pixel: the suite merges both into its first "
        "frame, we show the first image"}},
      {"images-overlap",
       {Deviation::kSolid,
        {},
        0xFF0000,
        "two images on one pixel; the suite shows the second (white), we the first (red)"}},
      {"max-codes", {Deviation::kFails, {}, 0, "LZW minimum code size 11: giflib reads at most 8"}},
      {"plain-text",
       {Deviation::kLoads,
        {},
        0,
        "the suite refuses a plain-text extension; we skip it and show the image after it"}},
  };
  return deviations;
}

TEST(DecodeGif, GifTestSuiteFirstFramesMatchTheReferences) {
  PIXTREL_REQUIRE_CORPORA("gif-test-suite");
  const std::vector<SuiteRow> rows = ReadSuiteIndex(corpora_dir);
  ASSERT_GT(rows.size(), 80u);
  int compared = 0;
  int refused = 0;
  for (const SuiteRow& row : rows) {
    SCOPED_TRACE(row.test);
    const auto bytes = testing::ReadBytes(corpora_dir / (row.test + ".gif"));
    const auto found = SuiteDeviations().find(row.test);
    const SuiteDeviation* deviation = found == SuiteDeviations().end() ? nullptr : &found->second;
    SCOPED_TRACE(deviation ? deviation->why : "as the suite expects");

    const bool must_fail = deviation ? deviation->kind == Deviation::kFails : row.reference.empty();
    if (must_fail) {
      EXPECT_THROW(DecodeGif(bytes), ImageError);
      ++refused;
      continue;
    }
    RasterImage image;
    try {
      image = DecodeGif(bytes);
    } catch (const ImageError& e) {
      ADD_FAILURE() << "failed: " << e.what();
      continue;
    }
    ASSERT_EQ(image.pixels.Width(), row.width);
    ASSERT_EQ(image.pixels.Height(), row.height);
    if (deviation && deviation->kind == Deviation::kLoads) continue;
    const Flat got = FlattenDecoded(image);
    if (deviation && deviation->kind == Deviation::kSolid) {
      for (std::uint32_t v : got.rgb) EXPECT_EQ(v, deviation->solid);
      continue;
    }
    const auto rgba = testing::ReadBytes(corpora_dir / row.reference);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(row.width) * row.height * 4) << row.reference;
    const Flat want = FlattenRgba(row.width, row.height, rgba.data());
    if (deviation && deviation->kind == Deviation::kCompareRegion) {
      const Rect r = deviation->region;
      auto inside = [&](int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      };
      EXPECT_EQ(CompareFlat(got, want, inside).max, 0) << Describe(CompareFlat(got, want, inside));
      for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
          if (!inside(x, y)) {
            EXPECT_EQ(got.At(x, y), 0xFFFFFFu) << x << "," << y;
          }
        }
      }
    } else {
      const auto diff = CompareFlat(got, want);
      EXPECT_EQ(diff.max, 0) << Describe(diff);
    }
    ++compared;
  }
  // Guards against an index that silently stops matching the files.
  EXPECT_GT(compared, 70);
  EXPECT_GE(refused, 9);
}

// Pillow's GIFs: first frames with an offset and transparency, and files that must fail.
struct PillowGif {
  const char* file;
  bool loads;
  int width;
  int height;
  Alpha alpha;
};

void PrintTo(const PillowGif& c, std::ostream* os) { *os << c.file; }

class PillowGifs : public ::testing::TestWithParam<PillowGif> {};

TEST_P(PillowGifs, LoadOrFailCleanly) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  const PillowGif& c = GetParam();
  const auto bytes = testing::ReadBytes(corpora_dir / c.file);
  if (!c.loads) {
    EXPECT_THROW(DecodeGif(bytes), ImageError);
    return;
  }
  const RasterImage image = DecodeGif(bytes);
  EXPECT_EQ(image.pixels.Width(), c.width);
  EXPECT_EQ(image.pixels.Height(), c.height);
  EXPECT_EQ(image.alpha, c.alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PillowGifs,
    ::testing::Values(PillowGif{"transparent.gif", true, 200, 150, Alpha::kKey},
                      PillowGif{"first_frame_transparency.gif", true, 75, 50, Alpha::kKey},
                      PillowGif{"test_extents.gif", true, 100, 100, Alpha::kNone},
                      // A 65535 x 1321 frame far below a 32 x 32 screen, with a bad code size.
                      PillowGif{"decompression_bomb.gif", false, 0, 0, Alpha::kNone},
                      // An empty screen and an empty frame.
                      PillowGif{"zero_width.gif", false, 0, 0, Alpha::kNone}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(DecodeGif, FirstFrameTransparencyLeavesTheScreenOutsideTheFrameOpaqueWhite) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  // A 75 x 50 screen whose first frame is 50 x 50 at x = 25, interlaced, with a transparent colour.
  const RasterImage image =
      DecodeGif(testing::ReadBytes(corpora_dir / "first_frame_transparency.gif"));
  int transparent = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 75; ++x) {
      const std::uint32_t v = image.pixels.Argb(x, y);
      if (x < 25) {
        EXPECT_EQ(v, 0xFFFFFFFFu) << x << "," << y;
      }
      if (v >> 24 == 0) {
        EXPECT_EQ(v, 0x00FFFFFFu) << "a transparent pixel is white too";
        ++transparent;
      }
    }
  }
  EXPECT_GT(transparent, 0);
}

// ---------------------------------------------------------------------------------------------
// Fixtures: placement, clipping, interlace, colour tables, transparency and broken data.

// Expected screen as rows of characters: '.' white (outside the frame or transparent), digits are
// indices into kPalette.
std::vector<std::uint32_t> Expect(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> out;
  for (const auto& row : rows)
    for (char ch : row)
      out.push_back(ch == '.' ? 0xFFFFFF : kPalette[static_cast<std::size_t>(ch - '0')]);
  return out;
}

std::vector<std::uint8_t> Indices(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows)
    for (char ch : row) out.push_back(static_cast<std::uint8_t>(ch - '0'));
  return out;
}

struct PlacementCase {
  const char* name;
  int screen_w;
  int screen_h;
  GifFrame frame;
  std::vector<std::string> expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class GifPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(GifPlacement, ScreenShowsTheFirstFrameWhereItBelongs) {
  const PlacementCase& c = GetParam();
  const RasterImage image = DecodeGif(MakeGif(c.screen_w, c.screen_h, kPalette, c.frame));
  const Flat got = FlattenDecoded(image);
  ASSERT_EQ(got.width, static_cast<int>(c.expected[0].size()));
  ASSERT_EQ(got.height, static_cast<int>(c.expected.size()));
  EXPECT_EQ(got.rgb, Expect(c.expected));
}

GifFrame Frame(int left, int top, std::vector<std::string> rows) {
  GifFrame f;
  f.left = left;
  f.top = top;
  f.width = static_cast<int>(rows[0].size());
  f.height = static_cast<int>(rows.size());
  f.indices = Indices(rows);
  return f;
}

GifFrame InterlacedFrame(int left, int top, std::vector<std::string> rows) {
  GifFrame f = Frame(left, top, rows);
  f.interlace = true;
  f.indices = Interlaced(f.indices, f.width, f.height);
  return f;
}

GifFrame WithLocalTable(GifFrame f, std::vector<std::uint32_t> table) {
  f.local_table = std::move(table);
  return f;
}

GifFrame WithTransparent(GifFrame f, int index) {
  f.transparent = index;
  return f;
}

GifFrame EndingEarly(GifFrame f, std::size_t pixels) {
  f.indices.resize(pixels);
  return f;
}

const std::vector<std::string> kTenRows = {"0", "1", "2", "3", "4", "5", "6", "7", "0", "1"};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GifPlacement,
    ::testing::Values(
        PlacementCase{
            "frame_inside_screen", 4, 3, Frame(1, 1, {"01", "23"}), {"....", ".01.", ".23."}},
        PlacementCase{"frame_reaching_past_right_and_bottom_is_clipped",
                      4,
                      3,
                      Frame(2, 1, {"0123", "4567", "0123"}),
                      {"....", "..01", "..45"}},
        PlacementCase{"frame_entirely_outside_screen", 2, 2, Frame(5, 5, {"01"}), {"..", ".."}},
        PlacementCase{"interlaced_rows_put_back_in_order", 1, 10, InterlacedFrame(0, 0, kTenRows),
                      kTenRows},
        // Decoding stops after the last visible row, which an interlaced frame sends in pass 4.
        PlacementCase{"interlaced_frame_taller_than_screen",
                      1,
                      6,
                      InterlacedFrame(0, 0, kTenRows),
                      {"0", "1", "2", "3", "4", "5"}},
        PlacementCase{"interlaced_frame_below_the_top",
                      1,
                      5,
                      InterlacedFrame(0, 2, kTenRows),
                      {".", ".", "0", "1", "2"}},
        PlacementCase{"transparent_index_leaves_white",
                      3,
                      1,
                      WithTransparent(Frame(0, 0, {"010"}), 1),
                      {"0.0"}},
        // Index 7 of the local table is red, of the global table magenta.
        PlacementCase{"local_table_wins_over_global",
                      1,
                      1,
                      WithLocalTable(Frame(0, 0, {"7"}), {0, 0, 0, 0, 0, 0, 0, 0xFF0000}),
                      {"0"}},
        // The data ends (end-of-information) after 5 of 8 pixels: the rest stays white.
        PlacementCase{"data_ending_early_leaves_the_rest_white",
                      4,
                      2,
                      EndingEarly(Frame(0, 0, {"0123", "4567"}), 5),
                      {"0123", "4..."}},
        PlacementCase{"data_ending_early_with_transparency",
                      4,
                      2,
                      EndingEarly(WithTransparent(Frame(0, 0, {"0123", "4567"}), 2), 6),
                      {"01.3", "45.."}},
        // A zero-width screen takes the frame's size, the frame at its top left.
        PlacementCase{
            "empty_screen_takes_the_frame_size", 0, 0, Frame(3, 4, {"01", "23"}), {"01", "23"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeGif, TransparentPixelsAreKeyedOthersOpaque) {
  const RasterImage image =
      DecodeGif(MakeGif(3, 1, kPalette, WithTransparent(Frame(0, 0, {"01"}), 1)));
  EXPECT_EQ(image.alpha, Alpha::kKey);
  EXPECT_EQ(image.pixels.Argb(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixels.Argb(1, 0) >> 24, 0u);
  EXPECT_EQ(image.pixels.Argb(2, 0), 0xFFFFFFFFu);  // outside the frame: opaque white
}

using testing::BrokenInput;
using testing::Truncated;

class BrokenGifs : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(BrokenGifs, FailWithAReadableReason) { testing::ExpectRefused(DecodeGif, GetParam()); }

GifFrame CutAfter(GifFrame f, std::size_t lzw_bytes) {
  f.cut_after = lzw_bytes;
  return f;
}

// A GIF whose first image, at the top left, is `width` x `height` but whose data holds one pixel.
std::vector<std::uint8_t> OnePixelOfAnImage(int screen_width, int screen_height, int width,
                                            int height) {
  GifFrame f = Frame(0, 0, {"0"});
  f.width = width;
  f.height = height;
  return MakeGif(screen_width, screen_height, kPalette, f);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenGifs,
    ::testing::Values(
        BrokenInput{"not_a_gif", {'B', 'M', 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0}, "GIF"},
        BrokenInput{"empty_file", {}, "GIF"},
        BrokenInput{"header_only", Truncated(MakeGif(2, 2, kPalette, Frame(0, 0, {"01"})), 6),
                    "GIF"},
        BrokenInput{
            "file_cut_inside_image_data",
            MakeGif(16, 16, kPalette,
                    CutAfter(Frame(0, 0, std::vector<std::string>(16, std::string(16, '1'))), 20)),
            "truncated"},
        BrokenInput{"no_colour_table", MakeGif(2, 1, {}, Frame(0, 0, {"01"})), "no colour table"},
        BrokenInput{"index_outside_the_table",
                    MakeGif(2, 1, {0xFF0000, 0x00FF00}, Frame(0, 0, {"05"})),
                    "outside the colour table"},
        BrokenInput{"screen_65535_square", MakeGif(65535, 65535, kPalette, Frame(0, 0, {"0"})),
                    "larger than the limit"},
        // Small screen, hostile frame: refused before any decoding or allocation.
        BrokenInput{"frame_65535_square_on_small_screen", OnePixelOfAnImage(16, 16, 65535, 65535),
                    "larger than the limit"},
        BrokenInput{"empty_screen_and_no_image",
                    {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0x3B},
                    "empty logical screen"},
        // White that no data fills, a GiB of it from a few bytes: refused before it is made.
        BrokenInput{"screen_of_a_gib_and_no_image",
                    {'G', 'I', 'F', '8', '9', 'a', 0xF0, 0x0F, 0xFF, 0xFF, 0, 0, 0, 0x3B},
                    "GIF logical screen 4080 x 65535 has no image"},
        BrokenInput{
            "screen_of_a_gib_around_one_pixel", MakeGif(4080, 65535, kPalette, Frame(7, 7, {"0"})),
            "GIF logical screen 4080 x 65535 is far larger than its image of 1 x 1 at 7, 7"},
        BrokenInput{"image_of_a_gib_whose_data_ends_after_one_pixel",
                    OnePixelOfAnImage(16384, 16384, 16384, 16384),
                    "GIF image data ends after 1 of its 16384 x 16384 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeGif, HugeFramePartlyOnScreenDecodesOnlyTheVisibleRows) {
  // 2000 x 100000 pixels would be refused; 16000 x 16000 is allowed but mostly off screen: the
  // decoder stops after the 4 visible rows instead of inflating 256 million pixels.
  GifFrame f;
  f.width = 16000;
  f.height = 16000;
  f.indices.assign(static_cast<std::size_t>(16000) * 4, 2);
  // The data holds only the visible rows before its end code: a decoder that went on for the rows
  // off screen would meet the end of the data, not 256 million pixels. What it takes in memory is
  // the hostile-file tests' to bound (a limit on time would fail on a slow machine, not a decoder).
  const RasterImage image = DecodeGif(MakeGif(8, 4, kPalette, f));
  const Flat got = FlattenDecoded(image);
  for (std::uint32_t v : got.rgb) EXPECT_EQ(v, 0x0000FFu);
}

// ---------------------------------------------------------------------------------------------
// The encoder.

// What giflib's own dump tool says of a GIF: its lines, or none when the tool is missing.
std::vector<std::string> GifbuildDump(const ByteBuffer& gif) {
  if (std::system("command -v gifbuild >/dev/null 2>&1") != 0) return {};
  testing::TempDir dir;
  testing::WriteBytes(dir / "a.gif", gif);
  const std::string command = "gifbuild -d '" + dir / "a.gif" + "' > '" + dir / "dump.txt" + "'";
  if (std::system(command.c_str()) != 0) return {"gifbuild failed"};
  std::ifstream in(dir / "dump.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A picture of at most 256 colours keeps every one exactly, in a colour table of the next power
// of two; giflib's own dump tool reads the same table and indices.
TEST(EncodeGif, FewColoursAreKeptExactly) {
  const Bitmap canvas = testing::PatternBitmap(15, 17);  // 255 pixels, so at most 255 colours
  const ByteBuffer gif = EncodeGif(canvas);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
  const RasterImage image = DecodeGif(gif);
  EXPECT_EQ(image.alpha, Alpha::kNone);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 15; ++x) ASSERT_EQ(image.pixels.Argb(x, y), canvas.Argb(x, y));
  }
  const Bitmap two = testing::SolidBitmap(5, 3, 0xFF102030);
  const std::vector<std::string> dump = GifbuildDump(EncodeGif(two));
  if (dump.empty()) return;
  EXPECT_TRUE(Has(dump, "screen width 5")) << ::testing::PrintToString(dump);
  EXPECT_TRUE(Has(dump, "screen colors 2"));
  EXPECT_TRUE(Has(dump, "\trgb 016 032 048 is 0"));
  EXPECT_TRUE(Has(dump, "00000"));
}

// The fourth byte cuts in two at kPaletteAlphaThreshold: below it the pixel takes the transparent
// index of a GIF89a graphic control block, from it on it is opaque with its colour.
TEST(EncodeGif, AlphaBelowHalfIsTheTransparentColour) {
  const std::uint8_t alphas[] = {0, 1, 127, 128, 200, 255};
  Bitmap canvas = testing::SolidBitmap(6, 2, 0xFF336699);
  for (int x = 0; x < 6; ++x) canvas.Pixel(x, 1)[3] = alphas[x];
  const ByteBuffer gif = EncodeGif(canvas);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  const RasterImage image = DecodeGif(gif);
  EXPECT_EQ(image.alpha, Alpha::kKey);
  for (int x = 0; x < 6; ++x) {
    SCOPED_TRACE(static_cast<int>(alphas[x]));
    EXPECT_EQ(image.pixels.Argb(x, 0), 0xFF336699u);
    const bool transparent = alphas[x] < kPaletteAlphaThreshold;
    EXPECT_EQ(image.pixels.Pixel(x, 1)[3] == 0, transparent);
    if (!transparent) {
      EXPECT_EQ(image.pixels.Argb(x, 1), 0xFF336699u);
    }
  }
  // All transparent: one entry for the transparent colour, and the table's least two.
  const ByteBuffer clear = EncodeGif(testing::SolidBitmap(3, 3, 0x00FFFFFF));
  const RasterImage none = DecodeGif(clear);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(none.pixels.Pixel(x, y)[3], 0);
  }
}

// Many colours: at most 256, spread by dithering so that the picture keeps its colours on average
// over any small area, and the same bytes every time.
TEST(EncodeGif, ManyColoursAreDitheredToTheirAverage) {
  Bitmap canvas(96, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      canvas.SetArgb(x, y, 0xFF000000u | (2u * x + y) << 16 | (3u * y) << 8 | (255u - 2 * x));
    }
  }
  const ByteBuffer gif = EncodeGif(canvas);
  EXPECT_EQ(EncodeGif(canvas), gif);
  const RasterImage image = DecodeGif(gif);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) colours.insert(image.pixels.Argb(x, y));
  }
  EXPECT_LE(colours.size(), 256u);
  EXPECT_GT(colours.size(), 128u);
  for (int by = 0; by < 64; by += 8) {
    for (int bx = 0; bx < 96; bx += 8) {
      for (int shift : {0, 8, 16}) {
        int want = 0, got = 0;
        for (int y = by; y < by + 8; ++y) {
          for (int x = bx; x < bx + 8; ++x) {
            want += static_cast<int>(canvas.Argb(x, y) >> shift & 0xFF);
            got += static_cast<int>(image.pixels.Argb(x, y) >> shift & 0xFF);
          }
        }
        EXPECT_NEAR(got / 64.0, want / 64.0, 2.0) << "block " << bx << ", " << by;
      }
    }
  }
}

// A side beyond the format's 16-bit fields is refused with the reason, never written wrapped.
TEST(EncodeGif, SidesBeyondTheFormatAreRefused) {
  EXPECT_EQ(DecodeGif(EncodeGif(testing::SolidBitmap(kMaxGifSide, 1, 0xFF000000))).pixels.Width(),
            kMaxGifSide);
  for (const auto& [width, height] : {std::pair{kMaxGifSide + 1, 1}, std::pair{1, 70000}}) {
    try {
      EncodeGif(testing::SolidBitmap(width, height, 0xFF000000));
      ADD_FAILURE() << width << " x " << height << " written";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find("at most 65535 pixels a side"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_THROW(EncodeGif(Bitmap()), ImageError);
}

}  // namespace
}  // namespace pixtrel::imaging
