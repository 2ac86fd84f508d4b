// Smooth drawing: a separable Lanczos-3 filter in fixed point. Each output column and row has its
// taps and weights worked out once per drawing; the passes then only multiply and add 8-bit samples
// by 16-bit weights into 32-bit sums, in loops the compiler turns into vector code.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/picture.h"

namespace pixtrel::imaging {

namespace {

// Weights carry 14 fraction bits: a sum of 8-bit samples times weights stays far inside 32 bits
// (255 x 1.3 x 2^14), and a weight fits the 16 bits that the vector multiplies take.
constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;
constexpr std::int32_t kRoundHalf = 1 << (kWeightBits - 1);
constexpr double kLanczosSupport = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double Lanczos3(double x) {
  return x > -kLanczosSupport && x < kLanczosSupport ? Sinc(x) * Sinc(x / kLanczosSupport) : 0.0;
}

// For output samples [first_out, first_out + count) of a side scaled from in_size to out_size:
// where each one's taps start in the source and their weights, `taps` per sample (zero-padded).
struct FilterTable {
  int taps = 0;
  std::vector<int> start;
  std::vector<std::int16_t> weights;
};

FilterTable MakeFilterTable(int in_size, int out_size, int first_out, int count) {
  const double scale = static_cast<double>(in_size) / out_size;
  // Shrinking widens the filter over every source sample an output sample covers.
  const double filter_scale = std::max(scale, 1.0);
  const double support = kLanczosSupport * filter_scale;
  FilterTable table;
  table.taps = std::min(static_cast<int>(std::ceil(support)) * 2 + 1, in_size);
  table.start.resize(static_cast<std::size_t>(count));
  table.weights.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(table.taps), 0);
  std::vector<double> w(static_cast<std::size_t>(table.taps) + 2);
  for (int i = 0; i < count; ++i) {
    const double center = (first_out + i + 0.5) * scale;
    const int lo = std::max(static_cast<int>(center - support + 0.5), 0);
    const int hi = std::min(static_cast<int>(center + support + 0.5), in_size);
    const int n = std::min(hi - lo, table.taps);
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
      w[static_cast<std::size_t>(k)] = Lanczos3((lo + k - center + 0.5) / filter_scale);
      sum += w[static_cast<std::size_t>(k)];
    }
    // Near the edges the taps are moved inwards to keep `taps` of them inside the source; the
    // weights move along.
    const int start = std::min(lo, in_size - table.taps);
    const int offset = lo - start;
    table.start[static_cast<std::size_t>(i)] = start;
    std::int16_t* q = &table.weights[static_cast<std::size_t>(i) * table.taps];
    // Rounded weights are made to sum to exactly one, so a flat area stays flat.
    std::int32_t total = 0;
    int largest = 0;
    for (int k = 0; k < n; ++k) {
      const double v = sum != 0.0 ? w[static_cast<std::size_t>(k)] / sum : (k == 0 ? 1.0 : 0.0);
      q[offset + k] = static_cast<std::int16_t>(std::lround(v * kWeightOne));
      total += q[offset + k];
      if (q[offset + k] > q[offset + largest]) largest = k;
    }
    q[offset + largest] = static_cast<std::int16_t>(q[offset + largest] + (kWeightOne - total));
  }
  return table;
}

inline std::uint8_t Clamp8(std::int32_t sum) {
  const std::int32_t v = sum >> kWeightBits;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One source row filtered across into `count` output pixels.
void FilterRow(const std::uint8_t* src, const FilterTable& table, int count, std::uint8_t* out) {
  const int taps = table.taps;
  for (int i = 0; i < count; ++i, out += 4) {
    const std::uint8_t* p = src + 4 * static_cast<std::size_t>(table.start[i]);
    const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * taps];
    std::int32_t sum[4] = {kRoundHalf, kRoundHalf, kRoundHalf, kRoundHalf};
    for (int k = 0; k < taps; ++k, p += 4) {
      for (int c = 0; c < 4; ++c) sum[c] += static_cast<std::int32_t>(w[k]) * p[c];
    }
    for (int c = 0; c < 4; ++c) out[c] = Clamp8(sum[c]);
  }
}

