// WMF and EMF playback: reference drawings, real files from office documents, corrupted files and
// small generated files that show one trap each.

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/metafile/metafile.h"
#include "imaging/pixel_budget.h"
#include "tests/support/emf_file.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using pixtrel::testing::ReadBytes;

// Text playback fills the font caches of the drawing library for the life of the process; release
// them at the end so that the leak checker of sanitizer builds sees only real leaks.
class ReleaseFontCaches : public ::testing::Environment {
 public:
  // googletest calls this once, after the last test has finished, so the pictures and canvases the
  // tests held as locals are gone by then. That order matters because cairo's reset may only run
  // while no cairo object is still in use.
  void TearDown() override { cairo_debug_reset_static_data(); }
};
// googletest takes ownership of the environment, so nothing here may delete it. Registering it
// from a namespace-scope initialiser puts it in place before the tests run, without a main
// function of our own.
const auto* const kReleaseFontCaches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace
}  // namespace pixtrel::imaging

// The font configuration library keeps its configuration until exit unless the process tears it
// down, which the drawing library never does; the leak checker of sanitizer builds calls this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace pixtrel::imaging {
namespace {

// The match is exact and case-sensitive, and any extension other than ".wmf" goes to the EMF
// decoder. The file's bytes are freed on return, while callers go on to draw the picture, so the
// picture has to hold whatever it needs by itself.
std::unique_ptr<Picture> DecodeByExtension(const fs::path& path) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  Bytes data(bytes.data(), bytes.size());
  return path.extension() == ".wmf" ? DecodeWmf(data) : DecodeEmf(data);
}

// An empty TEST_OUTPUT_DIR counts as unset, and both cases fall back to the current directory.
fs::path OutputDir() {
  const char* dir = std::getenv("TEST_OUTPUT_DIR");
  return dir && *dir ? fs::path(dir) : fs::current_path();
}

// Writes ours | reference side by side for a person to look at.
void WriteSideBySide(const Bitmap& ours, const pixtrel::testing::Rgba& ref, const fs::path& path) {
  // The 4 extra columns are a gap between the two images; the right-hand one therefore starts at
  // column ours.Width() + 4.
  int w = ours.Width() + 4 + ref.width;
  int h = std::max(ours.Height(), ref.height);
  // The mid-grey fill stays visible in the gap and below the shorter image, so a difference in
  // height shows up as a grey area and not as part of a drawing.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 0x80);
  for (int y = 0; y < ours.Height(); ++y) {
    for (int x = 0; x < ours.Width(); ++x) {
      const std::uint8_t* p = ours.Pixel(x, y);
      std::uint8_t* q = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // Bitmap stores a pixel as blue, green, red, alpha, while the PNG rows are red, green, blue,
      // so bytes 0 and 2 change places.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const std::uint8_t* p = &ref.pixels[(static_cast<std::size_t>(y) * ref.width + x) * 4];
      std::uint8_t* q = &rgb[(static_cast<std::size_t>(y) * w + ours.Width() + 4 + x) * 3];
      // The reference is already in red, green, blue order, so its first three bytes are copied
      // directly and its alpha is dropped.
      std::memcpy(q, p, 3);
    }
  }
  // libpng's simplified API needs the structure zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  // The stride w * 3 matches rows packed without padding. A failed ASSERT in a helper returns from
  // the helper only, so the calling test records the failure and carries on with its own checks.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr))
      << image.message;
}

// Alpha is byte 3 of a pixel. The tests call this after drawing to make sure playback left no
// transparent hole; a canvas without pixels passes.
bool AllOpaque(const Bitmap& canvas) {
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Pixel(x, y)[3] != 0xFF) return false;
    }
  }
  return true;
}

// Opaque, and different from both black and white, so the usual paper and ink colours of a
// metafile can be told from untouched canvas.
constexpr std::uint32_t kGrey = 0xFF808080;

// Pixels that are not the grey the canvas was filled with: white paint counts as drawing.
int CountPainted(const Bitmap& canvas) {
  int count = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Argb(x, y) != kGrey) ++count;
    }
  }
  return count;
}

// --- reference drawings -------------------------------------------------------------------------

