// Photos with colour profiles through a run: converted to sRGB where the output does not carry the
// profile, checked against lcms2's own command-line tools; photos already in sRGB (or without a
// profile) written byte for byte as before; profiles that are broken or do not fit the pixels
// leave the photo as it is.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_batch.h"
#include "imaging/codecs/bmp.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/tiff.h"
#include "imaging/colour.h"
#include "imaging/metadata.h"
#include "tests/imaging/heif_files.h"
#include "tests/support/jpeg_files.h"
#include "tests/support/profiles.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

namespace fs = std::filesystem;
using imaging::Bitmap;
using imaging::ByteBuffer;
using testing::RecordingLog;
using testing::TempDir;

// ---------------------------------------------------------------------------------------------
// Profiles: the ones Debian ships (scripts/install-deps.sh installs them), and Display P3 made
// from its published primaries.

constexpr const char* kAdobeRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
constexpr const char* kProPhoto = "/usr/share/color/icc/colord/ProPhotoRGB.icc";
constexpr const char* kSwop = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kGreyLStar = "/usr/share/color/icc/Gray-CIE_L.icc";

// A grey profile of gamma 1.0: grey codes of linear light.
ByteBuffer LinearGrey() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
  ByteBuffer icc = testing::SavedProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return icc;
}

// ---------------------------------------------------------------------------------------------
// Photos: colour charts of square patches, in the containers the tools read.

using Colour = std::array<std::uint8_t, 4>;  // samples in file order: R, G, B or C, M, Y, K

// Every combination of `levels` for `channels` channels (3 or 4), and for RGB the greys between;
// for one channel, every grey.
std::vector<Colour> ChartColours(int channels, const std::vector<int>& levels) {
  std::vector<Colour> colours;
  if (channels == 1) {
    for (int v = 0; v < 256; ++v) {
      const auto g = static_cast<std::uint8_t>(v);
      colours.push_back({g, g, g, 0});
    }
    return colours;
  }
  const std::size_t n = levels.size();
  std::size_t count = 1;
  for (int c = 0; c < channels; ++c) count *= n;
  for (std::size_t i = 0; i < count; ++i) {
    Colour colour{0, 0, 0, 0};
    std::size_t rest = i;
    for (int c = 0; c < channels; ++c, rest /= n) {
      colour[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(levels[rest % n]);
    }
    colours.push_back(colour);
  }
  if (channels == 3) {
    for (int v = 0; v < 256; v += 5) {
      const auto g = static_cast<std::uint8_t>(v);
      colours.push_back({g, g, g, 0});
    }
  }
  return colours;
}

struct Chart {
  std::vector<Colour> colours;
  int patch = 1;  // pixels a side
  int columns = 1;
  int Width() const { return columns * patch; }
  int Height() const { return static_cast<int>((colours.size() + columns - 1) / columns) * patch; }
  // The colour at a pixel; the last colour fills the row the patches leave short.
  const Colour& At(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>((y / patch) * columns + x / patch);
    return colours[std::min(i, colours.size() - 1)];
  }
};

Chart MakeChart(int channels, const std::vector<int>& levels, int patch) {
  Chart chart{ChartColours(channels, levels), patch, 1};
  while (chart.columns * chart.columns < static_cast<int>(chart.colours.size())) ++chart.columns;
  return chart;
}

Bitmap RgbChartBitmap(const Chart& chart) {
  Bitmap bitmap(chart.Width(), chart.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Colour& c = chart.At(x, y);
      bitmap.SetArgb(x, y,
                     0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]);
    }
  }
  return bitmap;
}

