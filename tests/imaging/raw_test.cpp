#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imaging/codecs/exif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/raw.h"
#include "imaging/load_picture.h"
#include "imaging/pixel_budget.h"
#include "tests/support/child_memory.h"
#include "tests/support/raw_files.h"
#include "tests/support/test_support.h"

// Camera raws against LibRaw's own tools over the raw corpus (../shared/corpora/raw: files of
// real cameras, with renderings by dcraw_emu and the previews simple_dcraw extracts), and against
// DNG files made here, whose picture, orientation and preview are known.

// LibRaw 0.20 leaves libjpeg's decompressor behind when the JPEG-coded data of a lossy DNG or a
// Kodak raw breaks off (a few KiB a file). Without frame pointers in libjpeg only its own frames
// are known, so its blocks are left out here; our JPEG codec's are checked by its own tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjpeg.so\n"; }

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using testing::DngLayout;
using testing::MakeDng;
using testing::MarkedScene;
using testing::ReadBytes;
using testing::TempDir;
using testing::TiffBuilder;
using testing::WriteBytes;

// A need of a fixed size whatever the photo's.
PixelNeed Need(int width, int height) {
  return [=](int, int) { return std::pair{width, height}; };
}

// An 8-bit binary PPM (P6), as dcraw_emu writes it: its size and r, g, b samples.
testing::Rgba ReadPpm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  testing::Rgba image;
  in >> magic >> image.width >> image.height >> max;
  in.get();
  if (magic != "P6" || max != 255) return {};
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!in) return {};
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    image.pixels.insert(image.pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  }
  return image;
}

testing::Rgba RgbaOf(const Bitmap& bitmap) {
  testing::Rgba image{bitmap.Width(), bitmap.Height(), {}};
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint8_t* p = bitmap.Pixel(x, y);
      image.pixels.insert(image.pixels.end(), {p[2], p[1], p[0], 255});
    }
  }
  return image;
}

