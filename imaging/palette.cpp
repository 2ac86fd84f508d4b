#include "imaging/palette.h"

#include <algorithm>
#include <limits>

namespace pixtrel::imaging {

namespace {

using Colour = std::array<std::uint8_t, 3>;  // blue, green, red
// Sums of squares over 2^28 pixels fit 64 bits; their squares, compared in the cuts, do not.
using Wide = __int128;

bool Opaque(const std::uint8_t* pixel) { return pixel[3] >= kPaletteAlphaThreshold; }

std::uint32_t Key(const std::uint8_t* pixel) {
  return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
}

// ---------------------------------------------------------------------------------------------
// Few colours: kept as they are.

// The picture's opaque colours, in the order they first appear, while there are at most `limit`;
// an open-addressing table of twice the largest limit keeps the lookups short.
class ExactColours {
 public:
  static constexpr std::size_t kSlots = 512;

  // Adds the colour; false once there are more than `limit`.
  bool Add(std::uint32_t key, std::size_t limit) {
    std::size_t slot = Slot(key);
    if (used_[slot]) return true;
    if (colours_.size() == limit) return false;
    used_[slot] = true;
    keys_[slot] = key;
    index_[slot] = static_cast<std::uint8_t>(colours_.size());
    colours_.push_back({static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                        static_cast<std::uint8_t>(key >> 16)});
    return true;
  }
  std::uint8_t IndexOf(std::uint32_t key) const { return index_[Slot(key)]; }
  const std::vector<Colour>& Colours() const { return colours_; }

