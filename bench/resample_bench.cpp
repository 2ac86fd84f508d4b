// The smooth drawing of one 12-megapixel photo (4000 x 3000, opaque, or with an alpha channel)
// into 1920 x 1080 and 800 x 600: each filter, sRGB against linear light, sharpening, every SIMD
// level the machine has, and one band against several on threads.
//
// The photo is synthetic: smooth gradients with light noise, as in stages_bench.cpp.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "imaging/codecs/jpeg.h"
#include "imaging/picture.h"
#include "imaging/simd.h"

namespace {

using pixtrel::imaging::Alpha;
using pixtrel::imaging::Bitmap;
using pixtrel::imaging::DrawQuality;
using pixtrel::imaging::Filter;
using pixtrel::imaging::RasterImage;
using pixtrel::imaging::Rect;
using pixtrel::imaging::SimdLevel;

RasterImage MakePhoto(Alpha alpha) {
  constexpr int kWidth = 4000;
  constexpr int kHeight = 3000;
  RasterImage photo{Bitmap(kWidth, kHeight), alpha};
  std::minstd_rand rng(2024);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* p = photo.pixels.Row(y);
    for (int x = 0; x < kWidth; ++x, p += 4) {
      const double fx = static_cast<double>(x) / kWidth;
      const double fy = static_cast<double>(y) / kHeight;
      const int noise = static_cast<int>(rng() % 7) - 3;
      p[0] = static_cast<std::uint8_t>(std::lround(200 - 150 * fy) + noise);
      p[1] = static_cast<std::uint8_t>(std::lround(120 + 60 * fx * (1 - fy)) + noise);
      p[2] = static_cast<std::uint8_t>(std::lround(70 + 90 * fy + 40 * fx) + noise);
      p[3] = alpha == Alpha::kNone ? 0xFF : static_cast<std::uint8_t>(128 + 127 * fx);
    }
  }
  return photo;
}

const RasterImage& Photo(bool translucent) {
  static const RasterImage opaque = MakePhoto(Alpha::kNone);
  static const RasterImage straight = MakePhoto(Alpha::kStraight);
  return translucent ? straight : opaque;
}

// Arguments: width, height, filter, linear light, sharpen, SIMD level, threads, translucent.
void BM_DrawFiltered(benchmark::State& state) {
  const auto level = static_cast<SimdLevel>(state.range(5));
  if (level > pixtrel::imaging::SupportedSimdLevels().back()) {
    state.SkipWithError("this machine lacks the SIMD level");
    return;
  }
  pixtrel::imaging::ForceSimdLevel(level);
  DrawQuality quality;
  quality.filter = static_cast<Filter>(state.range(2));
  quality.linear_light = state.range(3) != 0;
  quality.sharpen = static_cast<int>(state.range(4));
  const int threads = static_cast<int>(state.range(6));
  if (threads > 1) {
    quality.run_bands = pixtrel::imaging::ThreadBands(threads);
    quality.bands = threads;
  }
  const RasterImage& photo = Photo(state.range(7) != 0);
  Bitmap canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Rect dest{0, 0, canvas.Width(), canvas.Height()};
  for (auto _ : state) {
    pixtrel::imaging::DrawRasterFiltered(photo, canvas, dest, quality);
    benchmark::ClobberMemory();
  }
  pixtrel::imaging::ForceSimdLevel(std::nullopt);
  state.SetLabel(std::string(pixtrel::imaging::SimdLevelName(level)));
}

constexpr int kLanczos = static_cast<int>(Filter::kLanczos3);
constexpr int kAvx2 = static_cast<int>(SimdLevel::kAvx2);

void Levels(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "filter", "linear", "sharpen", "simd", "threads", "alpha"});
  for (const int level : {0, 1, 2}) {
    for (const int linear : {0, 1}) {
      b->Args({1920, 1080, kLanczos, linear, 0, level, 1, 0});
      b->Args({800, 600, kLanczos, linear, 0, level, 1, 0});
    }
  }
  b->Args({1920, 1080, kLanczos, 0, 0, kAvx2, 1, 1});
  b->Args({1920, 1080, kLanczos, 1, 0, kAvx2, 1, 1});
}
BENCHMARK(BM_DrawFiltered)->Apply(Levels)->Unit(benchmark::kMillisecond);

void Filters(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "filter", "linear", "sharpen", "simd", "threads", "alpha"});
  for (const Filter filter :
       {Filter::kMitchell, Filter::kCatmullRom, Filter::kMagicKernelSharp, Filter::kBox}) {
    b->Args({1920, 1080, static_cast<int>(filter), 0, 0, kAvx2, 1, 0});
  }
  b->Args({1920, 1080, kLanczos, 0, 50, kAvx2, 1, 0});
  b->Args({1920, 1080, kLanczos, 1, 50, kAvx2, 1, 0});
  for (const int threads : {2, 4, 8}) b->Args({1920, 1080, kLanczos, 0, 0, kAvx2, threads, 0});
}
BENCHMARK(BM_DrawFiltered)->Apply(Filters)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole smooth entry on the photo as a JPEG: decode (scaled to what 1920 x 1080 needs), draw,
// encode; in sRGB light (0) and in linear light (1), for the cost of the latter.
void BM_SmoothEntry(benchmark::State& state) {
  static const pixtrel::imaging::ByteBuffer jpeg =
      pixtrel::imaging::EncodeJpeg(Photo(false).pixels);
  DrawQuality quality;
  quality.linear_light = state.range(0) != 0;
  for (auto _ : state) {
    const pixtrel::imaging::ReducedImage photo =
        pixtrel::imaging::DecodeJpegReduced(jpeg, [](int, int) {
          return std::pair{1920, 1080};
        });
    Bitmap canvas(1920, 1080);
    pixtrel::imaging::DrawRasterFiltered(photo.image, canvas, {0, 0, 1920, 1080}, quality);
    benchmark::DoNotOptimize(pixtrel::imaging::EncodeJpeg(canvas));
  }
}
BENCHMARK(BM_SmoothEntry)->ArgName("linear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