// A TIFF of 8-bit RGB samples (RGBA with `alpha`, unassociated) with the profile tagged.
void WriteTiff(const std::string& path, const Chart& chart, const ByteBuffer& icc,
               std::uint8_t alpha = 0xFF) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const int samples = alpha == 0xFF ? 3 : 4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(chart.Width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(chart.Height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(chart.Height()));
  if (samples == 4) {
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (!icc.empty()) {
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(chart.Width()) * samples);
  for (int y = 0; y < chart.Height(); ++y) {
    for (int x = 0; x < chart.Width(); ++x) {
      const Colour& c = chart.At(x, y);
      std::uint8_t* p = &row[static_cast<std::size_t>(x) * samples];
      std::copy_n(c.begin(), 3, p);
      if (samples == 4) p[3] = alpha;
    }
    TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tif);
}

// A CMYK JPEG as Photoshop writes it (an Adobe marker, inks stored inverted), as CMYK or YCCK,
// quality 100, with the profile (if any) in APP2 chunks.
ByteBuffer CmykJpeg(const Chart& chart, const ByteBuffer& icc, bool ycck) {
  testing::EncodeOptions options;
  options.components = 4;
  options.quality = 100;
  options.ycck = ycck;
  options.icc = icc;
  return testing::EncodeJpeg(chart.Width(), chart.Height(), options,
                             [&](int x, int y, std::uint8_t* samples) {
                               const Colour& ink = chart.At(x, y);
                               for (int i = 0; i < 4; ++i) samples[i] = 255 - ink[i];
                             });
}

imaging::PhotoMetadata ProfileOnly(const ByteBuffer& icc) { return {{}, icc, {}}; }

// ---------------------------------------------------------------------------------------------
// Colour difference: CIEDE2000 between two sRGB colours.

struct Lab {
  double l, a, b;
};

// sRGB code values to CIELAB, white D65.
Lab LabOfSrgb(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
  const auto linear = [](std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(r8), g = linear(g8), b = linear(b8);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const auto f = [](double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
  };
  const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// CIEDE2000 with kL = kC = kH = 1, as Sharma, Wu and Dalal (2005) write it out.
double DeltaE2000(const Lab& one, const Lab& two) {
  const double c1 = std::hypot(one.a, one.b), c2 = std::hypot(two.a, two.b);
  const double c_mean = (c1 + c2) / 2.0;
  const double c_mean7 = std::pow(c_mean, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(c_mean7 / (c_mean7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * one.a, a2 = (1.0 + g) * two.a;
  const double cp1 = std::hypot(a1, one.b), cp2 = std::hypot(a2, two.b);
  const auto hue = [](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double hp1 = hue(one.b, a1), hp2 = hue(two.b, a2);

  const double dl = two.l - one.l;
  const double dc = cp2 - cp1;
  double dh = 0.0;
  if (cp1 * cp2 != 0.0) {
    dh = hp2 - hp1;
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  const double dhh = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2.0));

  const double l_mean = (one.l + two.l) / 2.0;
  const double cp_mean = (cp1 + cp2) / 2.0;
  double hp_mean = hp1 + hp2;
  if (cp1 * cp2 != 0.0) {
    if (std::abs(hp1 - hp2) <= 180.0) {
      hp_mean /= 2.0;
    } else {
      hp_mean = hp1 + hp2 < 360.0 ? (hp1 + hp2 + 360.0) / 2.0 : (hp1 + hp2 - 360.0) / 2.0;
    }
  }
  const double t = 1.0 - 0.17 * std::cos(Radians(hp_mean - 30.0)) +
                   0.24 * std::cos(Radians(2.0 * hp_mean)) +
                   0.32 * std::cos(Radians(3.0 * hp_mean + 6.0)) -
                   0.20 * std::cos(Radians(4.0 * hp_mean - 63.0));
  const double d_theta = 30.0 * std::exp(-std::pow((hp_mean - 275.0) / 25.0, 2.0));
  const double cp_mean7 = std::pow(cp_mean, 7.0);
  const double rc = 2.0 * std::sqrt(cp_mean7 / (cp_mean7 + std::pow(25.0, 7.0)));
  const double l50 = (l_mean - 50.0) * (l_mean - 50.0);
  const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cp_mean;
  const double sh = 1.0 + 0.015 * cp_mean * t;
  const double rt = -std::sin(Radians(2.0 * d_theta)) * rc;
  return std::sqrt(std::pow(dl / sl, 2.0) + std::pow(dc / sc, 2.0) + std::pow(dhh / sh, 2.0) +
                   rt * (dc / sc) * (dhh / sh));
}

// The formula against the published pairs of Sharma, Wu and Dalal's test data.
TEST(DeltaE2000, MatchesThePublishedPairs) {
  struct Pair {
    Lab one, two;
    double expected;
  } pairs[] = {
      {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
      {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
      {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
      {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
      {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const Pair& p : pairs) EXPECT_NEAR(DeltaE2000(p.one, p.two), p.expected, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// Runs and tools.

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The flags that give lcms2's tools the conversion Pixtrel makes: relative colorimetric with black
// point compensation.
constexpr const char* kToolIntent = " -t1 -b ";

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

ResizeEntry SameSizeEntry(const std::string& save_path, const std::string& format,
                          ResizeOptions options = {}) {
  ResizeEntry entry{"-1", "-1", "Yes", "No", "No", save_path, "No", format};
  entry.options = options;
  return entry;
}

// Runs every photo through every entry and returns the bytes of each file written, in the order
// of the pairs.
std::vector<ByteBuffer> RunFiles(const std::vector<std::string>& photos,
                                 const std::vector<ResizeEntry>& entries, unsigned jobs = 1) {
  std::vector<PhotoEntry> rows;
  for (const std::string& photo : photos) rows.push_back({fs::path(photo).filename(), photo});
  RecordingLog log;
  RunOptions options;
  options.jobs = jobs;
  RunBatch(rows, entries, log, options);
  std::vector<ByteBuffer> files;
  for (const PairOutcome& outcome : log.outcomes) {
    EXPECT_EQ(outcome.status, PairStatus::kWritten) << outcome.photo_path << ": " << outcome.reason;
    files.push_back(outcome.status == PairStatus::kWritten ? testing::ReadBytes(outcome.output_path)
                                                           : ByteBuffer());
  }
  return files;
}

// The pixels of a PNG file, through libpng.
Bitmap PngPixels(const ByteBuffer& png, const TempDir& dir) {
  const std::string path = dir / "read.png";
  testing::WriteBytes(path, png);
  const testing::Rgba rgba = testing::ReadPngRgba(path);
  Bitmap bitmap(rgba.width, rgba.height);
  for (int y = 0; y < rgba.height; ++y) {
    for (int x = 0; x < rgba.width; ++x) {
      const std::uint8_t* p = &rgba.pixels[4 * (static_cast<std::size_t>(y) * rgba.width + x)];
      bitmap.SetArgb(
          x, y,
          std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  }
  return bitmap;
}

struct DeltaE {
  double mean = 0;
  double max = 0;
};

// CIEDE2000 between two pictures of `chart`: over every pixel, or only at the centre of each
// patch where lossy coding blurs the edges between patches.
DeltaE Compare(const Bitmap& ours, const Bitmap& reference, const Chart& chart) {
  DeltaE e;
  EXPECT_EQ(ours.Width(), reference.Width());
  EXPECT_EQ(ours.Height(), reference.Height());
  if (ours.Width() != reference.Width() || ours.Height() != reference.Height()) return {99, 99};
  const int step = chart.patch;
  const int offset = chart.patch / 2;
  int count = 0;
  for (int y = offset; y < ours.Height(); y += step) {
    for (int x = offset; x < ours.Width(); x += step) {
      const std::uint8_t* p = ours.Pixel(x, y);
      const std::uint8_t* q = reference.Pixel(x, y);
      const double d = DeltaE2000(LabOfSrgb(p[2], p[1], p[0]), LabOfSrgb(q[2], q[1], q[0]));
      e.mean += d;
      e.max = std::max(e.max, d);
      ++count;
    }
  }
  e.mean /= count;
  return e;
}

// ---------------------------------------------------------------------------------------------
// The table: photos in wide-gamut, grey and CMYK profiles (and code points), written as PNG with
// the default metadata (none), against what lcms2's tools make of the same files: tificc and
// jpgicc on the files, or transicc (which converts in floating point, without the 8-bit
// optimisation) on every colour of the chart.

struct ToolCase {
  const char* name;
  const char* profile;    // a system file, or "p3" / "grey" for the ones made here
  const char* container;  // tiff, jpeg, cmyk or ycck (the file tools); png or avif (transicc)
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

ByteBuffer ProfileOf(const char* profile) {
  if (std::strcmp(profile, "p3") == 0) return testing::DisplayP3Profile();
  if (std::strcmp(profile, "grey") == 0) return LinearGrey();
  return testing::InstalledProfile(profile);
}

// transicc's conversion of every colour of `chart` (RGB, or grey where the profile is grey).
Bitmap ByTransicc(const Chart& chart, const ByteBuffer& icc, const TempDir& dir) {
  const bool grey = imaging::ProfileColourSpace(icc) == "GRAY";
  testing::WriteBytes(dir / "profile.icc", icc);
  std::ostringstream input;
  for (const Colour& c : chart.colours) {
    input << int{c[0]};
    if (!grey) input << ' ' << int{c[1]} << ' ' << int{c[2]};
    input << '\n';
  }
  const std::string text = input.str();
  testing::WriteBytes(dir / "colours.txt", ByteBuffer(text.begin(), text.end()));
  const std::string command = std::string("transicc -n -s") + kToolIntent + "-i" +
                              (dir / "profile.icc") + " < " + (dir / "colours.txt") +
                              " 2>/dev/null";
  std::vector<std::uint32_t> converted;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[256];
  double r = 0, g = 0, b = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (std::sscanf(line, "%lf %lf %lf", &r, &g, &b) != 3) continue;  // the banner
    const auto code = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
    converted.push_back(0xFF000000u | code(r) << 16 | code(g) << 8 | code(b));
  }
  pclose(pipe);
  EXPECT_EQ(converted.size(), chart.colours.size());
  if (converted.size() != chart.colours.size()) return {};
  Bitmap expected(chart.Width(), chart.Height());
  for (int y = 0; y < chart.Height(); ++y) {
    for (int x = 0; x < chart.Width(); ++x) {
      const std::size_t i =
          static_cast<std::size_t>((y / chart.patch) * chart.columns + x / chart.patch);
      expected.SetArgb(x, y, converted[std::min(i, converted.size() - 1)]);
    }
  }
  return expected;
}

// An AVIF of `chart` whose colours are stated by code points: Display P3's primaries (12) and the
// sRGB curve (13).
ByteBuffer AvifWithP3CodePoints(const Chart& chart) {
  return testing::heif::CodePointsAvif(
      chart.Width(), chart.Height(),
      [&](int x, int y) {
        const Colour& c = chart.At(x, y);
        return 0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
      },
      12, 13);
}

class ToolTable : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolTable, ConvertedColoursMatchLcmsTools) {
  const ToolCase& c = GetParam();
  const ByteBuffer icc = ProfileOf(c.profile);
  if (icc.empty()) GTEST_SKIP() << c.profile << " is not installed (scripts/install-deps.sh)";
  const std::string container = c.container;
  const char* tool = container == "tiff"                         ? "tificc"
                     : container == "png" || container == "avif" ? "transicc"
                                                                 : "jpgicc";
  if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
  TempDir dir;
  const std::string reference = dir / "reference";
  const bool grey = imaging::ProfileColourSpace(icc) == "GRAY";
  const std::vector<int> levels = {0, 36, 73, 109, 146, 182, 219, 255};

  Chart chart = MakeChart(3, levels, 1);
  std::string photo;
  Bitmap expected;
  if (container == "tiff") {
    photo = dir / "chart.tif";
    WriteTiff(photo, chart, icc);
    ASSERT_EQ(Shell(std::string("tificc") + kToolIntent + photo + " " + reference + ".tif"), 0);
    expected = imaging::DecodeTiff(testing::ReadBytes(reference + ".tif")).pixels;
  } else if (container == "png") {
    if (grey) chart = MakeChart(1, {}, 1);
    photo = dir / "chart.png";
    const imaging::PhotoMetadata metadata = ProfileOnly(icc);
    testing::WriteBytes(photo, imaging::EncodePng(RgbChartBitmap(chart), &metadata));
    expected = ByTransicc(chart, icc, dir);
  } else if (container == "avif") {
    // The code points' colours against the same colours through a profile made here from the
    // same primaries; the reference converts the decoded pixels, so coding changes nothing.
    photo = dir / "chart.avif";
    testing::WriteBytes(photo, AvifWithP3CodePoints(chart));
    const Bitmap decoded = imaging::DecodeHeif(testing::ReadBytes(photo)).pixels;
    Chart pixels{{}, 1, decoded.Width()};
    for (int y = 0; y < decoded.Height(); ++y) {
      for (int x = 0; x < decoded.Width(); ++x) {
        const std::uint8_t* p = decoded.Pixel(x, y);
        pixels.colours.push_back({p[2], p[1], p[0], 0});
      }
    }
    chart = pixels;
    expected = ByTransicc(chart, icc, dir);
  } else {
    // Patches of 16 pixels: the centre of each is one colour through 4:2:0 coding.
    photo = dir / "chart.jpg";
    if (container == "jpeg") {
      chart = MakeChart(3, {0, 51, 102, 153, 204, 255}, 16);
      const imaging::PhotoMetadata metadata = ProfileOnly(icc);
      testing::WriteBytes(photo, imaging::EncodeJpeg(RgbChartBitmap(chart), 100, &metadata));
    } else {
      chart = MakeChart(4, {0, 64, 128, 192, 255}, 16);
      testing::WriteBytes(photo, CmykJpeg(chart, icc, container == "ycck"));
    }
    ASSERT_EQ(Shell(std::string("jpgicc -q100") + kToolIntent + photo + " " + reference + ".jpg"),
              0);
    expected = imaging::DecodeJpeg(testing::ReadBytes(reference + ".jpg")).pixels;
  }

  const std::vector<ByteBuffer> files = RunFiles({photo}, {SameSizeEntry(dir / "out", ".png")});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(imaging::ReadPngMetadata(files[0]).icc.empty());
  const DeltaE e = Compare(PngPixels(files[0], dir), expected, chart);
  EXPECT_LT(e.mean, 0.5);
  EXPECT_LT(e.max, 2.0);
  std::printf("[ delta E  ] %-16s %-9s mean %.3f  max %.3f\n", c.name, tool, e.mean, e.max);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ToolTable,
    ::testing::Values(
        ToolCase{"adobe_rgb_tiff", kAdobeRgb, "tiff"}, ToolCase{"display_p3_tiff", "p3", "tiff"},
        ToolCase{"prophoto_tiff", kProPhoto, "tiff"}, ToolCase{"adobe_rgb_png", kAdobeRgb, "png"},
        ToolCase{"display_p3_png", "p3", "png"}, ToolCase{"prophoto_png", kProPhoto, "png"},
        ToolCase{"adobe_rgb_jpeg", kAdobeRgb, "jpeg"}, ToolCase{"prophoto_jpeg", kProPhoto, "jpeg"},
        ToolCase{"swop_cmyk_jpeg", kSwop, "cmyk"}, ToolCase{"swop_ycck_jpeg", kSwop, "ycck"},
        ToolCase{"linear_grey_png", "grey", "png"}, ToolCase{"lstar_grey_png", kGreyLStar, "png"},
        ToolCase{"p3_code_points_avif", "p3", "avif"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Photos whose profile is sRGB's, under whatever name and in whatever bytes, give the files the
// same photo gives without a profile, which are the ones a photo without one always gave.

// lcms2's own sRGB written as a version 2 profile: curves as tables, the description as text.
ByteBuffer LcmsSrgbVersion2() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsSetProfileVersion(profile, 2.1);
  return testing::SavedProfile(profile);
}

struct SrgbCase {
  const char* name;
  std::function<ByteBuffer()> profile;  // empty when not installed
  bool grey_pixels = false;
};
void PrintTo(const SrgbCase& c, std::ostream* os) { *os << c.name; }

class SrgbProfileTable : public ::testing::TestWithParam<SrgbCase> {};

// Entries through the shortcut that encodes the photo as it is, through nearest and smooth
// drawing, into a format that keeps metadata and one that does not.
std::vector<ResizeEntry> SeveralEntries(const std::string& out) {
  ResizeOptions smooth;
  smooth.resampling = Resampling::kSmooth;
  ResizeEntry small{"20", "15", "No", "Yes", "No", out, "No", ".jpg"};
  small.options = smooth;
  return {SameSizeEntry(out, ".png"), small,
          ResizeEntry{"50", "40", "No", "No", "No", out, "No", ".bmp"}};
}

TEST_P(SrgbProfileTable, GivesTheBytesOfThePhotoWithoutProfile) {
  const SrgbCase& c = GetParam();
  const ByteBuffer icc = c.profile();
  if (icc.empty()) GTEST_SKIP() << c.name << " is not installed (scripts/install-deps.sh)";
  TempDir dir;
  Bitmap pixels = testing::PatternBitmap(64, 48);
  if (c.grey_pixels) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::uint32_t v = pixels.Argb(x, y) & 0xFF;
        pixels.SetArgb(x, y, 0xFF000000u | v << 16 | v << 8 | v);
      }
    }
  }
  const imaging::PhotoMetadata with = ProfileOnly(icc);
  testing::WriteBytes(dir / "plain.png", imaging::EncodePng(pixels));
  testing::WriteBytes(dir / "tagged.png", imaging::EncodePng(pixels, &with));
  testing::WriteBytes(dir / "plain.jpg", imaging::EncodeJpeg(pixels, 95));
  testing::WriteBytes(dir / "tagged.jpg", imaging::EncodeJpeg(pixels, 95, &with));
  const std::vector<ResizeEntry> entries = SeveralEntries(dir / "out");
  const std::vector<ByteBuffer> plain = RunFiles({dir / "plain.png", dir / "plain.jpg"}, entries);
  const std::vector<ByteBuffer> tagged =
      RunFiles({dir / "tagged.png", dir / "tagged.jpg"}, entries);
  ASSERT_EQ(plain.size(), 6u);
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(tagged[i] == plain[i]) << i;
  // What a photo without a profile gives is what it always gave: the photo's own pixels, encoded.
  EXPECT_TRUE(plain[0] == imaging::EncodePng(pixels));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SrgbProfileTable,
    ::testing::Values(
        SrgbCase{"lcms2_version_4", [] { return imaging::SrgbProfile(); }},
        SrgbCase{"lcms2_version_2", LcmsSrgbVersion2},
        SrgbCase{"colord",
                 [] { return testing::InstalledProfile("/usr/share/color/icc/colord/sRGB.icc"); }},
        SrgbCase{"icc_profiles_free",
                 [] { return testing::InstalledProfile("/usr/share/color/icc/sRGB.icc"); }},
        SrgbCase{
            "ghostscript",
            [] { return testing::InstalledProfile("/usr/share/color/icc/ghostscript/srgb.icc"); }},
        SrgbCase{"ghostscript_default_rgb",
                 [] {
                   return testing::InstalledProfile(
                       "/usr/share/color/icc/ghostscript/default_rgb.icc");
                 }},
        SrgbCase{"ghostscript_grey_on_grey",
                 [] {
                   return testing::InstalledProfile(
                       "/usr/share/color/icc/ghostscript/default_gray.icc");
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Profiles that are broken or do not describe the pixels: the photo is drawn as it is, the run
// writes its files as it would without the profile, and nothing fails.

// A profile's bytes as they are stored: big-endian fields.
void PutBe(ByteBuffer& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// An RGB display profile header with one A2B0 tag: a 16-bit table (mft2) of `grid` points a side
// for three inputs and outputs, of which only the first 64 bytes are there. A grid of 255 claims
// 95 MiB of table.
ByteBuffer ProfileClaimingHugeTable(std::uint8_t grid) {
  ByteBuffer icc(128 + 4 + 12 + 64, 0);
  PutBe(icc, 0, static_cast<std::uint32_t>(icc.size()), 4);
  PutBe(icc, 8, 0x02100000, 4);
  std::copy_n("mntrRGB XYZ ", 12, icc.begin() + 12);
  std::copy_n("acsp", 4, icc.begin() + 36);
  PutBe(icc, 68, 0x0000F6D6, 4);  // the PCS white, D50
  PutBe(icc, 72, 0x00010000, 4);
  PutBe(icc, 76, 0x0000D32D, 4);
  PutBe(icc, 128, 1, 4);
  std::copy_n("A2B0", 4, icc.begin() + 132);
  PutBe(icc, 136, 144, 4);
  PutBe(icc, 140, 64, 4);
  std::copy_n("mft2", 4, icc.begin() + 144);
  icc[152] = 3;
  icc[153] = 3;
  icc[154] = grid;
  for (int i = 0; i < 3; ++i) PutBe(icc, 156 + 16 * i, 0x00010000, 4);  // the unit matrix
  PutBe(icc, 192, 2, 2);
  PutBe(icc, 194, 2, 2);
  return icc;
}

struct BadProfileCase {
  const char* name;
  std::function<ByteBuffer()> profile;  // empty: the case needs a profile that is not installed
  const char* photo;                    // "rgb" (PNG), "rgb_jpeg" or "cmyk_jpeg"
};
void PrintTo(const BadProfileCase& c, std::ostream* os) { *os << c.name; }

class BadProfileTable : public ::testing::TestWithParam<BadProfileCase> {};

TEST_P(BadProfileTable, DrawsThePhotoAsItIs) {
  const BadProfileCase& c = GetParam();
  const ByteBuffer icc = c.profile();
  if (icc.empty())
    GTEST_SKIP() << "a profile of this case is not installed (scripts/install-deps.sh)";
  TempDir dir;
  const std::string kind = c.photo;
  const imaging::PhotoMetadata with = ProfileOnly(icc);
  const Bitmap pixels = testing::PatternBitmap(40, 32);
  std::string plain = dir / "plain.png";
  std::string tagged = dir / "tagged.png";
  if (kind == "rgb") {
    testing::WriteBytes(plain, imaging::EncodePng(pixels));
    testing::WriteBytes(tagged, imaging::EncodePng(pixels, &with));
  } else if (kind == "rgb_jpeg") {
    plain = dir / "plain.jpg";
    tagged = dir / "tagged.jpg";
    testing::WriteBytes(plain, imaging::EncodeJpeg(pixels, 95));
    testing::WriteBytes(tagged, imaging::EncodeJpeg(pixels, 95, &with));
  } else {
    plain = dir / "plain.jpg";
    tagged = dir / "tagged.jpg";
    const Chart chart = MakeChart(4, {0, 128, 255}, 4);
    testing::WriteBytes(plain, CmykJpeg(chart, {}, false));
    testing::WriteBytes(tagged, CmykJpeg(chart, icc, false));
  }
  ResizeOptions keep;
  keep.metadata = MetadataKept::kKeep;
  const std::vector<ResizeEntry> entries = {SameSizeEntry(dir / "out", ".png"),
                                            SameSizeEntry(dir / "out", ".png", keep)};
  const std::vector<ByteBuffer> without = RunFiles({plain}, entries);
  const std::vector<ByteBuffer> with_profile = RunFiles({tagged}, entries);
  ASSERT_EQ(with_profile.size(), 2u);
  EXPECT_TRUE(with_profile[0] == without[0]);
  // Where the output keeps the metadata, the pixels are the same too.
  EXPECT_EQ(PngPixels(with_profile[1], dir).Argb(0, 0), PngPixels(without[0], dir).Argb(0, 0));
  const testing::Rgba kept = testing::ReadPngRgba([&] {
    testing::WriteBytes(dir / "kept.png", with_profile[1]);
    return dir / "kept.png";
  }());
  const testing::Rgba unconverted = testing::ReadPngRgba([&] {
    testing::WriteBytes(dir / "unconverted.png", without[0]);
    return dir / "unconverted.png";
  }());
  EXPECT_EQ(kept.pixels, unconverted.pixels);
}

ByteBuffer Cut(ByteBuffer bytes, std::size_t keep) {
  bytes.resize(std::min(bytes.size(), keep));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, BadProfileTable,
    ::testing::Values(BadProfileCase{"header_without_tags",
                                     [] {
                                       ByteBuffer icc = ProfileClaimingHugeTable(2);
                                       PutBe(icc, 128, 0, 4);
                                       return icc;
                                     },
                                     "rgb"},
                      BadProfileCase{"garbage_after_rgb_header",
                                     [] {
                                       ByteBuffer icc = ProfileClaimingHugeTable(2);
                                       for (std::size_t i = 128; i < icc.size(); ++i)
                                         icc[i] = static_cast<std::uint8_t>(i * 37);
                                       return icc;
                                     },
                                     "rgb"},
                      BadProfileCase{"table_claiming_95_mib",
                                     [] { return ProfileClaimingHugeTable(255); }, "rgb"},
                      BadProfileCase{"grey_profile_on_colour_pixels", LinearGrey, "rgb"},
                      BadProfileCase{"cmyk_profile_on_rgb_jpeg",
                                     [] { return testing::InstalledProfile(kSwop); }, "rgb_jpeg"},
                      BadProfileCase{"rgb_profile_on_cmyk_jpeg", testing::DisplayP3Profile,
                                     "cmyk_jpeg"},
                      BadProfileCase{"truncated_to_half",
                                     [] {
                                       const ByteBuffer p3 = testing::DisplayP3Profile();
                                       return Cut(p3, p3.size() / 2);
                                     },
                                     "rgb"},
                      BadProfileCase{"truncated_in_the_header",
                                     [] { return Cut(testing::DisplayP3Profile(), 100); }, "rgb"},
                      BadProfileCase{"profile_of_64_mib",
                                     [] {
                                       ByteBuffer icc = testing::DisplayP3Profile();
                                       icc.resize(std::size_t{64} << 20);
                                       return icc;
                                     },
                                     "rgb"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Which entries draw the photo in sRGB: those whose output does not carry its profile, and those
// that ask for sRGB. The photo is decoded once for all of them.

class ColoursByEntry : public ::testing::TestWithParam<unsigned> {};

TEST_P(ColoursByEntry, OnlyOutputsCarryingTheProfileKeepTheColours) {
  TempDir dir;
  const std::string out = dir / "out";
  const Bitmap pixels = testing::PatternBitmap(40, 32);
  const ByteBuffer p3 = testing::DisplayP3Profile();
  const imaging::PhotoMetadata rgb_profile = ProfileOnly(p3);
  const imaging::PhotoMetadata grey_profile = ProfileOnly(LinearGrey());
  Bitmap greys = pixels;
  for (int y = 0; y < greys.Height(); ++y) {
    for (int x = 0; x < greys.Width(); ++x) {
      const std::uint32_t v = greys.Argb(x, y) >> 8 & 0xFF;
      greys.SetArgb(x, y, 0xFF000000u | v << 16 | v << 8 | v);
    }
  }
  testing::WriteBytes(dir / "p3.png", imaging::EncodePng(pixels, &rgb_profile));
  testing::WriteBytes(dir / "grey.png", imaging::EncodePng(greys, &grey_profile));

  ResizeOptions keep, keep_in_srgb, srgb;
  keep.metadata = MetadataKept::kKeep;
  keep_in_srgb.metadata = MetadataKept::kKeepWithoutLocation;
  keep_in_srgb.convert_to_srgb = true;
  srgb.convert_to_srgb = true;
  enum Drawn { kConverted, kOwn };
  struct Row {
    const char* name;
    ResizeEntry entry;
    Drawn rgb;              // the P3 photo
    Drawn grey;             // the grey one: its profile is never carried
    const ByteBuffer* icc;  // what the P3 photo's output carries, or null for none
  };
  const ByteBuffer& srgb_icc = imaging::SrgbProfile();
  const Row rows[] = {
      {"no metadata", SameSizeEntry(out, ".png"), kConverted, kConverted, nullptr},
      {"metadata kept", SameSizeEntry(out, ".png", keep), kOwn, kConverted, &p3},
      {"kept, in a format without", SameSizeEntry(out, ".bmp", keep), kConverted, kConverted,
       nullptr},
      {"kept, in sRGB", SameSizeEntry(out, ".png", keep_in_srgb), kConverted, kConverted,
       &srgb_icc},
      {"no metadata, in sRGB", SameSizeEntry(out, ".png", srgb), kConverted, kConverted, nullptr},
  };
  std::vector<ResizeEntry> entries;
  for (const Row& row : rows) entries.push_back(row.entry);
  const std::vector<ByteBuffer> files =
      RunFiles({dir / "p3.png", dir / "grey.png"}, entries, GetParam());
  ASSERT_EQ(files.size(), 2 * std::size(rows));

  const auto pixels_of = [&](const ByteBuffer& file, const std::string& extension) {
    return extension == ".bmp" ? imaging::DecodeBmp(file).pixels : PngPixels(file, dir);
  };
  const auto same = [](const Bitmap& a, const Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + a.Stride() * a.Height(), b.Data());
  };
  const Bitmap rgb_converted = pixels_of(files[0], ".png");
  const Bitmap grey_converted = pixels_of(files[std::size(rows)], ".png");
  EXPECT_FALSE(same(rgb_converted, pixels));
  EXPECT_FALSE(same(grey_converted, greys));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    const std::string extension = row.entry.file_format;
    EXPECT_TRUE(same(pixels_of(files[i], extension), row.rgb == kOwn ? pixels : rgb_converted));
    EXPECT_TRUE(same(pixels_of(files[std::size(rows) + i], extension), grey_converted));
    if (extension == ".png") {
      EXPECT_EQ(imaging::ReadPngMetadata(files[i]).icc, row.icc ? *row.icc : ByteBuffer());
      EXPECT_TRUE(imaging::ReadPngMetadata(files[std::size(rows) + i]).icc.empty());
    }
  }
  // An entry alone makes the same file as among the others, whether the photo is kept in its own
  // colours beside the converted ones or converted where it lies.
  for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
    EXPECT_EQ(RunFiles({dir / "p3.png"}, {rows[i].entry}, GetParam()),
              std::vector<ByteBuffer>{files[i]});
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, ColoursByEntry, ::testing::Values(1u, 3u));

}  // namespace
}  // namespace pixtrel::engine
