// Smooth drawing: separable filters in fixed point. Each output column and row has its taps and
// weights worked out once per drawing; the passes then only multiply and add samples by 16-bit
// weights into 32-bit sums (imaging/resample_kernels.h), at the SIMD level of the machine.
//
// Source rows are filtered across as the output rows come to need them, into a ring of rows, and
// the ring is filtered down into each output row; in sRGB light the ring holds 8-bit samples, in
// linear light 15-bit ones. Opaque photos carry three samples a pixel from the across pass on,
// translucent ones four (alpha premultiplied).

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "imaging/picture.h"
#include "imaging/resample_kernels.h"

namespace pixtrel::imaging {

namespace {

using resample::Kernels;
using resample::kLinearMax;
using resample::kTapGroup;
using resample::kWeightBits;
using resample::kWeightOne;

constexpr double kLanczosSupport = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double Lanczos3(double x) {
  return x > -kLanczosSupport && x < kLanczosSupport ? Sinc(x) * Sinc(x / kLanczosSupport) : 0.0;
}

// The Mitchell-Netravali family of cubics.
double Cubic(double x, double b, double c) {
  x = std::fabs(x);
  if (x < 1.0) {
    return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x +
            (6.0 - 2.0 * b)) /
           6.0;
  }
  if (x < 2.0) {
    return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x + (-12.0 * b - 48.0 * c) * x +
            (8.0 * b + 24.0 * c)) /
           6.0;
  }
  return 0.0;
}

double Mitchell(double x) { return Cubic(x, 1.0 / 3.0, 1.0 / 3.0); }
double CatmullRom(double x) { return Cubic(x, 0.0, 0.5); }

// The magic kernel (the quadratic B-spline) convolved with the 2021 sharpening taps
// {-1, 6, -35, 204, -35, 6, -1} / 144, multiplied out piece by piece.
double MagicKernelSharp2021(double x) {
  x = std::fabs(x);
  if (x >= 4.5) return 0.0;
  if (x >= 3.5) return (4.0 * x * x - 36.0 * x + 81.0) / -1152.0;
  if (x >= 2.5) return (4.0 * x * x - 27.0 * x + 45.0) / 144.0;
  if (x >= 1.5) return (24.0 * x * x - 113.0 * x + 130.0) / -144.0;
  if (x >= 0.5) return (140.0 * x * x - 379.0 * x + 239.0) / 144.0;
  return 577.0 / 576.0 - 239.0 * x * x / 144.0;
}

struct Kernel {
  double (*weight)(double);
  double support;
};

Kernel KernelOf(Filter filter) {
  switch (filter) {
    case Filter::kMitchell:
      return {Mitchell, 2.0};
    case Filter::kCatmullRom:
      return {CatmullRom, 2.0};
    case Filter::kMagicKernelSharp:
      return {MagicKernelSharp2021, 4.5};
    default:
      return {Lanczos3, kLanczosSupport};
  }
}

// For output samples [first_out, first_out + count) of a side: where each one's taps start in
// the source, and `stride` weights per sample, of which the first `taps` can be non-zero.
struct FilterTable {
  int taps = 0;
  int stride = 0;
  std::vector<int> start;
  std::vector<std::int16_t> weights;
};

FilterTable EmptyTable(int taps, int count) {
  FilterTable table;
  table.taps = taps;
  table.stride = (taps + kTapGroup - 1) / kTapGroup * kTapGroup;
  table.start.resize(static_cast<std::size_t>(count));
  table.weights.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(table.stride), 0);
  return table;
}