 private:
  // The slot holding `key`, or the free one where it would go.
  std::size_t Slot(std::uint32_t key) const {
    std::size_t slot = (key * 2654435761u) >> 23 & (kSlots - 1);
    while (used_[slot] && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    return slot;
  }

  std::array<bool, kSlots> used_{};
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> index_{};
  std::vector<Colour> colours_;
};

// ---------------------------------------------------------------------------------------------
// Many colours: Wu's cuts of the histogram.

constexpr int kLevels = 32;         // histogram cells a channel
constexpr int kSide = kLevels + 1;  // with a plane of zeros below, for the cumulative sums
constexpr int kShift = 8 - 5;       // 256 levels to 32

constexpr int At(int r, int g, int b) { return (r * kSide + g) * kSide + b; }

// Per histogram cell: pixel count, sums of each channel and of the squared channels; turned into
// sums over the box from the origin to the cell by Accumulate.
struct Moments {
  std::vector<std::int64_t> w, r, g, b, m2;
  Moments() : w(kSide * kSide * kSide), r(w.size()), g(w.size()), b(w.size()), m2(w.size()) {}
};

void Accumulate(std::vector<std::int64_t>& m) {
  for (int r = 1; r < kSide; ++r) {
    std::array<std::int64_t, kSide> area{};
    for (int g = 1; g < kSide; ++g) {
      std::int64_t line = 0;
      for (int b = 1; b < kSide; ++b) {
        line += m[At(r, g, b)];
        area[b] += line;
        m[At(r, g, b)] = m[At(r - 1, g, b)] + area[b];
      }
    }
  }
}

// Cells (r0, r1] x (g0, g1] x (b0, b1].
struct Box {
  int r0 = 0, r1 = 0, g0 = 0, g1 = 0, b0 = 0, b1 = 0;
  int Cells() const { return (r1 - r0) * (g1 - g0) * (b1 - b0); }
};

std::int64_t Volume(const Box& c, const std::vector<std::int64_t>& m) {
  return m[At(c.r1, c.g1, c.b1)] - m[At(c.r1, c.g1, c.b0)] - m[At(c.r1, c.g0, c.b1)] +
         m[At(c.r1, c.g0, c.b0)] - m[At(c.r0, c.g1, c.b1)] + m[At(c.r0, c.g1, c.b0)] +
         m[At(c.r0, c.g0, c.b1)] - m[At(c.r0, c.g0, c.b0)];
}

enum class Axis { kRed, kGreen, kBlue };

// The part of Volume that does not depend on the box's upper bound along `axis`.
std::int64_t Bottom(const Box& c, Axis axis, const std::vector<std::int64_t>& m) {
  switch (axis) {
    case Axis::kRed:
      return -m[At(c.r0, c.g1, c.b1)] + m[At(c.r0, c.g1, c.b0)] + m[At(c.r0, c.g0, c.b1)] -
             m[At(c.r0, c.g0, c.b0)];
    case Axis::kGreen:
      return -m[At(c.r1, c.g0, c.b1)] + m[At(c.r1, c.g0, c.b0)] + m[At(c.r0, c.g0, c.b1)] -
             m[At(c.r0, c.g0, c.b0)];
    case Axis::kBlue:
      break;
  }
  return -m[At(c.r1, c.g1, c.b0)] + m[At(c.r1, c.g0, c.b0)] + m[At(c.r0, c.g1, c.b0)] -
         m[At(c.r0, c.g0, c.b0)];
}

// The rest of Volume with the upper bound along `axis` at `pos`.
std::int64_t Top(const Box& c, Axis axis, int pos, const std::vector<std::int64_t>& m) {
  switch (axis) {
    case Axis::kRed:
      return m[At(pos, c.g1, c.b1)] - m[At(pos, c.g1, c.b0)] - m[At(pos, c.g0, c.b1)] +
             m[At(pos, c.g0, c.b0)];
    case Axis::kGreen:
      return m[At(c.r1, pos, c.b1)] - m[At(c.r1, pos, c.b0)] - m[At(c.r0, pos, c.b1)] +
             m[At(c.r0, pos, c.b0)];
    case Axis::kBlue:
      break;
  }
  return m[At(c.r1, c.g1, pos)] - m[At(c.r1, c.g0, pos)] - m[At(c.r0, c.g1, pos)] +
         m[At(c.r0, c.g0, pos)];
}

struct Sums {
  std::int64_t w = 0, r = 0, g = 0, b = 0;
  Wide Spread() const { return (Wide{r} * r + Wide{g} * g + Wide{b} * b) / w; }
};

Sums BoxSums(const Box& c, const Moments& m) {
  return {Volume(c, m.w), Volume(c, m.r), Volume(c, m.g), Volume(c, m.b)};
}

// The sum of squared distances of the box's pixels from their mean.
Wide Variance(const Box& c, const Moments& m) {
  const Sums s = BoxSums(c, m);
  return s.w == 0 ? 0 : Wide{Volume(c, m.m2)} - s.Spread();
}

// The cut along `axis` that leaves the two parts' pixels nearest their means, and how good it is
// (0 with no cut, which `cut` then says as -1).
Wide BestCut(const Box& c, Axis axis, const Moments& m, const Sums& whole, int& cut) {
  const int first = (axis == Axis::kRed ? c.r0 : axis == Axis::kGreen ? c.g0 : c.b0) + 1;
  const int last = axis == Axis::kRed ? c.r1 : axis == Axis::kGreen ? c.g1 : c.b1;
  const Sums base{Bottom(c, axis, m.w), Bottom(c, axis, m.r), Bottom(c, axis, m.g),
                  Bottom(c, axis, m.b)};
  Wide best = 0;
  cut = -1;
  for (int i = first; i < last; ++i) {
    const Sums half{base.w + Top(c, axis, i, m.w), base.r + Top(c, axis, i, m.r),
                    base.g + Top(c, axis, i, m.g), base.b + Top(c, axis, i, m.b)};
    const Sums other{whole.w - half.w, whole.r - half.r, whole.g - half.g, whole.b - half.b};
    if (half.w == 0 || other.w == 0) continue;
    const Wide score = half.Spread() + other.Spread();
    if (score > best) {
      best = score;
      cut = i;
    }
  }
  return best;
}

// Splits `box` in two at its best cut, the upper part into `upper`; false when it cannot be cut.
bool Split(Box& box, Box& upper, const Moments& m) {
  const Sums whole = BoxSums(box, m);
  int cut_r = -1, cut_g = -1, cut_b = -1;
  const Wide red = BestCut(box, Axis::kRed, m, whole, cut_r);
  const Wide green = BestCut(box, Axis::kGreen, m, whole, cut_g);
  const Wide blue = BestCut(box, Axis::kBlue, m, whole, cut_b);
  upper = box;
  if (red >= green && red >= blue) {
    if (cut_r < 0) return false;
    upper.r0 = box.r1 = cut_r;
  } else if (green >= red && green >= blue) {
    upper.g0 = box.g1 = cut_g;
  } else {
    upper.b0 = box.b1 = cut_b;
  }
  return true;
}

Colour MeanColour(std::int64_t w, std::int64_t r, std::int64_t g, std::int64_t b) {
  const auto mean = [w](std::int64_t sum) { return static_cast<std::uint8_t>((sum + w / 2) / w); };
  return {mean(b), mean(g), mean(r)};
}

int Distance(const Colour& a, int b, int g, int r) {
  const int db = a[0] - b, dg = a[1] - g, dr = a[2] - r;
  return db * db + dg * dg + dr * dr;
}

std::uint8_t Nearest(const std::vector<Colour>& colours, int b, int g, int r) {
  std::size_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int d = Distance(colours[i], b, g, r);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Wu's palette of at most `count` colours for the histogram `m` (raw counts, not yet accumulated),
// then refined: each colour moves to the mean of the cells nearest to it.
std::vector<Colour> WuPalette(Moments m, int count) {
  struct Cell {
    std::int64_t w, r, g, b;
  };
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < m.w.size(); ++i) {
    if (m.w[i] != 0) cells.push_back({m.w[i], m.r[i], m.g[i], m.b[i]});
  }
  for (auto* moment : {&m.w, &m.r, &m.g, &m.b, &m.m2}) Accumulate(*moment);

  std::vector<Box> boxes(static_cast<std::size_t>(count));
  std::vector<Wide> spread(boxes.size(), 0);
  boxes[0] = {0, kLevels, 0, kLevels, 0, kLevels};
  std::size_t used = 1;
  std::size_t next = 0;
  while (used < boxes.size()) {
    if (Split(boxes[next], boxes[used], m)) {
      spread[next] = boxes[next].Cells() > 1 ? Variance(boxes[next], m) : 0;
      spread[used] = boxes[used].Cells() > 1 ? Variance(boxes[used], m) : 0;
      ++used;
    } else {
      spread[next] = 0;
    }
    next = static_cast<std::size_t>(std::max_element(spread.begin(), spread.begin() + used) -
                                    spread.begin());
    if (spread[next] <= 0) break;
  }
  std::vector<Colour> colours;
  for (std::size_t i = 0; i < used; ++i) {
    const Sums s = BoxSums(boxes[i], m);
    if (s.w > 0) colours.push_back(MeanColour(s.w, s.r, s.g, s.b));
  }

  for (int round = 0; round < 2; ++round) {
    std::vector<Cell> sums(colours.size(), Cell{0, 0, 0, 0});
    for (const Cell& cell : cells) {
      const Colour mean = MeanColour(cell.w, cell.r, cell.g, cell.b);
      Cell& to = sums[Nearest(colours, mean[0], mean[1], mean[2])];
      to.w += cell.w;
      to.r += cell.r;
      to.g += cell.g;
      to.b += cell.b;
    }
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (sums[i].w > 0) colours[i] = MeanColour(sums[i].w, sums[i].r, sums[i].g, sums[i].b);
    }
  }
  return colours;
}

// The nearest colour of the palette, looked up once per cell of 4 levels a channel: the error
// diffusion makes good the difference.
class NearestCache {
 public:
  explicit NearestCache(const std::vector<Colour>& colours)
      : colours_(colours), index_(std::size_t{1} << 18, -1) {}