struct ReferenceCase {
  // Both names are relative to the corpus folder. The test name is cut out of this one by
  // position, see the instantiation below.
  const char* file;
  const char* reference;
  int width;  // the picture's own size at 96 pixels per inch
  int height;
  double max_differing;  // fraction of pixels allowed to differ clearly from the reference
};

class MetafileReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// Checks the picture's own size first, then draws it at the size of the reference and counts the
// pixels that are clearly off. A share of differing pixels is allowed, not an exact match, because
// two renderers place edges and smooth them differently.
TEST_P(MetafileReferenceTest, LooksLikeReference) {
  PIXTREL_REQUIRE_CORPORA("pillow-selection");
  const ReferenceCase& c = GetParam();
  std::unique_ptr<Picture> picture = DecodeByExtension(corpora_dir / c.file);
  EXPECT_EQ(picture->Width(), c.width);
  EXPECT_EQ(picture->Height(), c.height);

  pixtrel::testing::Rgba ref = pixtrel::testing::ReadPngRgba(corpora_dir / c.reference);
  // The canvas takes its size from the reference and not from the picture, so the two can be
  // compared pixel by pixel even if the picture has to be scaled.
  Bitmap canvas(ref.width, ref.height);
  picture->Draw(canvas, {0, 0, ref.width, ref.height});
  // Written before the comparison, so the image is there to look at when the checks below fail.
  WriteSideBySide(canvas, ref, OutputDir() / (std::string("metafile_") + c.file + "_vs_ref.png"));
  EXPECT_TRUE(AllOpaque(canvas));

  int differing = 0;
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const std::uint8_t* p = canvas.Pixel(x, y);
      const std::uint8_t* r = &ref.pixels[(static_cast<std::size_t>(y) * ref.width + x) * 4];
      // The largest of the three channel differences decides, with the channel orders matched up:
      // p is blue first, r is red first. The bytes are promoted to int before subtracting, so a
      // negative difference is kept for abs. A difference of exactly 64 still passes.
      int diff = std::max({std::abs(p[2] - r[0]), std::abs(p[1] - r[1]), std::abs(p[0] - r[2])});
      if (diff > 64) ++differing;
    }
  }
  // Computed in double, since an integer division would give 0 for anything short of every pixel.
  // With a limit of 0.01, a 100 x 100 reference may have 100 differing pixels.
  double fraction = double(differing) / (double(ref.width) * ref.height);
  EXPECT_LE(fraction, c.max_differing) << differing << " pixels differ";
}

// The name generator skips the 8 characters of "drawing." and takes the next 3, giving "wmf" and
// "emf". A file with another base name needs a different rule, as test names must be unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(
    Pillow, MetafileReferenceTest,
    // The WMF reference puts the outline one pixel further in on some sides.
    ::testing::Values(ReferenceCase{"drawing.wmf", "drawing_wmf_ref.png", 110, 110, 0.05},
                      ReferenceCase{"drawing.emf", "drawing_emf_ref.png", 110, 110, 0.01}),
    [](const auto& info) { return std::string(info.param.file).substr(8, 3); });

// --- real files
// -----------------------------------------------------------------------------------