// Sets output sample i to the weights w[0 .. n) of source samples lo, lo + 1, ...: rounded so
// that they sum to exactly one (a flat area stays flat). Near the edges the taps are moved
// inwards to keep `taps` of them inside the source; the weights move along.
void SetWeights(FilterTable& table, int i, int in_size, int lo, const double* w, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += w[k];
  const int start = std::min(lo, in_size - table.taps);
  const int offset = lo - start;
  table.start[static_cast<std::size_t>(i)] = start;
  std::int16_t* q = &table.weights[static_cast<std::size_t>(i) * table.stride];
  std::int32_t total = 0;
  int largest = 0;
  for (int k = 0; k < n; ++k) {
    const double v = sum != 0.0 ? w[k] / sum : (k == 0 ? 1.0 : 0.0);
    q[offset + k] = static_cast<std::int16_t>(std::lround(v * kWeightOne));
    total += q[offset + k];
    if (q[offset + k] > q[offset + largest]) largest = k;
  }
  q[offset + largest] = static_cast<std::int16_t>(q[offset + largest] + (kWeightOne - total));
}

FilterTable MakeFilterTable(Filter filter, int in_size, int out_size, int first_out, int count) {
  const double scale = static_cast<double>(in_size) / out_size;
  std::vector<double> w;
  if (filter == Filter::kBox) {
    // Each output sample covers `scale` source samples, enlarging or shrinking; a source sample
    // weighs what of it lies under that span. Past the edges nothing is covered, so an edge
    // sample is the mean of the pixels it has.
    const double half = scale / 2.0;
    FilterTable table = EmptyTable(
        std::min(static_cast<int>(std::ceil(std::max(half, 0.5))) * 2 + 1, in_size), count);
    w.resize(static_cast<std::size_t>(table.taps) + 2);
    for (int i = 0; i < count; ++i) {
      const double center = (first_out + i + 0.5) * scale;
      const double from = center - half;
      const double to = center + half;
      const int lo = std::max(static_cast<int>(std::floor(from)), 0);
      const int hi = std::min(static_cast<int>(std::ceil(to)), in_size);
      const int n = std::min(hi - lo, table.taps);
      for (int k = 0; k < n; ++k) {
        const double left = std::max(from, static_cast<double>(lo + k));
        const double right = std::min(to, static_cast<double>(lo + k + 1));
        w[static_cast<std::size_t>(k)] = std::max(right - left, 0.0);
      }
      SetWeights(table, i, in_size, lo, w.data(), n);
    }
    return table;
  }
  const Kernel kernel = KernelOf(filter);
  // Shrinking widens the filter over every source sample an output sample covers.
  const double filter_scale = std::max(scale, 1.0);
  const double support = kernel.support * filter_scale;
  FilterTable table =
      EmptyTable(std::min(static_cast<int>(std::ceil(support)) * 2 + 1, in_size), count);
  w.resize(static_cast<std::size_t>(table.taps) + 2);
  for (int i = 0; i < count; ++i) {
    const double center = (first_out + i + 0.5) * scale;
    const int lo = std::max(static_cast<int>(center - support + 0.5), 0);
    const int hi = std::min(static_cast<int>(center + support + 0.5), in_size);
    const int n = std::min(hi - lo, table.taps);
    for (int k = 0; k < n; ++k) {
      w[static_cast<std::size_t>(k)] = kernel.weight((lo + k - center + 0.5) / filter_scale);
    }
    SetWeights(table, i, in_size, lo, w.data(), n);
  }
  return table;
}

// A Gaussian blur of `size` samples onto themselves, for the unsharp mask.
FilterTable MakeBlurTable(double sigma, int size) {
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  FilterTable table = EmptyTable(std::min(2 * radius + 1, size), size);
  std::vector<double> w(static_cast<std::size_t>(table.taps));
  for (int i = 0; i < size; ++i) {
    const int lo = std::max(i - radius, 0);
    const int n = std::min(std::min(i + radius + 1, size) - lo, table.taps);
    for (int k = 0; k < n; ++k) {
      const double d = lo + k - i;
      w[static_cast<std::size_t>(k)] = std::exp(-d * d / (2.0 * sigma * sigma));
    }
    SetWeights(table, i, size, lo, w.data(), n);
  }
  return table;
}

