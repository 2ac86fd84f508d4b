// The stages of one pair on a 12-megapixel photo: decode, draw onto the canvas, encode, and saving
// under a name that many files already take. The photo is synthetic (smooth gradients with light
// noise, which compresses like a camera picture) and is written once to /tmp as a JPEG by our own
// encoder, so the decode stage reads a real file.
//
// The Cjpeg* benchmarks run the library's command-line encoder at the same settings on the same
// pixels (as PPM) for comparison; they include its process start and PPM parsing, and report an
// error when cjpeg is not installed.

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/output.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/colour.h"
#include "imaging/picture.h"

namespace {

using pixtrel::imaging::Bitmap;
using pixtrel::imaging::ByteBuffer;
using pixtrel::imaging::RasterImage;
using pixtrel::imaging::Rect;

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
// PIXTREL_BENCH_PHOTO names a real JPEG to use instead of the synthetic one (best 4000 x 3000).
const char* RealPhoto() { return std::getenv("PIXTREL_BENCH_PHOTO"); }
const char* PhotoPath() {
  return RealPhoto() != nullptr ? RealPhoto() : "/tmp/pixtrel-bench-12mp.jpg";
}

RasterImage MakePhoto() {
  if (RealPhoto() != nullptr) {
    std::ifstream in(RealPhoto(), std::ios::binary);
    const ByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pixtrel::imaging::DecodeJpeg(bytes);
  }
  RasterImage photo;
  photo.pixels.SetSize(kPhotoWidth, kPhotoHeight);
  std::minstd_rand rng(2024);
  for (int y = 0; y < kPhotoHeight; ++y) {
    std::uint8_t* p = photo.pixels.Row(y);
    for (int x = 0; x < kPhotoWidth; ++x, p += 4) {
      // A sky-to-ground gradient with a few soft blobs and sensor-like noise of a few levels.
      const double fx = static_cast<double>(x) / kPhotoWidth;
      const double fy = static_cast<double>(y) / kPhotoHeight;
      const double blob =
          60.0 * std::exp(-((fx - 0.3) * (fx - 0.3) + (fy - 0.6) * (fy - 0.6)) * 20.0) +
          40.0 * std::exp(-((fx - 0.75) * (fx - 0.75) + (fy - 0.3) * (fy - 0.3)) * 35.0);
      const int noise = static_cast<int>(rng() % 7) - 3;
      const auto clamp = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      };
      p[0] = clamp(210 - 150 * fy + 0.3 * blob + noise);          // blue
      p[1] = clamp(120 + 60 * fx * (1 - fy) + blob + noise);      // green
      p[2] = clamp(70 + 90 * fy + 40 * fx + 0.8 * blob + noise);  // red
      p[3] = 0xFF;
    }
  }
  return photo;
}

struct Fixture {
  RasterImage photo = MakePhoto();
  Bitmap small = Draw(800, 600);
  Bitmap full = Draw(kPhotoWidth, kPhotoHeight);
  ByteBuffer photo_jpeg;

  Fixture() {
    if (RealPhoto() != nullptr) return;
    photo_jpeg = pixtrel::imaging::EncodeJpeg(photo.pixels);
    std::ofstream(PhotoPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(photo_jpeg.data()),
               static_cast<std::streamsize>(photo_jpeg.size()));
  }

  Bitmap Draw(int width, int height) const {
    Bitmap canvas(width, height);
    pixtrel::imaging::DrawRaster(photo, canvas, Rect{0, 0, width, height});
    return canvas;
  }

  const Bitmap& Canvas(std::int64_t full_size) const { return full_size != 0 ? full : small; }
};

const Fixture& Get() {
  static const Fixture fixture;
  return fixture;
}

