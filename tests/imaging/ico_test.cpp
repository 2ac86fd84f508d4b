#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/codecs/ico.h"
#include "tests/imaging/flatten.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using testing::CompareFlat;
using testing::Describe;
using testing::Flat;
using testing::FlattenDecoded;
using testing::FlattenRgba;

Flat FlattenPng(const std::filesystem::path& path) {
  const testing::Rgba rgba = testing::ReadPngRgba(path);
  return FlattenRgba(rgba.width, rgba.height, rgba.pixels.data());
}

// ---------------------------------------------------------------------------------------------
// The reftests: each icon against the rendering beside it, both over white.

// Icons whose reference is not <name>.png. The references show one chosen entry each; where the
// file holds several, the reference for our choice is named here.
const std::map<std::string, std::string>& ReferenceOverrides() {
  static const std::map<std::string, std::string> overrides = {
      // 48, 32, 24 and 16 pixel entries: the 32 x 32 one.
      {"mozilla/ico-mixed/mixed-bmp-png.ico", "mozilla/ico-mixed/mixed-bmp-png32.png"},
      // Two 2 x 2 entries of the same depth: the first in the directory wins. In icon.ico and
      // icon_gap.ico that is the grey 0x999999 one (icon-2.png); icon_reorder.ico lists the
      // 0x777777 one (icon-1.png) first.
      {"order/icon.ico", "order/icon-2.png"},
      {"order/icon_gap.ico", "order/icon-2.png"},
      {"order/icon_reorder.ico", "order/icon-1.png"},
      // Two 41 x 61 PNG entries: the first.
      {"png/2png.ico", "png/2png1.png"},
  };
  return overrides;
}

