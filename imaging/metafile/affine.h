#pragma once

// A 2-D affine map in the layout cairo uses: x' = a x + c y + e, y' = b x + d y + f.

#include <cmath>

#include "imaging/metafile/metafile_data.h"

namespace pixtrel::imaging::metafile {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Affine FromXform(const Xform& x) { return {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy}; }
  static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

  PointD Apply(PointD p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  PointD ApplyLinear(PointD p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  double Det() const { return a * d - b * c; }
  bool Finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
           std::isfinite(e) && std::isfinite(f);
  }
  // Invertible with a finite inverse: usable as a cairo matrix.
  bool Usable() const {
    double det = Det();
    return Finite() && std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(1 / det);
  }
  Affine Inverse() const {
    double det = Det();
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
  // The map that applies `first`, then `second`.
  static Affine Then(const Affine& first, const Affine& second) {
    return {first.a * second.a + first.b * second.c,
            first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,
            first.c * second.b + first.d * second.d,
            first.e * second.a + first.f * second.c + second.e,
            first.e * second.b + first.f * second.d + second.f};
  }
};

}  // namespace pixtrel::imaging::metafile