std::vector<fs::path> MetafilesUnder(const fs::path& dir) {
  // Subfolders are searched too, and only lower-case extensions match. The list is sorted because
  // directory iteration has no defined order, and the tests should report files in the same order
  // on every machine.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".wmf" || ext == ".emf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MetafileCorpus, EveryOfficeFileLoadsAndDraws) {
  PIXTREL_REQUIRE_CORPORA("apache-poi-metafiles");
  std::vector<fs::path> files = MetafilesUnder(corpora_dir);
  // The exact count makes an incomplete corpus fail here; otherwise the loop would simply test
  // fewer files and pass.
  ASSERT_EQ(files.size(), 16u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    std::unique_ptr<Picture> picture;
    // The pointer is declared outside because the macro wraps its statement in a block of its own.
    // An exception ends the whole test, as the lines below would otherwise use a null picture.
    ASSERT_NO_THROW(picture = DecodeByExtension(path));
    ASSERT_GT(picture->Width(), 0);
    ASSERT_GT(picture->Height(), 0);
    // At most 400 pixels on the long side, the aspect ratio kept.
    double scale = std::min(1.0, 400.0 / std::max(picture->Width(), picture->Height()));
    // The scale is capped at 1, so small pictures are not enlarged. The lower bound of 1 matters
    // for very flat ones: 1000 x 2 gives a scale of 0.4, so 400 wide, and a height of 0.8 that
    // would be cut to 0.
    int w = std::max(1, int(picture->Width() * scale)),
        h = std::max(1, int(picture->Height() * scale));
    // The extra 20 pixels leave a grey margin of 10 on each side of the destination, which the
    // checks below use to detect paint that escapes it.
    Bitmap canvas = pixtrel::testing::SolidBitmap(w + 20, h + 20, kGrey);
    ASSERT_NO_THROW(picture->Draw(canvas, {10, 10, 10 + w, 10 + h}));
    EXPECT_TRUE(AllOpaque(canvas));
    // More than one percent of the destination must have changed. Below 100 pixels the integer
    // division gives 0, and a single painted pixel is then enough.
    EXPECT_GT(CountPainted(canvas), w * h / 100) << "nothing was drawn";
    // Nothing is painted outside the destination.
    for (int x = 0; x < canvas.Width(); ++x) {
      // Rows 0 and Height() - 1 belong to the margin, so they must still hold the exact fill
      // colour.
      EXPECT_EQ(canvas.Argb(x, 0), kGrey);
      EXPECT_EQ(canvas.Argb(x, canvas.Height() - 1), kGrey);
    }
    // Unlike the reference test, which writes its image on every run, this one writes images only
    // when the variable is set.
    if (std::getenv("TEST_OUTPUT_DIR")) {
      pixtrel::testing::Rgba none;
      WriteSideBySide(canvas, none,
                      OutputDir() / ("metafile_" + path.filename().string() + ".png"));
    }
  }
}

// Either outcome is accepted for a damaged file: it draws and leaves the canvas opaque, or it is
// refused with an ImageError. Any other exception type passes the catch below and fails the test.
// The printed lines show which way each file went.
TEST(MetafileCorpus, CorruptedEmfFailsCleanly) {
  PIXTREL_REQUIRE_CORPORA("emf-corrupted");
  std::vector<fs::path> files = MetafilesUnder(corpora_dir);
  ASSERT_EQ(files.size(), 21u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    try {
      std::unique_ptr<Picture> picture = DecodeByExtension(path);
      Bitmap canvas(200, 200);
      picture->Draw(canvas, {0, 0, 200, 200});
      EXPECT_TRUE(AllOpaque(canvas));
      std::printf("drawn: %s\n", path.filename().c_str());
    } catch (const ImageError& e) {
      // A refusal has to carry a real explanation; more than 10 characters rules out an empty or
      // token message.
      EXPECT_GT(std::strlen(e.what()), 10u);
      std::printf("refused: %s: %s\n", path.filename().c_str(), e.what());
    }
  }
}

// --- generated files
// ------------------------------------------------------------------------------

using testing::ByteVec;
using testing::Emf;
using testing::EmfRecord;
using testing::Put16;
using testing::Put32;

// A WMF record gives its size in 16-bit words and counts its own header, which is 3 words: two for
// the size and one for the function. Four parameters make 7 words, or 14 bytes. Parameters are
// written in file order, which for drawing calls is the reverse of the usual argument order: a
// rectangle (0x041B) is bottom, right, top, left.
ByteVec WmfRecord(std::uint16_t function, std::initializer_list<std::uint16_t> params) {
  ByteVec r;
  Put32(r, static_cast<std::uint32_t>(3 + params.size()));
  Put16(r, function);
  for (std::uint16_t p : params) Put16(r, p);
  return r;
}