// The vector code reads `stride` source pixels from each start. Where that would run past the
// source, the start moves back and the weights forward by the same amount (the weights past
// `taps` are zero, so every sum stays the same). False when the source is narrower than the
// stride: then rows are copied into a padded row first.
bool FitReadsInside(FilterTable& table, int in_size) {
  if (in_size < table.stride) return false;
  for (std::size_t i = 0; i < table.start.size(); ++i) {
    const int over = table.start[i] + table.stride - in_size;
    if (over <= 0) continue;
    table.start[i] -= over;
    std::int16_t* q = &table.weights[i * static_cast<std::size_t>(table.stride)];
    std::memmove(q + over, q, sizeof(std::int16_t) * static_cast<std::size_t>(table.stride - over));
    std::fill(q, q + over, std::int16_t{0});
  }
  return true;
}

// sRGB codes to 15-bit linear light and back. Encoding takes the code whose own linear value
// range holds the sample: the nearest code in sRGB terms, so that decoding then encoding gives
// every code back.
struct LinearTables {
  std::array<std::int16_t, 256> decode{};
  std::vector<std::uint8_t> encode = std::vector<std::uint8_t>(kLinearMax + 1);
  LinearTables() {
    const auto to_linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    for (int c = 0; c < 256; ++c) {
      decode[static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(std::lround(kLinearMax * to_linear(c / 255.0)));
    }
    int code = 0;
    for (int v = 0; v <= kLinearMax; ++v) {
      while (code < 255 && v >= std::ceil(kLinearMax * to_linear((code + 0.5) / 255.0))) ++code;
      encode[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(code);
    }
  }
};

const LinearTables& Linear() {
  static const LinearTables tables;
  return tables;
}

// What a translucent source pixel contributes: its alpha as the drawing reads it.
inline unsigned AlphaOf(const std::uint8_t* s, Alpha kind) {
  if (kind == Alpha::kKey) return s[3] != 0 ? 255 : 0;
  return s[3];
}

// Source pixels [begin, end) of a row made ready for the across pass: in sRGB light with the
// colour multiplied by its alpha (so that a transparent pixel's colour never bleeds into its
// neighbours), in linear light decoded and then multiplied.
void PremultiplyRow(const std::uint8_t* s, int begin, int end, Alpha kind, std::uint8_t* d) {
  s += 4 * static_cast<std::size_t>(begin);
  d += 4 * static_cast<std::size_t>(begin);
  for (int x = begin; x < end; ++x, s += 4, d += 4) {
    const unsigned a = AlphaOf(s, kind);
    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + 127) / 255);
    d[3] = static_cast<std::uint8_t>(a);
  }
}

void LinearRow(const std::uint8_t* s, int begin, int end, Alpha kind, std::int16_t* d) {
  const std::array<std::int16_t, 256>& decode = Linear().decode;
  s += 4 * static_cast<std::size_t>(begin);
  d += 4 * static_cast<std::size_t>(begin);
  if (kind == Alpha::kNone) {
    // One store a pixel: this loop runs over every source pixel the drawing reads.
    for (int x = begin; x < end; ++x, s += 4, d += 4) {
      const std::uint64_t v = std::uint64_t{static_cast<std::uint16_t>(decode[s[0]])} |
                              std::uint64_t{static_cast<std::uint16_t>(decode[s[1]])} << 16 |
                              std::uint64_t{static_cast<std::uint16_t>(decode[s[2]])} << 32;
      std::memcpy(d, &v, sizeof v);
    }
    return;
  }
  for (int x = begin; x < end; ++x, s += 4, d += 4) {
    const unsigned a = AlphaOf(s, kind);
    for (int c = 0; c < 3; ++c) {
      unsigned code = s[c];
      // Premultiplied codes are made straight first: light, not codes, is what multiplies.
      if (kind == Alpha::kPremultiplied)
        code = a == 0 ? 0 : std::min(255u, (code * 255 + a / 2) / a);
      d[c] = static_cast<std::int16_t>((decode[code] * a + 127) / 255);
    }
    d[3] = static_cast<std::int16_t>((a * kLinearMax + 127) / 255);
  }
}