// How many samples differ, and the first place one does.
std::string Differences(const testing::Rgba& ours, const testing::Rgba& theirs) {
  if (ours.width != theirs.width || ours.height != theirs.height) {
    return "size " + std::to_string(ours.width) + "x" + std::to_string(ours.height) + " against " +
           std::to_string(theirs.width) + "x" + std::to_string(theirs.height);
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
    if (ours.pixels[i] != theirs.pixels[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " samples differ, first at pixel " +
         std::to_string(first / 4) + ": " + std::to_string(ours.pixels[first]) + " against " +
         std::to_string(theirs.pixels[first]);
}

bool ToolPresent(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether a pw x ph preview has the shape of a w x h picture, as the preview decoder's contract
// says: width to height within 1%.
bool SameShape(int pw, int ph, int w, int h) {
  const double a = static_cast<double>(pw) * h;
  const double b = static_cast<double>(ph) * w;
  return std::abs(a - b) <= 0.01 * std::max(a, b);
}

// ---------------------------------------------------------------------------------------------
// The corpus.

struct RawRow {
  std::string file;
  std::string format;
  int width = 0;
  int height = 0;
  std::string expected;  // decode, optional or fail
  std::string reference;
  std::string preview;
};

void PrintTo(const RawRow& row, std::ostream* os) { *os << row.file; }

std::vector<RawRow> RawRows() {
  std::vector<RawRow> rows;
  const fs::path dir = testing::CorporaDir("raw");
  if (dir.empty()) return rows;
  for (std::vector<std::string> cells : testing::ReadTsvRows(dir / "INDEX.tsv")) {
    cells.resize(10);
    const auto number = [](const std::string& text) { return text.empty() ? 0 : std::stoi(text); };
    rows.push_back(
        {cells[0], cells[1], number(cells[4]), number(cells[5]), cells[6], cells[7], cells[8]});
  }
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<RawRow>& info) {
  std::string name = info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class RawCorpus : public ::testing::TestWithParam<RawRow> {
 protected:
  fs::path Corpus() const { return testing::CorporaDir("raw"); }
  std::vector<std::uint8_t> FileBytes() const { return ReadBytes(Corpus() / GetParam().file); }
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RawCorpus);

// The references were made with LibRaw's default transfer curve, BT.709's (a power of 0.45 with a
// linear toe of slope 4.5), where we develop with the sRGB curve; everything else is the same.
// Both tools take the same linear value r to a level, floor(256 * curve(r)), so a reference level
// v stands for the r of [inv709(v / 256), inv709((v + 1) / 256)), and ours must be the sRGB level
// of some r in there: within the levels that interval spans (about three near black, where the
// sRGB toe is steeper, one or two elsewhere), give or take one for the constants LibRaw derives
// for each curve.
struct LevelRange {
  int low = 0;
  int high = 0;
};

std::vector<LevelRange> SrgbLevelsOfBt709Levels() {
  const auto inverse_709 = [](double v) {
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
  };
  const auto srgb = [](double l) {
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  };
  const auto level = [](double c) { return std::clamp(static_cast<int>(256 * c), 0, 255); };
  std::vector<LevelRange> ranges(256);
  for (int v = 0; v < 256; ++v) {
    const double low = inverse_709(v / 256.0);
    const double high = v == 255 ? 1.0 : inverse_709((v + 1) / 256.0);
    ranges[v] = {std::max(0, level(srgb(low)) - 1), std::min(255, level(srgb(high)) + 1)};
  }
  return ranges;
}

// What each row's expectation says: a complete raw develops to its size and its reference; a file
// LibRaw refuses (or one too small for its picture) fails with a message that says it is the
// camera raw; the others may do either, but never crash.
TEST_P(RawCorpus, DevelopsToItsReferenceOrFailsClearly) {
  const RawRow& row = GetParam();
  const std::vector<std::uint8_t> data = FileBytes();
  if (row.expected != "decode") {
    try {
      const RasterImage image = DecodeRaw(data);
      EXPECT_EQ(row.expected, "optional")
          << "developed to " << image.pixels.Width() << "x" << image.pixels.Height();
    } catch (const ImageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Camera raw ", 0) == 0 ||
                    std::string(e.what()).rfind("camera raw ", 0) == 0,
                true)
          << e.what();
    }
    return;
  }
  const RasterImage image = DecodeRaw(data);
  ASSERT_EQ(image.pixels.Width(), row.width);
  ASSERT_EQ(image.pixels.Height(), row.height);
  EXPECT_EQ(image.alpha, Alpha::kNone);
  const testing::Rgba reference = testing::ReadPngRgba(Corpus() / row.reference);
  ASSERT_EQ(reference.width, row.width);
  ASSERT_EQ(reference.height, row.height);
  static const std::vector<LevelRange> ranges = SrgbLevelsOfBt709Levels();
  const testing::Rgba ours = RgbaOf(image.pixels);
  std::size_t outside = 0;
  std::string first;
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const LevelRange range = ranges[reference.pixels[i]];
    if (ours.pixels[i] >= range.low && ours.pixels[i] <= range.high) continue;
    if (outside++ == 0) {
      first = "pixel " + std::to_string(i / 4) + ": " + std::to_string(ours.pixels[i]) +
              " for the reference's " + std::to_string(reference.pixels[i]);
    }
  }
  EXPECT_EQ(outside, 0u) << first;
}

// LibRaw's own tool at our settings (camera white balance, sRGB, AHD, the sRGB curve) gives the
// same picture, sample for sample: the only difference from the references above is the curve.
TEST_P(RawCorpus, DevelopsAsLibRawsToolDoesAtTheSameSettings) {
  const RawRow& row = GetParam();
  if (row.expected != "decode") GTEST_SKIP() << "not a complete raw";
  if (!ToolPresent("dcraw_emu")) GTEST_SKIP() << "dcraw_emu (Debian libraw-bin) is not installed";
  const TempDir dir;
  const std::string command = "dcraw_emu -w -o 1 -q 3 -g 2.4 12.92 -Z '" + (dir / "ref.ppm") +
                              "' '" + (Corpus() / row.file).string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const testing::Rgba theirs = ReadPpm(dir / "ref.ppm");
  EXPECT_EQ(Differences(RgbaOf(DecodeRaw(FileBytes()).pixels), theirs), "");
}

// Where the camera stored a preview of the raw's shape, the preview path gives that preview's
// pixels, as LibRaw's tool extracts it; one of another shape is not taken.
TEST_P(RawCorpus, PreviewPathGivesTheEmbeddedPreview) {
  const RawRow& row = GetParam();
  if (row.preview.empty()) GTEST_SKIP() << "no preview";
  std::unique_ptr<Picture> picture;
  try {
    picture = DecodeRawPreview(FileBytes(), Need(1, 1), nullptr);
  } catch (const ImageError& e) {
    EXPECT_NE(row.expected, "decode") << e.what();
    return;
  }
  const fs::path path = Corpus() / row.preview;
  const testing::Rgba preview =
      path.extension() == ".ppm" ? ReadPpm(path) : RgbaOf(DecodeJpeg(ReadBytes(path)).pixels);
  ASSERT_GT(preview.width, 0);
  if (!SameShape(preview.width, preview.height, row.width, row.height)) {
    EXPECT_EQ(picture, nullptr) << "a preview of another shape was taken";
    return;
  }
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), row.width);
  EXPECT_EQ(picture->Height(), row.height);
  const auto* raster = dynamic_cast<const RasterPicture*>(picture.get());
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(Differences(RgbaOf(raster->Image().pixels), preview), "");
}

// The EXIF carried is what exiftool, an independent reader, finds in the file's EXIF: its Make,
// Model and DateTimeOriginal, wherever the format keeps them (IFD0 of a TIFF-built raw, CR3's
// boxes, RAF's JPEG, MRW's TIFF block). Formats that hold none (CRW, QTK) give none.
TEST_P(RawCorpus, ExifIsWhatExiftoolReads) {
  const RawRow& row = GetParam();
  if (!ToolPresent("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  const std::vector<std::uint8_t> data = FileBytes();
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    GTEST_SKIP() << "a JPEG named as a raw: not read as one";
  }
  const TempDir dir;
  const std::string command = "exiftool -s3 -f -EXIF:Make -EXIF:Model -EXIF:DateTimeOriginal '" +
                              (Corpus() / row.file).string() + "' > '" + (dir / "tags") +
                              "' 2>/dev/null";
  std::system(command.c_str());
  std::ifstream tags(dir / "tags");
  std::vector<std::string> theirs;
  for (std::string line; std::getline(tags, line);) theirs.push_back(line);
  if (theirs.size() != 3) GTEST_SKIP() << "exiftool reads no EXIF there";

  const PhotoMetadata metadata = ReadRawMetadata(data);
  const std::optional<ExifTree> tree = ReadExifTree(metadata.exif);
  const struct {
    std::size_t dir;
    std::uint16_t tag;
  } wanted[] = {{ExifTree::kIfd0, 0x010F}, {ExifTree::kIfd0, 0x0110}, {ExifTree::kExifIfd, 0x9003}};
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    const ExifEntry* entry = tree ? tree->Find(wanted[i].dir, wanted[i].tag) : nullptr;
    // Early cameras put DateTimeOriginal in IFD0 (exiftool shows it from either).
    if (entry == nullptr && tree) entry = tree->Find(ExifTree::kIfd0, wanted[i].tag);
    if (entry != nullptr && entry->type != 2) continue;  // not text: exiftool shows a number
    std::string ours =
        entry == nullptr ? "-" : std::string(entry->value.begin(), entry->value.end());
    while (!ours.empty() && (ours.back() == '\0' || ours.back() == ' ')) ours.pop_back();
    if (ours.empty()) ours = entry == nullptr ? "-" : "";
    EXPECT_EQ(ours, theirs[i]) << "tag 0x" << std::hex << wanted[i].tag;
  }
}

INSTANTIATE_TEST_SUITE_P(Raw, RawCorpus, ::testing::ValuesIn(RawRows()), RowName);

// ---------------------------------------------------------------------------------------------
// DNG files made here.

constexpr int kSceneWidth = 64;
constexpr int kSceneHeight = 48;

// The scene as a JPEG preview of `width` x `height`, stored as the sensor saw it; with
// `orientation`, an EXIF block in it records that orientation.
std::vector<std::uint8_t> PreviewJpeg(int width, int height, int orientation = 0) {
  const Bitmap scene = MarkedScene(width, height);
  PhotoMetadata metadata;
  if (orientation != 0) {
    TiffBuilder exif;
    exif.Shorts(exif.AddDirectory(), 0x0112, {static_cast<std::uint16_t>(orientation)});
    metadata.exif = exif.Build();
  }
  return EncodeJpeg(scene, 95, orientation != 0 ? &metadata : nullptr);
}

DngLayout SceneDng(int orientation = 1) {
  DngLayout layout;
  layout.scene = MarkedScene(kSceneWidth, kSceneHeight);
  layout.orientation = orientation;
  return layout;
}

DngLayout WithPreview(DngLayout layout, int width, int height, int own_orientation = 0) {
  layout.preview_jpeg = PreviewJpeg(width, height, own_orientation);
  layout.preview_width = width;
  layout.preview_height = height;
  return layout;
}

const Bitmap& PixelsOf(const Picture& picture) {
  const auto* raster = dynamic_cast<const RasterPicture*>(&picture);
  if (raster == nullptr) throw std::logic_error("not a raster picture");
  return raster->Image().pixels;
}

class RawOrientation : public ::testing::TestWithParam<int> {};

// LibRaw turns the developed picture by the raw's orientation as OrientUpright turns a bitmap,
// for each of the eight orientations; and upright, the scene's marks are where they were.
TEST_P(RawOrientation, DevelopedPictureIsTurnedByTheRawsOrientation) {
  const RasterImage upright = DecodeRaw(MakeDng(SceneDng(1)));
  const Bitmap& p = upright.pixels;
  ASSERT_EQ(p.Width(), kSceneWidth);
  const std::uint8_t* red = p.Pixel(2, 8);
  const std::uint8_t* blue = p.Pixel(kSceneWidth - 3, kSceneHeight - 3);
  EXPECT_GT(red[2], 2 * std::max(red[0], red[1]));
  EXPECT_GT(blue[0], 2 * std::max(blue[1], blue[2]));
  const RasterImage turned = DecodeRaw(MakeDng(SceneDng(GetParam())));
  EXPECT_EQ(Differences(RgbaOf(turned.pixels), RgbaOf(OrientUpright(p, GetParam()))), "");
}

// A preview stored as the sensor saw it, with no orientation of its own, is turned by the raw's.
TEST_P(RawOrientation, PreviewWithoutItsOwnOrientationIsTurnedByTheRaws) {
  const DngLayout layout = WithPreview(SceneDng(GetParam()), kSceneWidth, kSceneHeight);
  const std::unique_ptr<Picture> picture = DecodeRawPreview(MakeDng(layout), Need(1, 1), nullptr);
  ASSERT_NE(picture, nullptr);
  const Bitmap expected = OrientUpright(DecodeJpeg(layout.preview_jpeg).pixels, GetParam());
  EXPECT_EQ(Differences(RgbaOf(PixelsOf(*picture)), RgbaOf(expected)), "");
  EXPECT_EQ(picture->Width(), expected.Width());
  EXPECT_EQ(picture->Height(), expected.Height());
}

// A preview whose EXIF records the orientation is turned by it once, not again by the raw's.
TEST_P(RawOrientation, PreviewWithItsOwnOrientationIsTurnedOnce) {
  const DngLayout layout = WithPreview(SceneDng(GetParam()), kSceneWidth, kSceneHeight, GetParam());
  const std::unique_ptr<Picture> picture = DecodeRawPreview(MakeDng(layout), Need(1, 1), nullptr);
  ASSERT_NE(picture, nullptr);
  const Bitmap expected = DecodeJpeg(layout.preview_jpeg).pixels;  // turned by its EXIF
  EXPECT_EQ(Differences(RgbaOf(PixelsOf(*picture)), RgbaOf(expected)), "");
}

INSTANTIATE_TEST_SUITE_P(Orientations, RawOrientation, ::testing::Range(1, 9));

// The preview stands in only when, turned upright, it has the developed picture's shape and is
// at least what the drawings need in each direction; else the loader develops the raw.
struct PreviewCase {
  const char* name;
  int orientation;
  int preview_width;
  int preview_height;
  int need_width;
  int need_height;
  bool taken;
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class PreviewChoice : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewChoice, TakenOnlyWhenLargeEnoughAndOfTheRawsShape) {
  const PreviewCase& c = GetParam();
  const DngLayout layout = WithPreview(SceneDng(c.orientation), c.preview_width, c.preview_height);
  const TempDir dir;
  const std::string path = dir / "photo.DNG";
  WriteBytes(path, MakeDng(layout));
  const bool turned = c.orientation >= 5;
  const int width = turned ? kSceneHeight : kSceneWidth;
  const int height = turned ? kSceneWidth : kSceneHeight;
  const std::unique_ptr<Picture> picture =
      LoadPicture(path, nullptr, Need(c.need_width, c.need_height), nullptr);
  // The photo keeps its developed size either way; its pixels are the preview's or its own.
  EXPECT_EQ(picture->Width(), width);
  EXPECT_EQ(picture->Height(), height);
  const Bitmap& pixels = PixelsOf(*picture);
  if (c.taken) {
    EXPECT_EQ(pixels.Width(), turned ? c.preview_height : c.preview_width);
    EXPECT_EQ(pixels.Height(), turned ? c.preview_width : c.preview_height);
  } else {
    EXPECT_EQ(Differences(RgbaOf(pixels), RgbaOf(DecodeRaw(MakeDng(layout)).pixels)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewChoice,
    ::testing::Values(PreviewCase{"full_size_for_a_full_size_need", 1, 64, 48, 64, 48, true},
                      PreviewCase{"one_pixel_too_narrow", 1, 64, 48, 65, 48, false},
                      PreviewCase{"half_size_for_a_half_size_need", 1, 32, 24, 32, 24, true},
                      PreviewCase{"half_size_for_a_taller_need", 1, 32, 24, 10, 25, false},
                      PreviewCase{"turned_for_a_portrait_need", 6, 64, 48, 48, 64, true},
                      PreviewCase{"turned_for_a_landscape_need", 6, 64, 48, 64, 48, false},
                      PreviewCase{"wide_preview_of_a_4_3_raw", 1, 64, 36, 1, 1, false},
                      PreviewCase{"preview_1_6_percent_narrower", 1, 63, 48, 1, 1, false},
                      PreviewCase{"preview_0_8_percent_narrower", 1, 127, 96, 1, 1, true}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

// With a need for smooth drawing, a JPEG preview is decoded by DCT scaling to no less than twice
// that need, in the raw's upright directions.
TEST(RawPreview, ReducedToTwiceTheSmoothNeed) {
  for (const int orientation : {1, 6}) {
    const std::vector<std::uint8_t> dng = MakeDng(WithPreview(SceneDng(orientation), 64, 48));
    const bool turned = orientation == 6;
    const PixelNeed reduce = turned ? Need(6, 8) : Need(8, 6);
    const std::unique_ptr<Picture> picture = DecodeRawPreview(dng, Need(1, 1), reduce);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PixelsOf(*picture).Width(), turned ? 12 : 16) << orientation;
    EXPECT_EQ(PixelsOf(*picture).Height(), turned ? 16 : 12) << orientation;
    EXPECT_EQ(picture->Width(), turned ? 48 : 64) << orientation;
  }
}

// Files LibRaw, or the limits, refuse: a clear message, before anything large is allocated (the
// memory of each is checked by hostile_memory_test over tests/data/hostile). The preview path
// refuses what the development refuses before unpacking.
struct RefusedRaw {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* message_part;
};

void PrintTo(const RefusedRaw& c, std::ostream* os) { *os << c.name; }

std::vector<RefusedRaw> RefusedRaws() {
  const fs::path hostile = fs::path(PIXTREL_SOURCE_DIR) / "tests/data/hostile";
  DngLayout cut = SceneDng();
  cut.kept_data_bytes = kSceneWidth * kSceneHeight;  // half the data
  // One directory entry, and zeros for the pattern and what LibRaw reads on from there.
  std::vector<std::uint8_t> kodak_alone = {'M', 'M', 0, 42, 0,  0, 0, 8, 0,  1, 0xFD, 0x09, 0,
                                           1,   0,   0, 0,  36, 0, 0, 0, 26, 0, 0,    0,    0};
  kodak_alone.resize(kodak_alone.size() + 236);
  return {
      {"sides_beyond_what_libraw_takes", ReadBytes(hostile / "dng_100000x100000_cfa.dng"),
       "not recognised"},
      {"over_the_pixel_limit", ReadBytes(hostile / "dng_60000x40000_cfa.dng"),
       "larger than the limit"},
      {"far_too_small_for_its_sensor", ReadBytes(hostile / "dng_4000x3000_cfa_of_64_bytes.dng"),
       "too small to hold its 4000 x 3000 sensor pixels"},
      {"empty", {}, "Camera raw file is empty"},
      {"tiff_header_only", {'I', 'I', 42, 0, 8, 0, 0, 0}, "ends before its data does"},
      {"jpeg_named_as_a_raw", PreviewJpeg(64, 48), "not recognised"},
      // What LibRaw would crash on: a 36-colour pattern without its 6 x 6 size, in a DNG, and
      // alone in a big-endian TIFF directory under Kodak's tag.
      {"cfa_pattern_of_36_on_a_2x2_repeat",
       ReadBytes(hostile / "dng_cfa_pattern_of_36_on_a_2x2_repeat.dng"), "pattern of 36 colours"},
      {"kodak_pattern_of_36_big_endian", kodak_alone, "pattern of 36 colours"},
  };
}

class RawRefusal : public ::testing::TestWithParam<RefusedRaw> {};

TEST_P(RawRefusal, WithAClearMessage) {
  const RefusedRaw& c = GetParam();
  for (const bool preview : {false, true}) {
    try {
      if (preview) {
        DecodeRawPreview(c.bytes, Need(1, 1), nullptr);
      } else {
        DecodeRaw(c.bytes);
      }
      ADD_FAILURE() << (preview ? "preview " : "") << "decoded";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RawRefusal, ::testing::ValuesIn(RefusedRaws()),
                         [](const ::testing::TestParamInfo<RefusedRaw>& info) {
                           return std::string(info.param.name);
                         });

// The 36-colour pattern of an X-Trans sensor after its 6 x 6 size is what LibRaw reads well: not
// refused for its pattern (the fixture is still far too small for its sensor).
TEST(RawRefused, SixBySixPatternIsNotTakenForTheMisreadOne) {
  std::vector<std::uint8_t> bytes =
      ReadBytes(fs::path(PIXTREL_SOURCE_DIR) /
                "tests/data/hostile/dng_cfa_pattern_of_36_on_a_2x2_repeat.dng");
  const std::vector<std::uint8_t> two_by_two = {0x8D, 0x82, 3, 0, 2, 0, 0, 0, 2, 0, 2, 0};
  const auto dim = std::search(bytes.begin(), bytes.end(), two_by_two.begin(), two_by_two.end());
  ASSERT_NE(dim, bytes.end());
  dim[8] = 6;
  dim[10] = 6;
  try {
    DecodeRaw(bytes);
    ADD_FAILURE() << "decoded";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("too small to hold its 4000 x 3000"), std::string::npos)
        << e.what();
  }
}

// A raw whose data ends early is refused, not developed from the zeros after its end; its preview
// (which comes before the data) still serves.
TEST(RawRefused, DataCutShort) {
  DngLayout layout = WithPreview(SceneDng(), 64, 48);
  layout.kept_data_bytes = kSceneWidth * kSceneHeight;  // half of it
  const std::vector<std::uint8_t> dng = MakeDng(layout);
  try {
    DecodeRaw(dng);
    ADD_FAILURE() << "developed";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "Camera raw file ends before its data does");
  }
  EXPECT_NE(DecodeRawPreview(dng, Need(1, 1), nullptr), nullptr);
}

// CR3 files of the corpus cut at test time, anywhere: a clear error from the loader, with or
// without the preview and the metadata, within the memory bound of hostile files.
TEST(RawRefused, TruncatedCr3) {
  PIXTREL_REQUIRE_CORPORA("raw");
  const TempDir dir;
  for (const char* name :
       {"exiftool-t-images/CanonRaw.cr3", "exiv2-test-data/Canon-R6-pruned.CR3"}) {
    const std::vector<std::uint8_t> whole = ReadBytes(corpora_dir / name);
    for (const std::size_t keep :
         {std::size_t{16}, std::size_t{200}, whole.size() / 8, whole.size() / 4, whole.size() / 2,
          whole.size() * 3 / 4, whole.size() - 1}) {
      const std::string path = dir / "cut.cr3";
      WriteBytes(path, testing::Truncated(whole, keep));
      const std::string what = std::string(name) + " cut to " + std::to_string(keep);
      for (const bool preview : {false, true}) {
        try {
          PhotoMetadata metadata;
          LoadPicture(path, nullptr, preview ? Need(1, 1) : nullptr, &metadata);
          ADD_FAILURE() << what << ": loaded";
        } catch (const ImageError& e) {
          EXPECT_EQ(std::string(e.what()).rfind("Camera raw file", 0), 0u) << what << e.what();
        }
      }
      testing::ExpectWithinBound(what, [&] {
        PhotoMetadata metadata;
        LoadPicture(path, nullptr, Need(1, 1), &metadata);
      });
    }
  }
}

// A raw whose compressed data is damaged is refused, rather than developed into whatever the
// decoder made of the damage: 4 KiB of noise in the middle of a CRW's Huffman-coded data.
TEST(RawRefused, DamagedData) {
  PIXTREL_REQUIRE_CORPORA("raw");
  std::vector<std::uint8_t> bytes =
      ReadBytes(corpora_dir / "digicam-corpus/Canon_PowerShot_G2/CRW_0304.CRW");
  std::uint32_t noise = 2463534242u;
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    bytes[i] = static_cast<std::uint8_t>(noise);
  }
  try {
    DecodeRaw(bytes);
    ADD_FAILURE() << "developed";
  } catch (const ImageError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Camera raw data is damaged", 0), 0u) << e.what();
  }
}

// Complete raws cut short at test time: each is refused or, where LibRaw's decoder cannot tell
// (Kodak's JPEG-coded data is filled in by libjpeg), developed at its full size; never a crash.
TEST(RawRefused, CutCorpusRawsNeverCrash) {
  PIXTREL_REQUIRE_CORPORA("raw");
  for (const RawRow& row : RawRows()) {
    if (row.expected != "decode") continue;
    const std::vector<std::uint8_t> whole = ReadBytes(corpora_dir / row.file);
    for (const std::size_t keep : {whole.size() / 3, whole.size() * 2 / 3}) {
      try {
        const RasterImage image = DecodeRaw(testing::Truncated(whole, keep));
        EXPECT_EQ(image.pixels.Width(), row.width) << row.file << " cut to " << keep;
      } catch (const ImageError&) {
      }
    }
  }
}

// Several raws developed at once, each on its thread (LibRaw objects are not shared), give what
// each gives alone.
TEST(RawThreads, DevelopedAtOnceAsAlone) {
  std::vector<std::vector<std::uint8_t>> files;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    files.push_back(MakeDng(WithPreview(SceneDng(orientation), 64, 48)));
  }
  std::vector<testing::Rgba> alone;
  for (const auto& file : files) alone.push_back(RgbaOf(DecodeRaw(file).pixels));
  std::vector<testing::Rgba> at_once(files.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < files.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 4; ++round) {
        at_once[i] = RgbaOf(DecodeRaw(files[i]).pixels);
        DecodeRawPreview(files[i], Need(1, 1), Need(8, 8));
        ReadRawMetadata(files[i]);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Differences(at_once[i], alone[i]), "");
}

// What LibRaw allocates for itself is counted by the pixel budget of the thread while it develops
// (its demosaicing buffers alone are megabytes), not only the developed bitmap; the preview path
// takes none of it.
TEST(RawBudget, LibRawsMemoryIsCounted) {
  const std::vector<std::uint8_t> dng = MakeDng(WithPreview(SceneDng(), 64, 48));
  constexpr std::uint64_t kBitmapBytes = 4 * kSceneWidth * kSceneHeight;
  constexpr std::uint64_t kOneTileBuffer = 26 * 512 * 512;
  {
    PixelBudget budget(std::uint64_t{1} << 40);
    const PixelBudget::Scope scope(budget, 0);
    const RasterImage image = DecodeRaw(dng);
    EXPECT_GE(budget.Peak(), kBitmapBytes + kOneTileBuffer);
  }
  {
    PixelBudget budget(std::uint64_t{1} << 40);
    const PixelBudget::Scope scope(budget, 0);
    const std::unique_ptr<Picture> preview = DecodeRawPreview(dng, Need(1, 1), nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_LT(budget.Peak(), kOneTileBuffer);
  }
}

// ---------------------------------------------------------------------------------------------
// Metadata, in each of the layouts the raws keep it in.

constexpr const char* kShotAt = "2024:05:06 07:08:09";

std::string Text(const std::optional<ExifTree>& tree, std::size_t dir, std::uint16_t tag) {
  const ExifEntry* entry = tree ? tree->Find(dir, tag) : nullptr;
  if (entry == nullptr) return "-";
  std::string text(entry->value.begin(), entry->value.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// IFD0 with Make and Model, the Exif directory with DateTimeOriginal, as one TIFF stream.
std::vector<std::uint8_t> CameraTiff(std::uint16_t version, bool with_raw_private_tags) {
  TiffBuilder tiff(version);
  const std::size_t ifd0 = tiff.AddDirectory();
  tiff.Ascii(ifd0, 0x010F, "Pixtrel");
  tiff.Ascii(ifd0, 0x0110, "Test camera");
  if (with_raw_private_tags) {
    // Panasonic's full-size JPEG (tag 0x2E), Sony's private data, a DNG colour matrix: left out,
    // or the block would exceed what any output can carry and lose everything.
    tiff.Bytes(ifd0, 0x002E, 7, std::vector<std::uint8_t>(100000, 0xAB));
    tiff.Longs(ifd0, 0x7200, {1234});
    tiff.Rationals(ifd0, 0xC621, 10,
                   std::vector<std::pair<std::int32_t, std::uint32_t>>(9, {1, 1}));
  }
  const std::size_t exif = tiff.AddDirectory();
  tiff.PointTo(ifd0, 0x8769, exif);
  tiff.Ascii(exif, 0x9003, kShotAt);
  return tiff.Build();
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<std::uint8_t> BigEndian32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::vector<std::uint8_t> Box(const std::string& type, const std::vector<std::uint8_t>& body) {
  return Join({BigEndian32(static_cast<std::uint32_t>(8 + body.size())),
               std::vector<std::uint8_t>(type.begin(), type.end()), body});
}

struct MetadataCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

void PrintTo(const MetadataCase& c, std::ostream* os) { *os << c.name; }

std::vector<MetadataCase> MetadataCases() {
  DngLayout dng = SceneDng();
  dng.make = "Pixtrel";
  dng.model = "Test camera";
  dng.date_time_original = kShotAt;
  // CR3: Canon's uuid box in moov, IFD0 in CMT1 and the Exif directory in CMT2.
  TiffBuilder cmt1;
  const std::size_t ifd0 = cmt1.AddDirectory();
  cmt1.Ascii(ifd0, 0x010F, "Pixtrel");
  cmt1.Ascii(ifd0, 0x0110, "Test camera");
  TiffBuilder cmt2;
  cmt2.Ascii(cmt2.AddDirectory(), 0x9003, kShotAt);
  const std::vector<std::uint8_t> canon_uuid = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                                0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
  const std::vector<std::uint8_t> cr3 = Join(
      {Box("ftyp", {'c', 'r', 'x', ' ', 0, 0, 0, 1, 'c', 'r', 'x', ' '}),
       Box("moov",
           Box("uuid", Join({canon_uuid, Box("CMT1", cmt1.Build()), Box("CMT2", cmt2.Build())})))});
  // RAF: its header, with the offset and length of the camera's JPEG at 84.
  PhotoMetadata jpeg_exif;
  jpeg_exif.exif = CameraTiff(42, false);
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(MarkedScene(16, 12), 90, &jpeg_exif);
  std::vector<std::uint8_t> raf(100, 0);
  const std::string magic = "FUJIFILMCCD-RAW 0201FF383501";
  std::copy(magic.begin(), magic.end(), raf.begin());
  const std::vector<std::uint8_t> where = Join({BigEndian32(100), BigEndian32(jpeg.size())});
  std::copy(where.begin(), where.end(), raf.begin() + 84);
  raf.insert(raf.end(), jpeg.begin(), jpeg.end());
  // MRW: blocks after its header; the TIFF block after another one.
  const std::vector<std::uint8_t> tiff = CameraTiff(42, false);
  const std::vector<std::uint8_t> blocks = Join({{0, 'P', 'R', 'D'},
                                                 BigEndian32(4),
                                                 {1, 2, 3, 4},
                                                 {0, 'T', 'T', 'W'},
                                                 BigEndian32(tiff.size()),
                                                 tiff});
  const std::vector<std::uint8_t> mrw =
      Join({{0, 'M', 'R', 'M'}, BigEndian32(blocks.size()), blocks});
  return {
      {"dng", MakeDng(dng)},
      {"orf_version_ro", CameraTiff(0x4F52, false)},
      {"rw2_version_with_its_private_tags", CameraTiff(0x55, true)},
      {"cr3_boxes", cr3},
      {"raf_jpeg", raf},
      {"mrw_tiff_block", mrw},
  };
}

class RawMetadata : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(RawMetadata, ExifOfEachLayoutIsCarried) {
  const MetadataCase& c = GetParam();
  const PhotoMetadata metadata = ReadRawMetadata(c.bytes);
  EXPECT_TRUE(metadata.icc.empty());
  const std::optional<ExifTree> tree = ReadExifTree(metadata.exif);
  ASSERT_TRUE(tree) << "no EXIF";
  EXPECT_EQ(Text(tree, ExifTree::kIfd0, 0x010F), "Pixtrel");
  EXPECT_EQ(Text(tree, ExifTree::kIfd0, 0x0110), "Test camera");
  EXPECT_EQ(Text(tree, ExifTree::kExifIfd, 0x9003), kShotAt);
  for (const ExifEntry& e : tree->entries[ExifTree::kIfd0]) {
    EXPECT_TRUE(e.tag >= 0x00FE && !(e.tag >= 0x7000 && e.tag <= 0x7FFF) && e.tag < 0xC612)
        << "raw's own tag 0x" << std::hex << e.tag << " carried";
  }
  // What an output gets of it.
  EXPECT_FALSE(MetadataForOutput(metadata, 32, 24, false).exif.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RawMetadata, ::testing::ValuesIn(MetadataCases()),
                         [](const ::testing::TestParamInfo<MetadataCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(RawMetadata, XmpOfIfd0IsCarried) {
  DngLayout layout = SceneDng();
  layout.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  EXPECT_EQ(ReadRawMetadata(MakeDng(layout)).xmp, layout.xmp);
}

}  // namespace
}  // namespace pixtrel::imaging