// A placeable WMF with a 1000 x 1000 box at 1000 units per inch: 96 x 96 pixels.
ByteVec Wmf(const std::vector<ByteVec>& records, std::uint16_t objects = 4) {
  // First comes the 22-byte placeable header: key, handle, box, units per inch, reserved field and
  // checksum. The checksum is left at 0, so these files load only in a decoder that does not
  // insist on it.
  ByteVec b;
  Put32(b, 0x9AC6CDD7);
  for (std::uint16_t v : {0, 0, 0, 1000, 1000, 1000}) Put16(b, v);
  Put32(b, 0);
  Put16(b, 0);
  // The standard header follows: type 1, a header length of 9 words and version 0x300. The file
  // size and largest record size stay 0; the object count is a parameter so that a test can claim
  // an extreme one.
  for (std::uint16_t v : {1, 9, 0x300}) Put16(b, v);
  Put32(b, 0);
  Put16(b, objects);
  Put32(b, 0);
  Put16(b, 0);
  for (const ByteVec& r : records) b.insert(b.end(), r.begin(), r.end());
  // The closing record has function 0 and no parameters, so it is 6 bytes long. The truncation
  // test below relies on that length.
  ByteVec eof = WmfRecord(0, {});
  b.insert(b.end(), eof.begin(), eof.end());
  return b;
}

// These are ARGB values as Argb() returns them. WMF colour parameters put red in the low byte
// instead, so red appears there as the words 0x00FF, 0.
constexpr std::uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;
// EMF records that select a solid red brush and no pen.
std::vector<ByteVec> RedBrush() { return testing::SolidBrush(0xFF0000); }