// One filtered row laid onto the canvas: opaque, or premultiplied over what the canvas holds.
void CompositeRow(const std::uint8_t* row, int count, int channels, std::uint8_t* out) {
  for (int i = 0; i < count; ++i, row += channels, out += 4) {
    if (channels == 3) {
      std::memcpy(out, row, 3);
    } else {
      const unsigned a = row[3];
      for (int c = 0; c < 3; ++c) {
        out[c] =
            static_cast<std::uint8_t>(std::min(255u, row[c] + (out[c] * (255 - a) + 127) / 255));
      }
    }
    out[3] = 0xFF;
  }
}

void CompositeRow(const std::int16_t* row, int count, int channels, std::uint8_t* out) {
  const LinearTables& linear = Linear();
  for (int i = 0; i < count; ++i, row += channels, out += 4) {
    if (channels == 3) {
      for (int c = 0; c < 3; ++c) out[c] = linear.encode[static_cast<std::size_t>(row[c])];
    } else {
      const std::int32_t rest = kLinearMax - row[3];
      for (int c = 0; c < 3; ++c) {
        const std::int32_t under = linear.decode[out[c]];
        const std::int32_t v = row[c] + (under * rest + kLinearMax / 2) / kLinearMax;
        out[c] = linear.encode[static_cast<std::size_t>(std::min(v, std::int32_t{kLinearMax}))];
      }
    }
    out[3] = 0xFF;
  }
}

// The unsharp mask's blur, in output pixels: about a pixel at 1:1, narrowing towards half a
// pixel as the photo is shrunk further (fine detail then lands on single pixels), widening when it
// is enlarged (the detail is spread over more of them).
double SharpenSigma(int in_size, int out_size) {
  const double scale = static_cast<double>(in_size) / out_size;
  return std::clamp(0.5 + 0.5 / scale, 0.5, 2.0);
}

// Work on up to this many output rows of a band at least, so that the rows filtered across for
// two bands' overlap stay a small part of the work.
constexpr int kMinBandRows = 16;

