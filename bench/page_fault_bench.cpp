// The page-fault tax: decoding a 12-megapixel JPEG into pixel memory this thread has used before,
// against decoding it into freshly mapped memory (the thread's block cache emptied after every
// decode, as if there were no cache). Each case reports the minor page faults of one iteration.
//
// The photo is the file named by PIXTREL_BENCH_JPEG (standard_job.sh passes the standard job's
// 4000 x 3000 photo); without it a synthetic 4000 x 3000 photo is encoded into memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "imaging/codecs/jpeg.h"

namespace {

using pixtrel::imaging::Bitmap;
using pixtrel::imaging::ByteBuffer;
using pixtrel::imaging::PixelStore;

ByteBuffer SyntheticJpeg() {
  Bitmap photo(4000, 3000);
  std::minstd_rand rng(7);
  for (int y = 0; y < photo.Height(); ++y) {
    std::uint8_t* p = photo.Row(y);
    for (int x = 0; x < photo.Width(); ++x, p += 4) {
      const int noise = static_cast<int>(rng() % 7) - 3;
      p[0] = static_cast<std::uint8_t>(40 + y / 20 + noise);
      p[1] = static_cast<std::uint8_t>(60 + x / 25 + noise);
      p[2] = static_cast<std::uint8_t>(90 + (x + y) / 50 + noise);
    }
  }
  return pixtrel::imaging::EncodeJpeg(photo);
}

const ByteBuffer& Photo() {
  static const ByteBuffer bytes = [] {
    if (const char* path = std::getenv("PIXTREL_BENCH_JPEG")) {
      std::ifstream in(path, std::ios::binary);
      ByteBuffer file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!file.empty()) return file;
    }
    return SyntheticJpeg();
  }();
  return bytes;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

void Report(benchmark::State& state, long faults, double pixels) {
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(faults) / static_cast<double>(state.iterations()));
  state.counters["Mpx/s"] =
      benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// fresh != 0: the thread's kept blocks are freed after each decode, so the next decode faults its
// bitmap in page by page.
void BM_DecodeJpeg(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  const ByteBuffer& bytes = Photo();
  double pixels = 0;
  try {
    const auto image = pixtrel::imaging::DecodeJpeg(bytes);
    pixels = static_cast<double>(image.pixels.Width()) * image.pixels.Height();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  PixelStore::TrimThreadCache();
  const long before = MinorFaults();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pixtrel::imaging::DecodeJpeg(bytes));
    if (fresh) PixelStore::TrimThreadCache();
  }
  Report(state, MinorFaults() - before, pixels);
  PixelStore::TrimThreadCache();
}
BENCHMARK(BM_DecodeJpeg)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bare cost: a white 4000 x 3000 canvas, in reused or in fresh memory.
void BM_WhiteCanvas(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  PixelStore::TrimThreadCache();
  const long before = MinorFaults();
  for (auto _ : state) {
    Bitmap canvas(4000, 3000);
    benchmark::DoNotOptimize(canvas.Data());
    benchmark::ClobberMemory();
    if (fresh) {
      canvas = Bitmap();
      PixelStore::TrimThreadCache();
    }
  }
  Report(state, MinorFaults() - before, 4000.0 * 3000.0);
  PixelStore::TrimThreadCache();
}
BENCHMARK(BM_WhiteCanvas)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