// `taps` rows combined down into one: the loop runs along the row, one weight at a time.
void FilterColumn(const std::uint8_t* const* rows, const std::int16_t* weights, int taps,
                  std::size_t bytes, std::int32_t* sums, std::uint8_t* out) {
  std::fill(sums, sums + bytes, kRoundHalf);
  for (int k = 0; k < taps; ++k) {
    const std::int32_t w = weights[k];
    if (w == 0) continue;
    const std::uint8_t* row = rows[k];
    for (std::size_t x = 0; x < bytes; ++x) sums[x] += w * row[x];
  }
  for (std::size_t x = 0; x < bytes; ++x) out[x] = Clamp8(sums[x]);
}

// The source with its colour multiplied by its alpha, so that a transparent pixel's colour never
// bleeds into its neighbours.
Bitmap Premultiplied(const RasterImage& image) {
  const Bitmap& src = image.pixels;
  Bitmap out(src.Width(), src.Height(), Fill::kNone);
  const std::size_t count = static_cast<std::size_t>(src.Width()) * src.Height();
  const std::uint8_t* s = src.Data();
  std::uint8_t* d = out.Data();
  for (std::size_t i = 0; i < count; ++i, s += 4, d += 4) {
    unsigned a = s[3];
    if (image.alpha == Alpha::kKey) a = a != 0 ? 255 : 0;
    if (image.alpha == Alpha::kPremultiplied) {
      std::memcpy(d, s, 4);
      continue;
    }
    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + 127) / 255);
    d[3] = static_cast<std::uint8_t>(a);
  }
  return out;
}

// One filtered row laid onto the canvas: opaque, or premultiplied over what the canvas holds.
void CompositeRow(const std::uint8_t* row, int count, bool opaque, std::uint8_t* out) {
  for (int i = 0; i < count; ++i, row += 4, out += 4) {
    if (opaque) {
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

}  // namespace

void DrawRasterSmooth(const RasterImage& image, Bitmap& canvas, const Rect& dest) {
  if (image.pixels.Empty() || canvas.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  const int x0 = std::max(dest.left, 0);
  const int x1 = std::min(dest.right, canvas.Width());
  const int y0 = std::max(dest.top, 0);
  const int y1 = std::min(dest.bottom, canvas.Height());
  if (x0 >= x1 || y0 >= y1) return;

  const bool opaque = image.alpha == Alpha::kNone;
  Bitmap premultiplied;
  if (!opaque && image.alpha != Alpha::kPremultiplied) premultiplied = Premultiplied(image);
  const Bitmap& src = premultiplied.Empty() ? image.pixels : premultiplied;

  const int width = x1 - x0;
  const int height = y1 - y0;
  const FilterTable across = MakeFilterTable(src.Width(), dest.Width(), x0 - dest.left, width);
  const FilterTable down = MakeFilterTable(src.Height(), dest.Height(), y0 - dest.top, height);

  // Source rows are filtered across as the output rows come to need them, into a ring of `taps`
  // rows: the output rows take ever later source rows, so a row leaves the ring only when no later
  // output row needs it. The ring stays in the cache, where a whole filtered picture would not.
  const std::size_t bytes = 4 * static_cast<std::size_t>(width);
  const int ring_rows = down.taps;
  std::vector<std::uint8_t> ring(bytes * static_cast<std::size_t>(ring_rows));
  const auto ring_row = [&](int y) {
    return ring.data() + bytes * static_cast<std::size_t>(y % ring_rows);
  };
  int filtered_end = down.start.front();  // source rows before this are in the ring or done with
  std::vector<std::int32_t> sums(bytes);
  std::vector<std::uint8_t> row(bytes);
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(down.taps));
  for (int j = 0; j < height; ++j) {
    const int start = down.start[static_cast<std::size_t>(j)];
    for (int y = std::max(filtered_end, start); y < start + down.taps; ++y) {
      FilterRow(src.Row(y), across, width, ring_row(y));
    }
    filtered_end = std::max(filtered_end, start + down.taps);
    for (int k = 0; k < down.taps; ++k) rows[static_cast<std::size_t>(k)] = ring_row(start + k);
    FilterColumn(rows.data(), &down.weights[static_cast<std::size_t>(j) * down.taps], down.taps,
                 bytes, sums.data(), row.data());
    CompositeRow(row.data(), width, opaque, canvas.Pixel(x0, y0 + j));
  }
}

}  // namespace pixtrel::imaging

namespace pixtrel::imaging {

RasterPicture BoxReduced(RasterImage image, const std::pair<int, int>& need) {
  const int width = image.pixels.Width();
  const int height = image.pixels.Height();
  const int fx = need.first > 0 ? width / (2 * need.first) : width;
  const int fy = need.second > 0 ? height / (2 * need.second) : height;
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