template <typename T>
class Drawing {
 public:
  Drawing(const RasterImage& image, Bitmap& canvas, const Rect& dest, const DrawQuality& quality,
          int x0, int y0, int width, int height)
      : image_(image),
        canvas_(canvas),
        quality_(quality),
        kernels_(resample::KernelsFor(ActiveSimdLevel())),
        dest_width_(dest.Width()),
        dest_height_(dest.Height()),
        x0_(x0),
        y0_(y0),
        width_(width),
        height_(height),
        channels_(image.alpha == Alpha::kNone ? 3 : 4),
        across_(MakeFilterTable(quality.filter, image.pixels.Width(), dest.Width(), x0 - dest.left,
                                width)),
        down_(MakeFilterTable(quality.filter, image.pixels.Height(), dest.Height(), y0 - dest.top,
                              height)) {
    padded_ = !FitReadsInside(across_, image.pixels.Width());
    read_begin_ = across_.start.front();
    read_end_ = std::min(across_.start.back() + across_.stride, image.pixels.Width());
    row_samples_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels_);
  }

  void Run() {
    const int bands = BandCount();
    if (quality_.sharpen <= 0) {
      RunBands(bands, [&](int b) {
        FilterBand(BandBegin(b, bands), BandBegin(b + 1, bands),
                   [&](int j, const T* row) { Composite(j, row); });
      });
      return;
    }
    // Sharpening needs the rows around each one: the whole filtered photo is kept, blurred
    // across, then blurred down, unmasked and composited row by row.
    filtered_.resize(row_samples_ * static_cast<std::size_t>(height_));
    RunBands(bands, [&](int b) {
      FilterBand(BandBegin(b, bands), BandBegin(b + 1, bands), [&](int j, const T* row) {
        std::memcpy(Filtered(j), row, sizeof(T) * row_samples_);
      });
    });
    Sharpen(bands);
  }

 private:
  int BandCount() const {
    if (!quality_.run_bands) return 1;
    return std::clamp(std::min(quality_.bands, height_ / kMinBandRows), 1, height_);
  }
  int BandBegin(int b, int bands) const {
    return static_cast<int>(static_cast<std::int64_t>(height_) * b / bands);
  }
  template <typename Work>
  void RunBands(int bands, const Work& work) {
    if (bands == 1) return work(0);
    quality_.run_bands(bands, [&](int b) { work(b); });
  }

  T* Filtered(int j) { return filtered_.data() + row_samples_ * static_cast<std::size_t>(j); }

  // Source row y as pixels of four samples that the across pass may read from read_begin_ to
  // read_end_ (and, when padded_, a stride past that as zeros).
  const T* SourceRow(int y, std::vector<T>& scratch) {
    const std::uint8_t* s = image_.pixels.Row(y);
    const Alpha kind = image_.alpha;
    if constexpr (sizeof(T) == 1) {
      const bool direct = kind == Alpha::kNone || kind == Alpha::kPremultiplied;
      if (direct && !padded_) return s;
      if (direct) {
        std::memcpy(scratch.data() + 4 * read_begin_, s + 4 * read_begin_,
                    4 * static_cast<std::size_t>(read_end_ - read_begin_));
      } else {
        PremultiplyRow(s, read_begin_, read_end_, kind, scratch.data());
      }
    } else {
      LinearRow(s, read_begin_, read_end_, kind, scratch.data());
    }
    return scratch.data();
  }

  void Across(const T* src, T* out) const {
    if constexpr (sizeof(T) == 1) {
      kernels_.across_u8(src, across_.start.data(), across_.weights.data(), across_.stride, width_,
                         channels_, out);
    } else {
      kernels_.across_i16(src, across_.start.data(), across_.weights.data(), across_.stride, width_,
                          channels_, out);
    }
  }

  void Down(const T* const* rows, const std::int16_t* weights, int stride, T* out) const {
    if constexpr (sizeof(T) == 1) {
      kernels_.down_u8(rows, weights, stride, row_samples_, out);
    } else {
      kernels_.down_i16(rows, weights, stride, row_samples_, out);
    }
  }

  // Output rows [j0, j1) filtered and handed to sink(j, row).
  template <typename Sink>
  void FilterBand(int j0, int j1, const Sink& sink) {
    // The output rows take ever later source rows, so a row leaves the ring only when no later
    // output row needs it. The ring stays in the cache, where a whole filtered picture would not.
    const int ring_rows = down_.taps;
    std::vector<T> ring(row_samples_ * static_cast<std::size_t>(ring_rows));
    const auto ring_row = [&](int y) {
      return ring.data() + row_samples_ * static_cast<std::size_t>(y % ring_rows);
    };
    std::vector<T> scratch;
    const bool direct = sizeof(T) == 1 && !padded_ &&
                        (image_.alpha == Alpha::kNone || image_.alpha == Alpha::kPremultiplied);
    if (!direct) {
      scratch.assign(4 * (static_cast<std::size_t>(read_end_) + kTapGroup), T{0});
    }
    std::vector<T> row(row_samples_);
    std::vector<const T*> rows(static_cast<std::size_t>(down_.stride));
    int filtered_end = down_.start[static_cast<std::size_t>(j0)];
    for (int j = j0; j < j1; ++j) {
      const int start = down_.start[static_cast<std::size_t>(j)];
      for (int y = std::max(filtered_end, start); y < start + down_.taps; ++y) {
        Across(SourceRow(y, scratch), ring_row(y));
      }
      filtered_end = std::max(filtered_end, start + down_.taps);
      for (int k = 0; k < down_.stride; ++k) {
        rows[static_cast<std::size_t>(k)] = ring_row(start + (k < down_.taps ? k : 0));
      }
      Down(rows.data(), &down_.weights[static_cast<std::size_t>(j) * down_.stride], down_.stride,
           row.data());
      sink(j, row.data());
    }
  }

  void Composite(int j, const T* row) {
    CompositeRow(row, width_, channels_, canvas_.Pixel(x0_, y0_ + j));
  }

  void Sharpen(int bands) {
    const FilterTable across =
        MakeBlurTable(SharpenSigma(image_.pixels.Width(), dest_width_), width_);
    const FilterTable down =
        MakeBlurTable(SharpenSigma(image_.pixels.Height(), dest_height_), height_);
    std::vector<T> blurred(filtered_.size());
    RunBands(bands, [&](int b) {
      for (int j = BandBegin(b, bands); j < BandBegin(b + 1, bands); ++j) {
        BlurAcross(across, Filtered(j),
                   blurred.data() + row_samples_ * static_cast<std::size_t>(j));
      }
    });
    // Strength 2 at 100: out = v + 2 (v - blur), with 10 fraction bits.
    const std::int32_t strength = (quality_.sharpen * 2048 + 50) / 100;
    constexpr std::int32_t kTop = sizeof(T) == 1 ? 255 : kLinearMax;
    RunBands(bands, [&](int b) {
      std::vector<T> blur(row_samples_);
      std::vector<T> out(row_samples_);
      std::vector<const T*> rows(static_cast<std::size_t>(down.stride));
      for (int j = BandBegin(b, bands); j < BandBegin(b + 1, bands); ++j) {
        const int start = down.start[static_cast<std::size_t>(j)];
        for (int k = 0; k < down.stride; ++k) {
          rows[static_cast<std::size_t>(k)] =
              blurred.data() +
              row_samples_ * static_cast<std::size_t>(start + (k < down.taps ? k : 0));
        }
        Down(rows.data(), &down.weights[static_cast<std::size_t>(j) * down.stride], down.stride,
             blur.data());
        const T* v = Filtered(j);
        for (std::size_t x = 0; x < row_samples_; ++x) {
          // Alpha is kept as filtered: only colour is sharpened.
          if (channels_ == 4 && x % 4 == 3) {
            out[x] = v[x];
            continue;
          }
          const std::int32_t detail = std::int32_t{v[x]} - blur[x];
          const std::int32_t s = v[x] + ((detail * strength + 512) >> 10);
          out[x] = static_cast<T>(std::clamp(s, std::int32_t{0}, kTop));
        }
        Composite(j, out.data());
      }
    });
  }

  void BlurAcross(const FilterTable& table, const T* in, T* out) const {
    if (channels_ == 3) return BlurAcross<3>(table, in, out);
    BlurAcross<4>(table, in, out);
  }

  template <int kChannels>
  void BlurAcross(const FilterTable& table, const T* in, T* out) const {
    constexpr std::int32_t kTop = sizeof(T) == 1 ? 255 : kLinearMax;
    for (int i = 0; i < width_; ++i, out += kChannels) {
      const T* p =
          in + static_cast<std::size_t>(table.start[static_cast<std::size_t>(i)]) * kChannels;
      const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * table.stride];
      std::int32_t sum[kChannels];
      for (int c = 0; c < kChannels; ++c) sum[c] = kWeightOne / 2;
      for (int k = 0; k < table.taps; ++k, p += kChannels) {
        for (int c = 0; c < kChannels; ++c) sum[c] += std::int32_t{w[k]} * p[c];
      }
      for (int c = 0; c < kChannels; ++c) {
        out[c] = static_cast<T>(std::clamp(sum[c] >> kWeightBits, std::int32_t{0}, kTop));
      }
    }
  }

  const RasterImage& image_;
  Bitmap& canvas_;
  const DrawQuality& quality_;
  const Kernels& kernels_;
  int dest_width_, dest_height_;
  int x0_, y0_, width_, height_;
  int channels_;
  FilterTable across_;
  FilterTable down_;
  bool padded_ = false;
  int read_begin_ = 0;
  int read_end_ = 0;
  std::size_t row_samples_ = 0;
  std::vector<T> filtered_;
};

}  // namespace