TEST(DecodeIco, ReftestIconsMatchTheirRenderings) {
  PIXTREL_REQUIRE_CORPORA("mozilla-ico-reftests");
  int compared = 0;
  for (const std::string& name : testing::ListFiles(corpora_dir)) {
    const std::filesystem::path path(name);
    if (path.extension() != ".ico" && path.extension() != ".cur") continue;
    if (name.find("ico-bmp-corrupted") != std::string::npos) continue;
    SCOPED_TRACE(name);
    const auto found = ReferenceOverrides().find(name);
    const std::filesystem::path reference =
        corpora_dir / (found != ReferenceOverrides().end()
                           ? found->second
                           : (path.parent_path() / path.stem()).string() + ".png");
    ASSERT_TRUE(std::filesystem::exists(reference)) << reference;
    RasterImage image;
    try {
      image = DecodeIco(testing::ReadBytes(corpora_dir / name));
    } catch (const ImageError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const Flat want = FlattenPng(reference);
    const Flat got = FlattenDecoded(image);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const auto diff = CompareFlat(got, want);
    EXPECT_EQ(diff.max, 0) << Describe(diff);
    ++compared;
  }
  EXPECT_GE(compared, 110);
}

TEST(DecodeIco, CorruptedBitmapEntriesFailWithAReason) {
  PIXTREL_REQUIRE_CORPORA("mozilla-ico-reftests/mozilla/ico-bmp-corrupted");
  int files = 0;
  for (const std::string& name : testing::ListFiles(corpora_dir)) {
    SCOPED_TRACE(name);
    ++files;
    try {
      DecodeIco(testing::ReadBytes(corpora_dir / name));
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find("ICO"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(files, 4);
}

TEST(DecodeIco, PillowIcons) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  // A 16 x 16 1-bit icon with its mask.
  const Flat got = FlattenDecoded(DecodeIco(testing::ReadBytes(corpora_dir / "hopper_mask.ico")));
  const Flat want = FlattenPng(corpora_dir / "hopper_mask.png");
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  EXPECT_EQ(CompareFlat(got, want).max, 0) << Describe(CompareFlat(got, want));
  // A 1-bit entry claiming 65535 x 65535 in 198 bytes.
  EXPECT_THROW(DecodeIco(testing::ReadBytes(corpora_dir / "decompression_bomb.ico")), ImageError);
}

// ---------------------------------------------------------------------------------------------
// Fixtures: which entry is chosen, and directories that lie.

// A bitmap entry of one colour (0xRRGGBB), bottom-up, with an all-clear AND mask.
std::vector<std::uint8_t> DibEntry(int w, int h, int bpp, std::uint32_t colour) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(40, 4);
  put(static_cast<std::uint32_t>(w), 4);
  put(static_cast<std::uint32_t>(2 * h), 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(bpp), 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  const std::uint32_t bgr = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  if (bpp <= 8) {
    put(colour & 0xFFFFFF, 4);  // entry 0: blue, green, red, 0 in file order
    for (int i = 1; i < (1 << bpp); ++i) put(0, 4);
  }
  const std::size_t row = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  for (int y = 0; y < h; ++y) {
    std::vector<std::uint8_t> bytes(row, 0);  // palette index 0 everywhere
    if (bpp >= 24) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = bytes.data() + static_cast<std::size_t>(x) * (bpp / 8);
        p[0] = static_cast<std::uint8_t>(bgr >> 16);  // blue
        p[1] = static_cast<std::uint8_t>(bgr >> 8);   // green
        p[2] = static_cast<std::uint8_t>(bgr);        // red
        if (bpp == 32) p[3] = 0;                      // no alpha: the mask rules
      }
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  const std::size_t mask_row = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  out.resize(out.size() + mask_row * h, 0);
  return out;
}

// A PNG entry of one colour, through libpng's writer.
std::vector<std::uint8_t> PngEntry(int w, int h, std::uint32_t colour) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) {
    rgba.insert(rgba.end(),
                {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                 static_cast<std::uint8_t>(colour), 255});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write PNG fixture");
  }
  out.resize(size);
  return out;
}

struct Entry {
  int dir_width;  // as stored in the directory: 0 means 256
  int dir_height;
  std::vector<std::uint8_t> data;
  std::int64_t offset_override = -1;  // lie about where the data is
  std::int64_t size_override = -1;    // lie about how long it is
};

std::vector<std::uint8_t> MakeIco(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(0, 2);
  put(1, 2);
  put(static_cast<std::uint32_t>(entries.size()), 2);
  std::size_t offset = 6 + 16 * entries.size();
  for (const Entry& e : entries) {
    out.push_back(static_cast<std::uint8_t>(e.dir_width));
    out.push_back(static_cast<std::uint8_t>(e.dir_height));
    put(0, 2);
    put(1, 2);
    put(0, 2);  // bit count left 0, as many writers do
    put(static_cast<std::uint32_t>(e.size_override >= 0 ? e.size_override : e.data.size()), 4);
    put(static_cast<std::uint32_t>(e.offset_override >= 0 ? e.offset_override : offset), 4);
    offset += e.data.size();
  }
  for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

Entry Dib(int w, int h, int bpp, std::uint32_t colour) {
  return {w & 0xFF, h & 0xFF, DibEntry(w, h, bpp, colour)};
}

Entry Png(int w, int h, std::uint32_t colour) {
  return {w & 0xFF, h & 0xFF, PngEntry(w, h, colour)};
}

Entry At(Entry e, std::int64_t offset) {
  e.offset_override = offset;
  return e;
}

Entry Sized(Entry e, std::int64_t size) {
  e.size_override = size;
  return e;
}

struct ChoiceCase {
  const char* name;
  std::vector<Entry> entries;
  int width;
  int height;
  std::uint32_t colour;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class IcoChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IcoChoice, PicksTheEntryClosestTo32) {
  const ChoiceCase& c = GetParam();
  const RasterImage image = DecodeIco(MakeIco(c.entries));
  ASSERT_EQ(image.pixels.Width(), c.width);
  ASSERT_EQ(image.pixels.Height(), c.height);
  EXPECT_EQ(FlattenDecoded(image).rgb[0], c.colour);
}

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGrey = 0x808080;

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IcoChoice,
    ::testing::Values(
        ChoiceCase{"exact_32_among_others",
                   {Dib(16, 16, 32, kRed), Dib(32, 32, 32, kGreen), Dib(48, 48, 32, kBlue)},
                   32,
                   32,
                   kGreen},
        ChoiceCase{"nearest_when_no_32",
                   {Dib(16, 16, 8, kRed), Dib(24, 24, 8, kGreen), Dib(48, 48, 8, kBlue)},
                   24,
                   24,
                   kGreen},
        ChoiceCase{"same_size_deeper_wins",
                   {Dib(32, 32, 4, kRed), Dib(32, 32, 24, kGreen), Dib(32, 32, 8, kBlue)},
                   32,
                   32,
                   kGreen},
        // 28 and 36 are both 8 away: equal depth, so the first listed.
        ChoiceCase{
            "tie_goes_to_the_first", {Dib(36, 36, 8, kRed), Dib(28, 28, 8, kGreen)}, 36, 36, kRed},
        ChoiceCase{"tie_broken_by_depth_first",
                   {Dib(28, 28, 4, kRed), Dib(36, 36, 8, kGreen)},
                   36,
                   36,
                   kGreen},
        ChoiceCase{"not_square", {Dib(16, 16, 24, kRed), Dib(40, 24, 24, kGreen)}, 40, 24, kGreen},
        // 0 in the directory is 256.
        ChoiceCase{
            "directory_zero_is_256", {Png(256, 256, kRed), Dib(2, 2, 24, kGreen)}, 2, 2, kGreen},
        ChoiceCase{"png_entry", {Dib(16, 16, 32, kRed), Png(32, 32, kGrey)}, 32, 32, kGrey},
        // Some writers store a PNG entry's size without the closing chunk.
        ChoiceCase{"png_entry_size_too_short", {Sized(Png(8, 8, kBlue), 40)}, 8, 8, kBlue},
        // An entry pointing past the end of the file, or into the directory, is passed over.
        ChoiceCase{"entry_outside_file_skipped",
                   {At(Dib(32, 32, 24, kRed), 1 << 20), Dib(16, 16, 24, kGreen)},
                   16,
                   16,
                   kGreen},
        ChoiceCase{"entry_inside_directory_skipped",
                   {At(Dib(32, 32, 24, kRed), 2), Dib(16, 16, 24, kGreen)},
                   16,
                   16,
                   kGreen},
        ChoiceCase{"one_bit", {Dib(32, 32, 1, kBlue)}, 32, 32, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

using testing::BrokenInput;
using testing::Truncated;

class BrokenIcos : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(BrokenIcos, FailWithAReadableReason) { testing::ExpectRefused(DecodeIco, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenIcos,
    ::testing::Values(
        BrokenInput{"empty", {}, "too short"},
        BrokenInput{"png_file",
                    {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
                    "Not an ICO file: starts with 0x89 0x50"},
        BrokenInput{"no_entries", {0, 0, 1, 0, 0, 0}, "no images"},
        BrokenInput{"directory_longer_than_file", {0, 0, 1, 0, 200, 0, 32, 32}, "truncated"},
        BrokenInput{"every_entry_outside", MakeIco({At(Dib(32, 32, 24, kRed), 1 << 20)}),
                    "no image"},
        // Colour rows cut off: the bitmap decoder refuses them.
        BrokenInput{"colour_rows_cut",
                    Truncated(MakeIco({Dib(32, 32, 24, kRed)}), 6 + 16 + 40 + 100), "ICO"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeIco, MaskedPixelsAreKeyedAndDrawWhite) {
  Entry e = Dib(8, 1, 24, kRed);
  // The mask row follows the 24-byte colour row: set the first two pixels' bits.
  e.data[40 + 24] = 0xC0;
  const RasterImage image = DecodeIco(MakeIco({e}));
  EXPECT_EQ(image.alpha, Alpha::kKey);
  const Flat got = FlattenDecoded(image);
  EXPECT_EQ(got.rgb[0], 0xFFFFFFu);
  EXPECT_EQ(got.rgb[1], 0xFFFFFFu);
  EXPECT_EQ(got.rgb[2], kRed);
}

}  // namespace
}  // namespace pixtrel::imaging
