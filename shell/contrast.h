#pragma once

#include <QColor>

namespace pixtrel::shell {

// The contrast ratio of two colours as the web's accessibility guidelines (WCAG 2) define it, from
// their relative luminance: 1 for the same colour, 21 for black on white. Alpha is ignored.
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast a line of text needs to be read by most people with low vision (WCAG 2, AA).
inline constexpr double kReadableContrast = 4.5;

// `colour` itself where it reads on `background` with at least `ratio`; otherwise the first tint
// (mixed toward white, on a dark background) or shade (toward black, on a light one) of it that
// does, so its hue stays. On a background where even white or black falls short, that one.
QColor ReadableOn(const QColor& colour, const QColor& background, double ratio = kReadableContrast);

}  // namespace pixtrel::shell