void SetPixels(benchmark::State& state, const Bitmap& b) {
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(b.Width()) * b.Height() / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeJpeg(benchmark::State& state) {
  Get();
  std::ifstream in(PhotoPath(), std::ios::binary);
  const ByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const RasterImage decoded = pixtrel::imaging::DecodeJpeg(bytes);
    if (decoded.pixels.Width() != Get().photo.pixels.Width() ||
        decoded.pixels.Height() != Get().photo.pixels.Height()) {
      state.SkipWithError("the decoder returned the wrong size");
      return;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(pixtrel::imaging::DecodeJpeg(bytes));
  SetPixels(state, Get().photo.pixels);
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DrawRaster(benchmark::State& state) {
  const Fixture& f = Get();
  Bitmap canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Rect dest{0, 0, canvas.Width(), canvas.Height()};
  for (auto _ : state) {
    pixtrel::imaging::DrawRaster(f.photo, canvas, dest);
    benchmark::ClobberMemory();
  }
  SetPixels(state, canvas);
}
BENCHMARK(BM_DrawRaster)
    ->Args({800, 600})
    ->Args({kPhotoWidth, kPhotoHeight})
    ->Unit(benchmark::kMillisecond);

// The photo converted to sRGB as a run converts one in Display P3 (built here from its primaries)
// before drawing: a copy of the photo, then lcms2's transform over every row.
void BM_ConvertToSrgb(benchmark::State& state) {
  const Fixture& f = Get();
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE p3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  const cmsFloat64Number srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p3, curves);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  ByteBuffer icc(size);
  cmsSaveProfileToMem(profile, icc.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  const auto conversion = pixtrel::imaging::SrgbConversion::For(icc);
  if (!conversion) {
    state.SkipWithError("no conversion for Display P3");
    return;
  }
  for (auto _ : state) {
    RasterImage copy = f.photo;
    conversion->Apply(copy);
    benchmark::DoNotOptimize(copy.pixels.Data());
  }
  SetPixels(state, f.photo.pixels);
}
BENCHMARK(BM_ConvertToSrgb)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg(benchmark::State& state) {
  const Bitmap& canvas = Get().Canvas(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) size = pixtrel::imaging::EncodeJpeg(canvas).size();
  state.counters["bytes"] = static_cast<double>(size);
  SetPixels(state, canvas);
}
BENCHMARK(BM_EncodeJpeg)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const Bitmap& canvas = Get().Canvas(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) size = pixtrel::imaging::EncodePng(canvas).size();
  state.counters["bytes"] = static_cast<double>(size);
  SetPixels(state, canvas);
}
BENCHMARK(BM_EncodePng)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor for the PNG encoder: zlib alone, one call over the already filtered rows.
void BM_ZlibLevel7Floor(benchmark::State& state) {
  const Bitmap& canvas = Get().Canvas(state.range(0));
  ByteBuffer filtered;
  filtered.reserve(static_cast<std::size_t>(canvas.Height()) *
                   (1 + 3 * static_cast<std::size_t>(canvas.Width())));
  for (int y = 0; y < canvas.Height(); ++y) {
    filtered.push_back(1);
    const std::uint8_t* p = canvas.Row(y);
    std::uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < canvas.Width(); ++x, p += 4) {
      const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
      for (int k = 0; k < 3; ++k) {
        filtered.push_back(static_cast<std::uint8_t>(rgb[k] - left[k]));
        left[k] = rgb[k];
      }
    }
  }
  ByteBuffer out(compressBound(static_cast<uLong>(filtered.size())));
  for (auto _ : state) {
    z_stream z{};
    deflateInit2(&z, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    state.counters["bytes"] = static_cast<double>(z.total_out);
    deflateEnd(&z);
  }
  SetPixels(state, canvas);
}
BENCHMARK(BM_ZlibLevel7Floor)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Saving "photo.bmp" into a folder where it and "photo(2).bmp" ... "photo(<taken>).bmp" exist, as
// when many photos of the same name are resized into one folder, beside <others> files of other
// names. Each save ends at "photo(<taken + 1>).bmp"; the time includes removing it again.
void BM_SaveTakenName(benchmark::State& state) {
  const int taken = static_cast<int>(state.range(0));
  const int others = static_cast<int>(state.range(1));
  char dir_template[] = "/tmp/pixtrel-bench-names-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    state.SkipWithError("cannot make a folder in /tmp");
    return;
  }
  const std::string dir = std::string(dir_template) + "/";
  const auto numbered = [&dir](int n) {
    return dir + (n == 1 ? std::string("photo") : "photo(" + std::to_string(n) + ")") + ".bmp";
  };
  for (int n = 1; n <= taken; ++n) std::ofstream(numbered(n)).put('x');
  for (int i = 0; i < others; ++i) {
    std::ofstream(dir + "IMG_" + std::to_string(i) + ".jpg").put('x');
  }
  const ByteBuffer bytes(1000, 0x42);
  for (auto _ : state) {
    std::string name = dir + "photo.bmp";
    pixtrel::engine::SaveGraphicUnique(bytes, name);
    if (name != numbered(taken + 1)) {
      state.SkipWithError(("saved as " + name).c_str());
      break;
    }
    unlink(name.c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveTakenName)
    ->ArgNames({"taken", "others"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({3, 20000})
    ->Args({30, 20000})
    ->Args({1000, 20000})
    ->Unit(benchmark::kMicrosecond);

// User and system time of the finished child processes: the machine may be busy, so cjpeg is
// timed by the CPU it used, comparable with the CPU column of our own stages.
double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// cjpeg -dct float -quality 90 on the same canvas as PPM, output discarded; started without a
// shell, so the time is cjpeg's own start, PPM parsing and encoding (its CPU time).
void BM_CjpegReference(benchmark::State& state) {
  const Bitmap& canvas = Get().Canvas(state.range(0));
  const std::string ppm_path = "/tmp/pixtrel-bench-" + std::to_string(canvas.Width()) + "x" +
                               std::to_string(canvas.Height()) + ".ppm";
  {
    std::ofstream out(ppm_path, std::ios::binary);
    out << "P6\n" << canvas.Width() << ' ' << canvas.Height() << "\n255\n";
    std::string row(3 * static_cast<std::size_t>(canvas.Width()), '\0');
    for (int y = 0; y < canvas.Height(); ++y) {
      const std::uint8_t* p = canvas.Row(y);
      for (int x = 0; x < canvas.Width(); ++x, p += 4) {
        row[3 * x] = static_cast<char>(p[2]);
        row[3 * x + 1] = static_cast<char>(p[1]);
        row[3 * x + 2] = static_cast<char>(p[0]);
      }
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  std::string args[] = {"cjpeg", "-dct",     "float",     "-quality",
                        "90",    "-outfile", "/dev/null", ppm_path};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                  args[5].data(), args[6].data(), args[7].data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    const double before = ChildCpuSeconds();
    if (posix_spawnp(&pid, "cjpeg", nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cjpeg is not installed or failed");
      break;
    }
    state.SetIterationTime(ChildCpuSeconds() - before);
  }
  SetPixels(state, canvas);
}
BENCHMARK(BM_CjpegReference)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