void DrawRasterFiltered(const RasterImage& image, Bitmap& canvas, const Rect& dest,
                        const DrawQuality& quality) {
  if (quality.filter == Filter::kNearest) return DrawRaster(image, canvas, dest);
  if (image.pixels.Empty() || canvas.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  const int x0 = std::max(dest.left, 0);
  const int x1 = std::min(dest.right, canvas.Width());
  const int y0 = std::max(dest.top, 0);
  const int y1 = std::min(dest.bottom, canvas.Height());
  if (x0 >= x1 || y0 >= y1) return;
  if (quality.linear_light) {
    Drawing<std::int16_t>(image, canvas, dest, quality, x0, y0, x1 - x0, y1 - y0).Run();
  } else {
    Drawing<std::uint8_t>(image, canvas, dest, quality, x0, y0, x1 - x0, y1 - y0).Run();
  }
}

void DrawRasterSmooth(const RasterImage& image, Bitmap& canvas, const Rect& dest) {
  DrawRasterFiltered(image, canvas, dest, DrawQuality{});
}

BandRunner ThreadBands(int threads) {
  return [threads](int count, const std::function<void(int)>& band) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    const auto work = [&] {
      for (int b = next++; b < count; b = next++) {
        try {
          band(b);
        } catch (...) {
          const std::lock_guard lock(failure_mutex);
          if (!failure) failure = std::current_exception();
        }
      }
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t) helpers.emplace_back(work);
    work();
    helpers.clear();
    if (failure) std::rethrow_exception(failure);
  };
}

}  // namespace pixtrel::imaging