  std::uint8_t Find(int b, int g, int r) {
    const std::size_t cell = static_cast<std::size_t>(b >> 2) |
                             static_cast<std::size_t>(g >> 2) << 6 |
                             static_cast<std::size_t>(r >> 2) << 12;
    std::int16_t& index = index_[cell];
    if (index < 0) index = Nearest(colours_, (b & ~3) + 2, (g & ~3) + 2, (r & ~3) + 2);
    return static_cast<std::uint8_t>(index);
  }

 private:
  const std::vector<Colour>& colours_;
  std::vector<std::int16_t> index_;
};

// Floyd-Steinberg in serpentine order over the opaque colours `out.colours`; the errors are kept
// in sixteenths.
void Dither(const Bitmap& canvas, PalettePicture& out) {
  const int width = canvas.Width();
  NearestCache nearest(out.colours);
  std::vector<int> here(static_cast<std::size_t>(width + 2) * 3, 0);
  std::vector<int> below(here.size(), 0);
  for (int y = 0; y < canvas.Height(); ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    std::fill(below.begin(), below.end(), 0);
    std::uint8_t* indices = out.indices.data() + static_cast<std::size_t>(y) * width;
    for (int i = 0; i < width; ++i) {
      const int x = forward ? i : width - 1 - i;
      const std::uint8_t* pixel = canvas.Pixel(x, y);
      if (!Opaque(pixel)) {
        indices[x] = static_cast<std::uint8_t>(out.transparent);
        continue;
      }
      int* error = &here[static_cast<std::size_t>(x + 1) * 3];
      int want[3];
      for (int c = 0; c < 3; ++c) want[c] = std::clamp(pixel[c] + ((error[c] + 8) >> 4), 0, 255);
      const std::uint8_t index = nearest.Find(want[0], want[1], want[2]);
      indices[x] = index;
      const Colour& got = out.colours[index];
      for (int c = 0; c < 3; ++c) {
        const int e = want[c] - got[c];
        here[static_cast<std::size_t>(x + 1 + step) * 3 + c] += e * 7;
        below[static_cast<std::size_t>(x + 1 - step) * 3 + c] += e * 3;
        below[static_cast<std::size_t>(x + 1) * 3 + c] += e * 5;
        below[static_cast<std::size_t>(x + 1 + step) * 3 + c] += e;
      }
    }
    std::swap(here, below);
  }
}

}  // namespace

PalettePicture ToPalette(const Bitmap& canvas, int max_colours) {
  if (canvas.Empty())
    throw ImageError("Cannot make a palette of an empty picture", ImageErrorKind::kUnsupported);
  max_colours = std::clamp(max_colours, 2, 256);
  PalettePicture out;
  out.width = canvas.Width();
  out.height = canvas.Height();
  out.indices.resize(static_cast<std::size_t>(out.width) * out.height);

  bool any_transparent = false;
  for (int y = 0; y < canvas.Height() && !any_transparent; ++y) {
    for (int x = 0; x < canvas.Width() && !any_transparent; ++x) {
      any_transparent = !Opaque(canvas.Pixel(x, y));
    }
  }
  const auto opaque_limit = static_cast<std::size_t>(max_colours - (any_transparent ? 1 : 0));

  ExactColours exact;
  bool few = true;
  for (int y = 0; y < canvas.Height() && few; ++y) {
    const std::uint8_t* pixel = canvas.Row(y);
    for (int x = 0; x < canvas.Width() && few; ++x, pixel += 4) {
      if (Opaque(pixel)) few = exact.Add(Key(pixel), opaque_limit);
    }
  }
  if (few) {
    out.colours = exact.Colours();
    if (any_transparent) {
      out.transparent = static_cast<int>(out.colours.size());
      out.colours.push_back({0, 0, 0});
    }
    std::uint8_t* index = out.indices.data();
    for (int y = 0; y < canvas.Height(); ++y) {
      const std::uint8_t* pixel = canvas.Row(y);
      for (int x = 0; x < canvas.Width(); ++x, pixel += 4, ++index) {
        *index =
            Opaque(pixel) ? exact.IndexOf(Key(pixel)) : static_cast<std::uint8_t>(out.transparent);
      }
    }
    return out;
  }

  Moments histogram;
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint8_t* pixel = canvas.Row(y);
    for (int x = 0; x < canvas.Width(); ++x, pixel += 4) {
      if (!Opaque(pixel)) continue;
      const int b = pixel[0], g = pixel[1], r = pixel[2];
      const int cell = At((r >> kShift) + 1, (g >> kShift) + 1, (b >> kShift) + 1);
      ++histogram.w[cell];
      histogram.r[cell] += r;
      histogram.g[cell] += g;
      histogram.b[cell] += b;
      histogram.m2[cell] += r * r + g * g + b * b;
    }
  }
  out.colours = WuPalette(std::move(histogram), static_cast<int>(opaque_limit));
  // Opaque pixels are matched against the opaque colours only, so the transparent one comes last.
  if (any_transparent) out.transparent = static_cast<int>(out.colours.size());
  Dither(canvas, out);
  if (any_transparent) out.colours.push_back({0, 0, 0});
  return out;
}

}  // namespace pixtrel::imaging