// The order is kept, which matters because records act in sequence: a brush has to be selected
// before the shape it fills.
std::vector<ByteVec> Concat(std::vector<ByteVec> a, const std::vector<ByteVec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 2 x 2 24-bit DIB: bottom row blue, red; top row white, black.
ByteVec Dib2x2() {
  // The header is 40 bytes, and its positive height means that rows run from the bottom up. A row
  // of two 3-byte pixels takes 6 bytes and is padded to 8, as DIB rows end on a multiple of 4, so
  // the pixel data is 16 bytes and the whole bitmap 56. Pixels are stored blue first.
  ByteVec b;
  for (std::uint32_t v : {40u, 2u, 2u}) Put32(b, v);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (std::uint8_t v : {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}) b.push_back(v);
  for (std::uint8_t v : {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}) b.push_back(v);
  return b;
}

struct Probe {
  int x;
  int y;
  std::uint32_t argb;
};

struct DrawCase {
  // Used unchanged as the test name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  ByteVec file;
  bool wmf;
  std::vector<Probe> probes;  // on a 100 x 100 canvas with the picture drawn over all of it
};

class MetafileDrawTest : public ::testing::TestWithParam<DrawCase> {};

// Probes are compared exactly, so they belong well inside or outside a shape, away from smoothed
// edges. A point that no record paints is expected to be white.
TEST_P(MetafileDrawTest, PaintsWhereRecordsSay) {
  const DrawCase& c = GetParam();
  Bytes data(c.file.data(), c.file.size());
  std::unique_ptr<Picture> picture = c.wmf ? DecodeWmf(data) : DecodeEmf(data);
  Bitmap canvas(100, 100);
  picture->Draw(canvas, {0, 0, 100, 100});
  EXPECT_TRUE(AllOpaque(canvas));
  for (const Probe& p : c.probes) {
    EXPECT_EQ(canvas.Argb(p.x, p.y), p.argb) << "at " << p.x << "," << p.y;
  }
}

ByteVec StretchDiBits(int x, int y, int cx, int cy) {
  ByteVec dib = Dib2x2();
  // Bitmap info at 80 (40 bytes), bits at 120 (16 bytes).
  ByteVec tail(dib.begin(), dib.end());
  // The offsets count from the start of the record: 8 bytes of type and size plus 18 fields of 4
  // bytes make 80, where the bitmap header begins, and 40 more reach the pixels. A field added or
  // removed here moves both. 0xCC0020 is the raster operation for a plain copy.
  return EmfRecord(81,
                   {0, 0, 0, 0, std::uint32_t(x), std::uint32_t(y), 0, 0, 2, 2, 80, 40, 120, 16, 0,
                    0xCC0020, std::uint32_t(cx), std::uint32_t(cy)},
                   tail);
}

// META_DIBSTRETCHBLT of the 2 x 2 bitmap onto (0, 0)-(1000, 1000), copying.
ByteVec WmfDibStretchBlt() {
  ByteVec dib = Dib2x2();
  ByteVec r;
  // The size is again in words: 3 for the header, 10 parameters and 56 / 2 = 28 for the bitmap, 41
  // in all. The bitmap must have an even length for this to hold.
  Put32(r, static_cast<std::uint32_t>(3 + 10 + dib.size() / 2));
  Put16(r, 0x0B41);
  // The raster operation comes first, low word before high word, then source height and width,
  // source y and x, and the same four for the destination.
  for (std::uint16_t v : {0x0020, 0x00CC, 2, 2, 0, 0, 1000, 1000, 0, 0}) Put16(r, v);
  r.insert(r.end(), dib.begin(), dib.end());
  return r;
}

// Gives the raw bit pattern of each float, as world transform records store it. memcpy reads the
// bits without breaking the aliasing rules.
ByteVec FloatBits(std::initializer_list<float> values) {
  ByteVec b;
  for (float f : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(b, bits);
  }
  return b;
}

// Probe positions follow from the records. The world transform doubles 10..20 to 20..40, so 30 is
// red while 15 and 45 are white. A window of 10 mapped onto a viewport of 100 moves x = 5 to 50,
// so only the right half is filled. Red XORed with white paper gives 0xFF00FFFF, with alpha
// untouched. In the WMF object case a new object takes the lowest free slot: the white brush gets
// 0, the pen 1, and the red brush gets 0 again after the deletion.
INSTANTIATE_TEST_SUITE_P(
    Generated, MetafileDrawTest,
    ::testing::Values(
        DrawCase{"rectangle",
                 Emf(Concat(RedBrush(), {EmfRecord(43, {10, 20, 50, 60})})),
                 false,
                 {{30, 40, kRed}, {5, 5, kWhite}, {70, 70, kWhite}, {30, 70, kWhite}}},
        DrawCase{"intersect_clip",
                 Emf(Concat(RedBrush(),
                            {EmfRecord(30, {0, 0, 30, 100}), EmfRecord(43, {0, 0, 100, 100})})),
                 false,
                 {{20, 50, kRed}, {40, 50, kWhite}, {90, 90, kWhite}}},
        DrawCase{"exclude_clip",
                 Emf(Concat(RedBrush(),
                            {EmfRecord(29, {40, 40, 60, 60}), EmfRecord(43, {0, 0, 100, 100})})),
                 false,
                 {{50, 50, kWhite}, {20, 50, kRed}, {50, 80, kRed}}},
        DrawCase{
            "restore_dc_drops_clip",
            Emf(Concat(RedBrush(), {EmfRecord(33, {}), EmfRecord(30, {0, 0, 10, 10}),
                                    EmfRecord(34, {0xFFFFFFFF}), EmfRecord(43, {0, 0, 100, 100})})),
            false,
            {{50, 50, kRed}, {5, 5, kRed}}},
        DrawCase{"world_transform_scales",
                 Emf(Concat(RedBrush(), {EmfRecord(35, {}, FloatBits({2, 0, 0, 2, 0, 0})),
                                         EmfRecord(43, {10, 10, 20, 20})})),
                 false,
                 {{30, 30, kRed}, {15, 15, kWhite}, {45, 45, kWhite}}},
        DrawCase{
            "anisotropic_window_maps_onto_viewport",
            Emf(Concat(RedBrush(), {EmfRecord(17, {8}), EmfRecord(9, {10, 10}),
                                    EmfRecord(11, {100, 100}), EmfRecord(43, {5, 0, 10, 10})})),
            false,
            {{75, 50, kRed}, {25, 50, kWhite}}},
        DrawCase{"emf_plus_comment_skipped",
                 Emf(Concat(RedBrush(), {EmfRecord(70, {12, 0x2B464D45, 0xFFFFFFFF, 0xFFFFFFFF}),
                                         EmfRecord(43, {0, 0, 50, 50})})),
                 false,
                 {{25, 25, kRed}, {75, 75, kWhite}}},
        DrawCase{"stretch_dib_bits",
                 Emf({StretchDiBits(0, 0, 100, 100)}),
                 false,
                 {{25, 75, kBlue}, {75, 75, kRed}, {25, 25, kWhite}, {75, 25, 0xFF000000}}},
        DrawCase{"xor_pen_keeps_canvas_opaque",
                 Emf(Concat(RedBrush(), {EmfRecord(20, {7}), EmfRecord(43, {0, 0, 50, 50})})),
                 false,
                 {{25, 25, 0xFF00FFFF}, {75, 75, kWhite}}},
        DrawCase{"wmf_window_and_objects",
                 Wmf({WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {1000, 1000}),
                      // white background over the whole window, so the frame is the window
                      WmfRecord(0x02FC, {0, 0xFFFF, 0x00FF, 0}), WmfRecord(0x012D, {0}),
                      WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),
                      WmfRecord(0x041B, {1000, 1000, 0, 0}),
                      // slot 0 freed, so the red brush takes it again
                      WmfRecord(0x01F0, {0}), WmfRecord(0x02FC, {0, 0x00FF, 0, 0}),
                      WmfRecord(0x012D, {0}), WmfRecord(0x041B, {1000, 1000, 500, 500})}),
                 true,
                 {{75, 75, kRed}, {25, 25, kWhite}, {25, 75, kWhite}}},
        DrawCase{"wmf_dib_stretch_blt",
                 Wmf({WmfDibStretchBlt()}),
                 true,
                 {{25, 25, kWhite}, {75, 25, 0xFF000000}, {25, 75, kBlue}, {75, 75, kRed}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A metafile is played at the size of the box it is drawn into, whatever its frame: a frame of
// 12000 x 16800 pixels drawn into 64 x 64 takes the canvas and nothing else, and gives the pixels
// of the same drawing in a frame of 120 x 168.
TEST(MetafileGenerated, LargeFrameIsPlayedAtTheSizeOfItsBox) {
  // Frame and rectangle grow by the same factor, so the rectangle spans a quarter to three
  // quarters of the frame both ways. In a 64 x 64 box that is 16..48, on whole pixels at either
  // scale.
  const auto drawing = [](int scale) {
    return Emf(
        Concat(RedBrush(), {EmfRecord(43, {30u * scale, 42u * scale, 90u * scale, 126u * scale})}),
        8, 120 * scale, 168 * scale);
  };
  const ByteVec large = drawing(100);
  const ByteVec small = drawing(1);
  std::unique_ptr<Picture> picture = DecodeEmf(Bytes(large.data(), large.size()));
  ASSERT_EQ(picture->Width(), 12000);
  ASSERT_EQ(picture->Height(), 16800);
  // The limit of 2^40 bytes is far above anything needed here, so the budget only measures.
  // Playing at the frame's own size would take 12000 x 16800 x 4 bytes, about 806 million.
  PixelBudget budget(std::uint64_t{1} << 40);
  Bitmap canvas;
  {
    // The scope covers this one drawing, so the reference made afterwards does not count towards
    // the peak. The canvas is declared outside because it is still compared later.
    const PixelBudget::Scope scope(budget, 0);
    canvas = DrawOnWhite(*picture, 64, 64, {0, 0, 64, 64});
  }
  // Exact equality, 16384 bytes, proves that no intermediate bitmap was charged beside the canvas.
  EXPECT_EQ(budget.Peak(), 64u * 64 * 4);
  const Bitmap reference =
      DrawOnWhite(*DecodeEmf(Bytes(small.data(), small.size())), 64, 64, {0, 0, 64, 64});
  EXPECT_EQ(std::memcmp(canvas.Data(), reference.Data(), 64 * 64 * 4), 0);
  EXPECT_EQ(canvas.Argb(32, 32), kRed);
  EXPECT_EQ(canvas.Argb(8, 8), kWhite);
}

TEST(MetafileGenerated, TextIsDrawnAtItsReference) {
  // A 40-pixel font, text "HH" with its top-left corner at (10, 10).
  ByteVec font;
  // Object index 1, then the start of the font description. The negative height asks for a
  // character height of 40, not a cell height; 700 is bold. The resize below fills the 92-byte
  // description with zeros after the 4-byte index.
  for (std::uint32_t v : {1u, std::uint32_t(-40), 0u, 0u, 0u, 700u, 0u}) Put32(font, v);
  font.resize(4 + 92, 0);
  ByteVec text;
  for (std::uint32_t v : {0u, 0u, 0u, 0u, 1u, 0u, 0u}) Put32(text, v);  // bounds, mode, scales
  // Reference point, character count, then the string's offset from the start of the record: 8
  // bytes of header plus 7 + 10 fields of 4 bytes make 76, exactly where the two letters are
  // appended.
  for (std::uint32_t v : {10u, 10u, 2u, 76u, 0u, 0u, 0u, 0u, 0u, 0u}) Put32(text, v);
  Put16(text, 'H');
  Put16(text, 'H');
  ByteVec record_font = EmfRecord(82, {});
  record_font.insert(record_font.end(), font.begin(), font.end());
  // The record was built with a header only, so its size must be corrected after the data is
  // appended. Size follows the 4-byte type, and patching its lowest byte is enough while the
  // record stays below 256 bytes: 104 here, 80 for the text.
  record_font[4] = static_cast<std::uint8_t>(record_font.size());
  ByteVec record_text = EmfRecord(84, {});
  record_text.insert(record_text.end(), text.begin(), text.end());
  record_text[4] = static_cast<std::uint8_t>(record_text.size());
  // The font has to be created before record 37 selects it by its index, and both must precede the
  // text. Record 18 with 1 makes the text background transparent.
  ByteVec file = Emf({record_font, EmfRecord(37, {1}), EmfRecord(18, {1}), record_text});
  std::unique_ptr<Picture> picture = DecodeEmf(Bytes(file.data(), file.size()));
  Bitmap canvas(100, 100);
  picture->Draw(canvas, {0, 0, 100, 100});
  // The bounds start inside out so that the first dark pixel sets all four. If none is found they
  // stay that way, and the check on the count fails.
  int left = 100, top = 100, right = -1, bottom = -1, dark = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The low byte is blue, which is enough to tell black letters from white paper; the
      // threshold at half leaves out the faint pixels of smoothed edges.
      if ((canvas.Argb(x, y) & 0xFF) >= 128) continue;
      ++dark;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(dark, 100);
  // Top alignment: the cell starts at the reference, the capitals a little below it.
  EXPECT_GE(left, 10);
  EXPECT_LE(left, 16);
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 24);
  EXPECT_LE(bottom, 52);
  // Two bold capitals from x = 10 reach well past 50; letters drawn on top of each other would
  // not.
  EXPECT_GT(right, 50);
}

struct HostileCase {
  const char* name;
  ByteVec file;
  bool wmf;
  const char* message;  // part of the expected error, or "" when the file must load and draw
};

class MetafileHostileTest : public ::testing::TestWithParam<HostileCase> {};

// Decoding and drawing share one lambda because a fault may be reported at either stage. An
// ImageError must contain the expected text, so a file refused for a different reason fails too,
// and any other exception type escapes the catch and fails the test.
TEST_P(MetafileHostileTest, FailsCleanlyOrDraws) {
  const HostileCase& c = GetParam();
  Bytes data(c.file.data(), c.file.size());
  auto decode_and_draw = [&] {
    std::unique_ptr<Picture> picture = c.wmf ? DecodeWmf(data) : DecodeEmf(data);
    Bitmap canvas(64, 64);
    picture->Draw(canvas, {0, 0, 64, 64});
    EXPECT_TRUE(AllOpaque(canvas));
  };
  if (*c.message == 0) {
    EXPECT_NO_THROW(decode_and_draw());
    return;
  }
  try {
    decode_and_draw();
    FAIL() << "no error";
  } catch (const ImageError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// The drop must not exceed the file's length, as the subtraction is unsigned and would wrap.
ByteVec Truncated(ByteVec b, std::size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

// The first restore goes back n levels at once and empties the stack; the second then finds
// nothing to restore and has to be harmless.
std::vector<ByteVec> ManySaves(int n) {
  std::vector<ByteVec> records(n, EmfRecord(33, {}));
  records.push_back(EmfRecord(34, {std::uint32_t(-n)}));
  records.push_back(EmfRecord(34, {std::uint32_t(-1)}));
  return records;
}

// Several numbers are chosen to wrap in 32 bits: 0x40000000 polygon counts of 4 bytes come to
// 2^32, and a bitmap offset of 0xFFFFFFF0 plus 16 bytes ends at 0, so a naive range check would
// accept both. The EMF truncation removes the 20-byte end record and 16 bytes of the 24-byte
// rectangle, leaving just its type and size. The WMF one removes the 6-byte end record and two
// parameters.
INSTANTIATE_TEST_SUITE_P(
    Generated, MetafileHostileTest,
    ::testing::Values(
        HostileCase{"emf_record_runs_past_end",
                    Truncated(Emf({EmfRecord(43, {0, 0, 10, 10})}), 20 + 16), false,
                    "past the end of the file"},
        HostileCase{"wmf_record_runs_past_end",
                    Truncated(Wmf({WmfRecord(0x041B, {10, 10, 0, 0})}), 6 + 4), true,
                    "past the end of the file"},
        HostileCase{"emf_record_size_not_multiple_of_4",
                    [] {
                      ByteVec b = Emf({EmfRecord(43, {0, 0, 10, 10})});
                      // The file header takes 88 bytes, so the first record's size starts at byte
                      // 92. Its value was 24; 23 is no multiple of 4.
                      b[88 + 4] = 23;
                      return b;
                    }(),
                    false, "invalid size"},
        HostileCase{"emf_huge_polygon_count",
                    Emf({EmfRecord(8, {0, 0, 0, 0, 0x40000000, 0x40000000, 4})}), false,
                    "polygon count runs past the record"},
        HostileCase{"emf_huge_point_count",
                    Emf({EmfRecord(86, {0, 0, 0, 0, 0xFFFFFFFF, 0})}), false,
                    "point count runs past the record"},
        HostileCase{"wmf_huge_object_count_and_polygons",
                    Wmf({WmfRecord(0x0538, {0xFFFF, 0xFFFF, 0xFFFF})}, 0xFFFF), true,
                    "polygon count runs past the record"},
        HostileCase{"emf_object_indices_out_of_range",
                    Emf({EmfRecord(39, {0xFFFFFF, 0, 0xFF, 0}), EmfRecord(37, {0xFFFFFF}),
                         EmfRecord(37, {0x7FFFFFFF}), EmfRecord(40, {0xFFFFFFFF}),
                         EmfRecord(43, {0, 0, 10, 10})},
                        0xFFFF),
                    false, ""},
        HostileCase{"emf_deep_save_dc", Emf(ManySaves(50000)), false, ""},
        HostileCase{"emf_huge_coordinates",
                    Emf({EmfRecord(43, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF}),
                         EmfRecord(35, {}, FloatBits({1e30f, 0, 0, 1e30f, 0, 0})),
                         EmfRecord(42, {0, 0, 0x7FFFFFFF, 10}),
                         EmfRecord(45, {0, 0, 10, 10, 0x7FFFFFFF, 0, 0, 0x80000000})}),
                    false, ""},
        HostileCase{"emf_bitmap_outside_record",
                    Emf({EmfRecord(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 0xFFFFFFF0, 16, 0,
                                        0xCC0020, 10, 10})}),
                    false, "bitmap lies outside the record"},
        HostileCase{"emf_bitmap_too_large",
                    [] {
                      // Bytes 4 to 7 of the bitmap header hold the width, lowest byte first. The
                      // pixel data stays at 16 bytes, so the claimed size has to be refused before
                      // memory is reserved for it.
                      ByteVec dib = Dib2x2();
                      dib[4] = dib[5] = dib[6] = 0;
                      dib[7] = 0x40;  // width 2^30
                      return Emf({EmfRecord(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0,
                                                 0xCC0020, 10, 10},
                                            dib)});
                    }(),
                    false, "exceed"},
        HostileCase{"not_an_emf", ByteVec(200, 0x41), false, "Not an EMF file"},
        HostileCase{"not_a_wmf", ByteVec(200, 0x41), true, "Not a WMF file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrel::imaging