namespace pixtrel::imaging {

RasterPicture BoxReduced(RasterImage image, const std::pair<int, int>& need) {
  const int width = image.pixels.Width();
  const int height = image.pixels.Height();
  const auto most = [](int size, int needed) {
    return needed > 0 ? static_cast<int>(size / (kShrinkOnLoadMargin * needed)) : size;
  };
  const int fx = most(width, need.first);
  const int fy = most(height, need.second);
  const int factor = std::min(fx, fy);
  if (factor < 2 || image.alpha != Alpha::kNone) return RasterPicture(std::move(image));
  const Bitmap& src = image.pixels;
  // A block cut by the right or bottom edge is the mean of the pixels it has.
  const int out_width = (width + factor - 1) / factor;
  const int out_height = (height + factor - 1) / factor;
  Bitmap out(out_width, out_height, Fill::kNone);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(out_width) * 3);
  for (int oy = 0; oy < out_height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int y_end = std::min(height, (oy + 1) * factor);
    for (int y = oy * factor; y < y_end; ++y) {
      const std::uint8_t* p = src.Row(y);
      std::uint32_t* s = sums.data();
      for (int x0 = 0; x0 < width; x0 += factor, s += 3) {
        const int x1 = std::min(width, x0 + factor);
        for (int x = x0; x < x1; ++x, p += 4) {
          s[0] += p[0];
          s[1] += p[1];
          s[2] += p[2];
        }
      }
    }
    std::uint8_t* o = out.Row(oy);
    const int rows = y_end - oy * factor;
    for (int ox = 0; ox < out_width; ++ox, o += 4) {
      const int cols = std::min(width, (ox + 1) * factor) - ox * factor;
      const std::uint32_t count = static_cast<std::uint32_t>(rows * cols);
      const std::uint32_t* s = &sums[static_cast<std::size_t>(ox) * 3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((s[c] + count / 2) / count);
      o[3] = 0xFF;
    }
  }
  return RasterPicture(RasterImage{std::move(out), Alpha::kNone}, width, height);
}

}  // namespace pixtrel::imaging
