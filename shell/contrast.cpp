#include "shell/contrast.h"

#include <algorithm>
#include <cmath>

namespace pixtrel::shell {

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double amount) {
  const auto channel = [amount](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * amount));
  };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double ratio) {
  const QColor start = colour.toRgb();
  if (ContrastRatio(start, background) >= ratio) return start;
  // Black and white have the same contrast with a luminance of about 0.18; above it black has more.
  const QColor end = Luminance(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
  // Small steps, so that the colour moves no further from its own than it must.
  constexpr int kSteps = 64;
  for (int step = 1; step < kSteps; ++step) {
    const QColor mixed = Mix(start, end, static_cast<double>(step) / kSteps);
    if (ContrastRatio(mixed, background) >= ratio) return mixed;
  }
  return end;
}

}  // namespace pixtrel::shell
