// pixtrel_filter_quality: the smooth filters and shrink on load against the double-precision
// reference of tests/support/float_resample.h, on real files.
//
//   pixtrel_filter_quality filters PHOTO...
//     each filter, in sRGB and in linear light, drawn from every decoded pixel to 800 x 600
//     and 1920 x 1080 (stretched): PSNR against the reference of the same kernel.
//   pixtrel_filter_quality margins PHOTO...
//     JPEG and WebP decoded scaled with each margin above the need (1 to 3, and the full
//     decode), then Lanczos-3 to the same sizes: PSNR against the reference drawn from the full
//     decode, and the median time of decode and draw over three runs.
//   pixtrel_filter_quality write DIR PHOTO...
//     writes each photo's decoded pixels (NAME.ppm) and its Lanczos-3, Catmull-Rom and box
//     drawings at those sizes (NAME-FILTER-WxH.ppm) for bench/filters_vs_pillow.py.
// Prints one line per photo and size, then the lowest and mean of each column.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/webp.h"
#include "imaging/picture.h"
#include "tests/support/float_resample.h"

namespace {

using pixtrel::imaging::Bitmap;
using pixtrel::imaging::ByteBuffer;
using pixtrel::imaging::DrawQuality;
using pixtrel::imaging::Filter;
using pixtrel::imaging::RasterImage;
using pixtrel::imaging::ReducedImage;

// Each photo is stretched to both sizes, so one whose shape is not 4:3 or 16:9 is scaled by
// different factors across and down.
constexpr std::pair<int, int> kSizes[] = {{800, 600}, {1920, 1080}};

// A path that cannot be opened gives an empty buffer here, not an exception, and that buffer goes
// on to the decoder.
ByteBuffer Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteBuffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The length test comes first because substr would get a wrapped-around start for a name shorter
// than the suffix. The match is case-sensitive, and whatever does not match goes to the JPEG
// decoder.
bool IsWebp(const std::string& path) {
  return path.size() > 5 && path.substr(path.size() - 5) == ".webp";
}

// An empty `need` asks for the full decode; otherwise it states the pixels the drawing needs, and
// the decoder may return a smaller picture.
ReducedImage Decode(const std::string& path, const ByteBuffer& bytes,
                    const pixtrel::imaging::PixelNeed& need) {
  return IsWebp(path) ? pixtrel::imaging::DecodeWebpReduced(bytes, need)
                      : pixtrel::imaging::DecodeJpegReduced(bytes, need);
}

Bitmap Draw(const RasterImage& image, int w, int h, const DrawQuality& quality) {
  Bitmap canvas(w, h);
  pixtrel::imaging::DrawRasterFiltered(image, canvas, {0, 0, w, h}, quality);
  return canvas;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// Low and Mean need at least one value. That holds because a key enters a `names` list only in the
// same step that adds its first value.
struct Column {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  double Low() const { return *std::min_element(values.begin(), values.end()); }
  double Mean() const {
    double s = 0;
    for (double v : values) s += v;
    return s / static_cast<double>(values.size());
  }
};

// Goes through `names` instead of the map, so that rows come out in the order the columns were
// first measured and not alphabetically.
void Summary(const std::vector<std::string>& names, std::map<std::string, Column>& columns,
             const char* unit) {
  for (const std::string& name : names) {
    const Column& c = columns[name];
    std::printf("  %-22s lowest %7.2f %s  mean %7.2f %s\n", name.c_str(), c.Low(), unit, c.Mean(),
                unit);
  }
}

int Filters(const std::vector<std::string>& photos) {
  const std::pair<Filter, const char*> filters[] = {{Filter::kLanczos3, "Lanczos3"},
                                                    {Filter::kMitchell, "Mitchell"},
                                                    {Filter::kCatmullRom, "CatmullRom"},
                                                    {Filter::kMagicKernelSharp, "MagicKernelSharp"},
                                                    {Filter::kBox, "Box"}};
  std::vector<std::string> names;
  std::map<std::string, Column> psnr;
  for (const std::string& path : photos) {
    const RasterImage image = Decode(path, Read(path), nullptr).image;
    for (const auto& [w, h] : kSizes) {
      std::printf("%s -> %dx%d:", path.substr(path.rfind('/') + 1).c_str(), w, h);
      for (const auto& [filter, name] : filters) {
        for (const bool linear : {false, true}) {
          DrawQuality quality;
          quality.filter = filter;
          quality.linear_light = linear;
          // Drawing and reference start from the same decoded pixels and use the same kernel and
          // light, so decoding loss does not count and the PSNR measures the drawing alone.
          const double v = pixtrel::testing::Psnr(
              Draw(image, w, h, quality),
              pixtrel::testing::FloatResample(image.pixels, w, h, filter, linear));
          const std::string key = std::string(name) + (linear ? " linear" : " sRGB");
          // This lookup has to come before psnr[key], which inserts a missing key: the other way
          // round, no name would ever be listed and the summary would be empty.
          if (psnr.find(key) == psnr.end()) names.push_back(key);
          psnr[key].Add(v);
          std::printf(" %s %.1f", key.c_str(), v);
          std::fflush(stdout);
        }
      }
      std::printf("\n");
    }
  }
  std::printf("PSNR against the double-precision reference of each kernel (dB):\n");
  Summary(names, psnr, "dB");
  return 0;
}

// Decodes each photo once in full for the reference, then 48 times for the measurements: eight
// margins, two sizes, three runs.
int Margins(const std::vector<std::string>& photos) {
  const double margins[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 0.0};  // 0: the full decode
  std::vector<std::string> names;
  std::map<std::string, Column> psnr, time;
  for (const std::string& path : photos) {
    // Read once, before any clock starts, so the times hold decoding and drawing but no disk
    // access.
    const ByteBuffer bytes = Read(path);
    const RasterImage full = Decode(path, bytes, nullptr).image;
    for (const auto& [w, h] : kSizes) {
      // Depends on the size but not on the margin, so one reference serves all eight columns.
      // `false` means sRGB; the default DrawQuality used for the drawings below has to keep
      // matching this filter and light, or the PSNR would compare different kernels.
      const std::vector<double> reference =
          pixtrel::testing::FloatResample(full.pixels, w, h, Filter::kLanczos3, false);
      std::printf("%s -> %dx%d:", path.substr(path.rfind('/') + 1).c_str(), w, h);
      for (const double m : margins) {
        // The loaders keep kShrinkOnLoadMargin above the need: asking for m / that of it keeps m.
        const double ask = m / pixtrel::imaging::kShrinkOnLoadMargin;
        // The exact comparison works because 0.0 comes straight from the table. The lambda ignores
        // its arguments and rounds up, so the request never falls below the share asked for: 800 x
        // 0.8333 = 666.64 becomes 667.
        const pixtrel::imaging::PixelNeed need =
            m == 0.0 ? pixtrel::imaging::PixelNeed() : [&](int, int) {
              return std::pair{static_cast<int>(std::ceil(w * ask)),
                               static_cast<int>(std::ceil(h * ask))};
            };
        std::vector<double> runs;
        Bitmap drawn;
        int kept_width = 0;
        for (int run = 0; run < 3; ++run) {
          const auto t0 = std::chrono::steady_clock::now();
          const ReducedImage reduced = Decode(path, bytes, need);
          drawn = Draw(reduced.image, w, h, DrawQuality{});
          runs.push_back(Ms(t0));
          kept_width = reduced.image.pixels.Width();
        }
        // With three runs sorted, runs[1] is the median: 41, 38 and 90 ms become 38, 41, 90 and
        // give 41, so one slow run does not count. Changing the number of runs means changing that
        // index too.
        std::sort(runs.begin(), runs.end());
        char key[32];
        // "full decode" has no conversion, so printf's rules let the extra argument `m` be
        // ignored.
        std::snprintf(key, sizeof key, m == 0.0 ? "full decode" : "margin %.2f", m);
        if (psnr.find(key) == psnr.end()) names.push_back(key);
        // Measures the drawing of the last run only; the earlier ones serve the timing.
        const double v = pixtrel::testing::Psnr(drawn, reference);
        psnr[key].Add(v);
        // Filled under the same keys as `psnr`, which lets both summaries share one `names` list.
        time[key].Add(runs[1]);
        std::printf(" [%s: %d px wide, %.1f dB, %.0f ms]", key, kept_width, v, runs[1]);
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  std::printf("PSNR against the reference Lanczos-3 of the full decode (dB):\n");
  Summary(names, psnr, "dB");
  std::printf("Decode and draw, median of three (ms):\n");
  Summary(names, time, "ms");
  return 0;
}

// Writes binary PPM: a text header, then three bytes a pixel, rows from the top.
void WritePpm(const std::string& path, const Bitmap& b) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t* p = b.Pixel(x, y);
      // Bitmap pixels are stored blue, green, red, while PPM wants red first; the fourth byte is
      // dropped.
      const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                           static_cast<char>(p[0])};
      out.write(rgb, 3);
    }
  }
}

int Write(const std::string& dir, const std::vector<std::string>& photos) {
  const std::pair<Filter, const char*> filters[] = {
      {Filter::kLanczos3, "Lanczos3"}, {Filter::kCatmullRom, "CatmullRom"}, {Filter::kBox, "Box"}};
  for (const std::string& path : photos) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path. Only
    // the last extension is cut: "shots/a.b.jpg" gives "a.b", and then files such as
    // "a.b-Lanczos3-800x600.ppm".
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    const RasterImage image = Decode(path, Read(path), nullptr).image;
    WritePpm(dir + "/" + base + ".ppm", image.pixels);
    for (const auto& [w, h] : kSizes) {
      for (const auto& [filter, name] : filters) {
        DrawQuality quality;
        quality.filter = filter;
        WritePpm(dir + "/" + base + "-" + name + "-" + std::to_string(w) + "x" + std::to_string(h) +
                     ".ppm",
                 Draw(image, w, h, quality));
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s filters|margins PHOTO... or %s write DIR PHOTO...\n", argv[0],
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  // In write mode the first element is the output directory, not a photo, hence the demand for at
  // least two below.
  const std::vector<std::string> photos(argv + 2, argv + argc);
  try {
    if (mode == "filters") return Filters(photos);
    if (mode == "margins") return Margins(photos);
    if (mode == "write" && photos.size() >= 2) {
      return Write(photos.front(), std::vector<std::string>(photos.begin() + 1, photos.end()));
    }
  } catch (const std::exception& e) {
    // An exception from one photo ends the whole run with 1, before any summary is printed; wrong
    // arguments give 2.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
