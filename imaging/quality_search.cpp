#include "imaging/quality_search.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace pixtrel::imaging {

namespace {

// The lossy formats' common curve, for a format whose row has none: the mean of JPEG's, WebP's
// and AVIF's (imaging/formats.cpp).
constexpr double kCommonCurve[] = {-2.41, -2.25, -2.11, -1.95, -1.82, -1.66, -1.51,
                                   -1.42, -1.33, -1.24, -1.13, -1.02, -0.93, -0.83,
                                   -0.73, -0.58, -0.34, 0.00,  0.56,  1.36};
constexpr std::size_t kCurveKnots = std::size(kCommonCurve);

// The curve at `quality`, between its knots at 5, 10, ..., 100; below 5 along its first step.
double Typical(std::span<const double> curve, int quality) {
  const int knot = std::clamp(quality / 5 - 1, 0, int(kCurveKnots) - 2);
  const double t = (quality - (knot + 1) * 5) / 5.0;
  return curve[knot] + t * (curve[knot + 1] - curve[knot]);
}

struct Tried {
  int quality;
  double log_size;
};

// The log size at a quality by the curve stretched and shifted to pass through `a` and, where
// there is one, `b`: offset + stretch * curve(quality).
struct Fit {
  std::span<const double> curve;
  double offset = 0;
  double stretch = 1;
  double At(int quality) const { return offset + stretch * Typical(curve, quality); }
};

Fit FitThrough(std::span<const double> curve, const Tried& a, const Tried* b) {
  Fit fit{curve};
  if (b != nullptr) {
    const double span = Typical(curve, b->quality) - Typical(curve, a.quality);
    // Sizes that shrink as the quality grows, or grow many times faster or slower than any
    // photo's, are an encoder's noise between near qualities rather than the photo's curve.
    if (span != 0) fit.stretch = std::clamp((b->log_size - a.log_size) / span, 0.25, 4.0);
  }
  fit.offset = a.log_size - fit.stretch * Typical(curve, a.quality);
  return fit;
}

}  // namespace

BudgetedEncoding EncodeWithinBudget(const EncodeAtQuality& encode, std::uint64_t max_bytes,
                                    int lowest, int highest, std::span<const double> curve) {
  if (lowest < 1 || highest > 100 || lowest > highest || max_bytes == 0) {
    throw std::invalid_argument("EncodeWithinBudget: qualities or budget out of range");
  }
  if (curve.size() != kCurveKnots) curve = kCommonCurve;
  const double log_budget = std::log(static_cast<double>(max_bytes));
  BudgetedEncoding found;
  std::vector<Tried> tried;
  // The qualities still open lie strictly between the highest known to fit and the lowest known
  // not to.
  int fits_below = lowest - 1;
  int over_above = highest + 1;
  int quality = highest;
  for (;;) {
    ByteBuffer bytes = encode(quality);
    ++found.encodes;
    tried.push_back({quality, std::log(std::max<double>(1.0, static_cast<double>(bytes.size())))});
    if (bytes.size() <= max_bytes) {
      fits_below = quality;
      found.bytes = std::move(bytes);
      found.quality = quality;
      found.fits = true;
    } else {
      over_above = quality;
      if (quality == lowest) {
        found.bytes = std::move(bytes);
        found.quality = quality;
        found.fits = false;
        return found;
      }
    }
    if (over_above - fits_below <= 1) return found;

    // Through the two qualities tried whose sizes came nearest the budget: near it the curve
    // of this photo is what counts, wherever the rest of it lies.
    std::vector<const Tried*> near;
    for (const Tried& t : tried) near.push_back(&t);
    std::sort(near.begin(), near.end(), [&](const Tried* a, const Tried* b) {
      return std::abs(a->log_size - log_budget) < std::abs(b->log_size - log_budget);
    });
    const Fit fit = FitThrough(curve, *near[0], near.size() > 1 ? near[1] : nullptr);
    const int first_open = std::max(fits_below + 1, lowest);
    const int last_open = over_above - 1;
    quality = first_open;
    for (int q = last_open; q > first_open; --q) {
      if (fit.At(q) <= log_budget) {
        quality = q;
        break;
      }
    }
    // A guess that keeps landing beside one end would creep; past a few encodes the open range
    // is halved instead, which bounds the encodes by about six plus its binary logarithm.
    if (found.encodes >= 6) quality = first_open + (last_open - first_open + 1) / 2;
  }
}

}  // namespace pixtrel::imaging
