// The device-context state machine: mapping modes, transforms, objects, paths, clipping and the
// geometry of every shape record.

#include "imaging/metafile/player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pixtrel::imaging::metafile {

namespace {

// cairo keeps coordinates in 24.8 fixed point; points far outside any canvas are pulled in to a
// range it handles exactly (a tile is at most 16384 pixels wide, so the clamped part is never seen
// except for the direction of lines that run out that far).
constexpr double kCoordLimit = 1 << 22;
// Deeper SaveDC nesting than this is counted but keeps no state: real files nest a few levels,
// while a hostile file could ask for one saved state per record.
constexpr std::size_t kMaxSaveDepth = 1024;

// The values run without gaps from 1 to 8, and SetMapping accepts a mode by testing that range, so
// the order must stay as it is.
enum MapMode : std::uint32_t {
  kMmText = 1,
  kMmLoMetric,
  kMmHiMetric,
  kMmLoEnglish,
  kMmHiEnglish,
  kMmTwips,
  kMmIsotropic,
  kMmAnisotropic,
};
// How a new clip combines with the current one. ClipRegion and ClipToCurrentPath treat and and
// diff specially and let the other modes replace the clip.
enum RegionMode : std::uint32_t { kRgnAnd = 1, kRgnOr, kRgnXor, kRgnDiff, kRgnCopy };
// Set in a handle that names a stock object instead of a slot of the object table.
constexpr std::uint32_t kStockFlag = 0x80000000;

// NaN needs its own test because std::clamp would pass it through; infinities end up at the limit.
double Clamp(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

GdiObject MakeBrush(std::uint32_t style, ColorRef color) {
  GdiObject object;
  object.kind = GdiObject::Kind::kBrush;
  object.brush.style = style;
  object.brush.color = color;
  return object;
}

// The width stays 0, which LineWidth turns into one pixel.
GdiObject MakePen(std::uint32_t style, ColorRef color) {
  GdiObject object;
  object.kind = GdiObject::Kind::kPen;
  object.pen.style = style;
  object.pen.color = color;
  return object;
}

}  // namespace

// Fills the stock table, then points the device context at entries in it. Those pointers are the
// reason stock_ must not be resized afterwards. They also give pen, brush and font a valid object
// before the file selects one, so drawing code can use them without a null test. The clip and the
// transform come last, as UpdateTransform reads the map mode and window set here.
Player::Player(const Metafile& metafile, cairo_t* cr, const Affine& playback, const RectD& clip,
               double zoom)
    : mf_(metafile), cr_(cr), playback_(playback), clip_(clip), zoom_(zoom) {
  constexpr std::uint32_t kBsSolid = 0, kBsNull = 1, kPsSolid = 0, kPsNull = 5;
  // Entries 9 and 15 are not filled in below and keep kind kOther, which Stock reports as missing.
  stock_.resize(20);
  stock_[0] = MakeBrush(kBsSolid, 0xFFFFFF);
  stock_[1] = MakeBrush(kBsSolid, 0xC0C0C0);
  stock_[2] = MakeBrush(kBsSolid, 0x808080);
  stock_[3] = MakeBrush(kBsSolid, 0x404040);
  stock_[4] = MakeBrush(kBsSolid, 0x000000);
  stock_[5] = MakeBrush(kBsNull, 0);
  stock_[6] = MakePen(kPsSolid, 0xFFFFFF);
  stock_[7] = MakePen(kPsSolid, 0x000000);
  stock_[8] = MakePen(kPsNull, 0);
  for (int i : {10, 11, 12, 13, 14, 16, 17}) {
    stock_[i].kind = GdiObject::Kind::kFont;
    stock_[i].font.height = 0;  // the player's default size
    stock_[i].font.face = i == 10 || i == 11 || i == 16 ? "monospace" : "sans-serif";
  }
  stock_[18] = MakeBrush(kBsSolid, 0xFFFFFF);
  stock_[19] = MakePen(kPsSolid, 0x000000);

  // -1 marks an empty slot; other values index Metafile::objects.
  table_.assign(mf_.handle_count, -1);
  dc_.pen = &stock_[7];
  dc_.brush = &stock_[0];
  dc_.font = &stock_[13];
  // A WMF starts with its initial window mapped onto itself, so logical units and device units
  // agree until the file changes the window.
  if (!mf_.emf) {
    dc_.map_mode = kMmAnisotropic;
    const RectD& w = mf_.initial_window;
    dc_.window_org = {w.left, w.top};
    dc_.window_ext = {w.right - w.left, w.bottom - w.top};
  }
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  ResetClip();
  UpdateTransform();
}

// The state built up by one operation carries over to the next and is not reset here, so a Player
// serves for one playback.
void Player::Run() {
  for (const Op& op : mf_.ops) Step(op);
}

// Rebuilds map_, the product of world transform, page mapping and playback, applied in that order.
// It has to run after a change to the mapping fields of dc_. For example, window origin 100 and
// extent 1000 with viewport origin 20 and extent 500 give a scale of 0.5 and an offset of 20 - 100
// * 0.5 = -30, so logical x 300 lands on device x 120.
void Player::UpdateTransform() {
  double sx = 1, sy = 1;
  PointD vp_org = dc_.viewport_org;
  std::uint32_t mode = dc_.map_mode;
  if (!mf_.emf) {
    // Playback owns the viewport of a WMF: it stays the window the picture starts with.
    const RectD& w = mf_.initial_window;
    vp_org = {w.left, w.top};
    PointD vp_ext{w.right - w.left, w.bottom - w.top};
    // A later window that is half as wide as the initial one doubles the scale, because the
    // viewport does not change with it.
    sx = vp_ext.x / dc_.window_ext.x;
    sy = vp_ext.y / dc_.window_ext.y;
    // The fixed-scale modes are not applied to a WMF; its window alone sets the scale.
    if (mode != kMmIsotropic) mode = kMmAnisotropic;
  } else {
    double mm = 0;
    switch (mode) {
      case kMmLoMetric:
        mm = 0.1;
        break;
      case kMmHiMetric:
        mm = 0.01;
        break;
      case kMmLoEnglish:
        mm = 0.254;
        break;
      case kMmHiEnglish:
        mm = 0.0254;
        break;
      case kMmTwips:
        mm = 25.4 / 1440;
        break;
      case kMmIsotropic:
      case kMmAnisotropic:
        // The window extents are divisors, which is why SetMapping ignores an extent of zero.
        sx = dc_.viewport_ext.x / dc_.window_ext.x;
        sy = dc_.viewport_ext.y / dc_.window_ext.y;
        break;
      default:
        break;
    }
    // The modes with a physical unit have y growing upwards, hence the negative sy. At 96 pixels
    // per inch one kMmLoMetric unit is 0.1 * 3.78, about 0.38 pixels.
    if (mm != 0) {
      sx = mm * mf_.px_per_mm_x;
      sy = -mm * mf_.px_per_mm_y;
    }
  }
  // Both axes take the smaller scale but keep their own direction: 2 and -0.5 become 0.5 and -0.5.
  if (mode == kMmIsotropic) {
    double s = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(s, sx);
    sy = std::copysign(s, sy);
  }
  Affine page{sx, 0, 0, sy, vp_org.x - dc_.window_org.x * sx, vp_org.y - dc_.window_org.y * sy};
  map_ = Affine::Then(Affine::Then(dc_.world, page), playback_);
}

// Coordinates leave here in canvas space, so a path already built is not affected by later changes
// to the mapping.
PointD Player::Map(PointD logical) const {
  PointD p = map_.Apply(logical);
  return {Clamp(p.x), Clamp(p.y)};
}

// The square root of the determinant is the geometric mean of the two axis scales: scales of 2 and
// 0.5 leave the width as it is, and scales of 2 and 8 multiply it by 4.
double Player::LineWidth() const {
  const Pen& pen = dc_.pen->pen;
  double scale = std::sqrt(std::fabs(map_.Det()));
  double width = std::fabs(pen.width) * (std::isfinite(scale) ? scale : 1);
  // Written as a negated comparison so that NaN, too, falls back to one pixel.
  if (!(width >= 1)) width = 1;
  return std::min(width, kCoordLimit);
}

// Returns null for numbers past the table and for its gaps, so callers have to test the result.
const GdiObject* Player::Stock(std::uint32_t index) const {
  index &= ~kStockFlag;
  if (index >= stock_.size() || stock_[index].kind == GdiObject::Kind::kOther) return nullptr;
  return &stock_[index];
}

// The result points into the metafile's own object list, not into the slot table, so it stays
// valid after the slot is emptied or reused.
const GdiObject* Player::Slot(std::uint32_t slot) const {
  if (slot >= table_.size() || table_[slot] < 0) return nullptr;
  return &mf_.objects[table_[slot]];
}

void Player::Select(std::uint32_t handle) {
  // An empty slot or unknown stock number leaves the current selection alone. Because objects are
  // stored by kind, dc_.pen cannot end up pointing at a brush.
  const GdiObject* object = handle & kStockFlag ? Stock(handle) : Slot(handle);
  if (!object) return;
  switch (object->kind) {
    case GdiObject::Kind::kPen:
      dc_.pen = object;
      break;
    case GdiObject::Kind::kBrush:
      dc_.brush = object;
      break;
    case GdiObject::Kind::kFont:
      dc_.font = object;
      break;
    case GdiObject::Kind::kRegion:
      // Selecting a region replaces the clip at once, with the mapping in force now; nothing is
      // kept in dc_ for it.
      ClipRegion(object->region, map_, kRgnCopy);
      break;
    case GdiObject::Kind::kOther:
      break;
  }
}

// --- paths --------------------------------------------------------------------------------------

void Player::MoveTo(PointD logical) {
  PointD p = Map(logical);
  cairo_move_to(cr_, p.x, p.y);
}

void Player::LineTo(PointD logical) {
  PointD p = Map(logical);
  // With no current point, cairo would treat the line as a plain move and the segment would be
  // lost, so it is started from the device context's position. That position is not updated here;
  // callers do it afterwards.
  if (!cairo_has_current_point(cr_)) {
    PointD from = Map(dc_.position);
    cairo_move_to(cr_, from.x, from.y);
  }
  cairo_line_to(cr_, p.x, p.y);
}

// Mapping the control points is enough, since an affine transform of a Bezier curve is the curve
// of its transformed points. The caller must have set a current point.
void Player::CurveTo(PointD c1, PointD c2, PointD end) {
  PointD a = Map(c1), b = Map(c2), c = Map(end);
  cairo_curve_to(cr_, a.x, a.y, b.x, b.y, c.x, c.y);
}

// Appends one figure to the path without clearing it or touching dc_.position, so callers can
// build several figures before painting.
void Player::PolygonPath(const PointD* points, std::size_t count, bool close) {
  if (count == 0) return;
  MoveTo(points[0]);
  for (std::size_t i = 1; i < count; ++i) LineTo(points[i]);
  if (close) cairo_close_path(cr_);
}

// Goes through four mapped corners because the transform may rotate or shear the box, which
// cairo_rectangle could not express here.
void Player::RectPath(const RectD& box) {
  PointD corners[4] = {
      {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  PolygonPath(corners, 4, true);
}

// Appends an elliptical arc as Bezier curves. Angles are in radians in logical space, and a
// negative sweep runs backwards. The sweep must be finite and of moderate size, as it decides the
// number of segments.
void Player::EllipseArcPath(double cx, double cy, double rx, double ry, double t0, double sweep,
                            bool start_with_line) {
  auto at = [&](double t) { return PointD{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  PointD start = at(t0);
  // A line joins the arc to the current point, as an arc-to, a pie or a rounded corner needs; a
  // move starts a separate figure.
  if (start_with_line) {
    LineTo(start);
  } else {
    MoveTo(start);
  }
  // Pieces span at most a quarter turn, where a cubic curve follows an ellipse closely: a sweep of
  // 2 radians takes two pieces, a full turn four.
  int segments =
      std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))));
  double delta = sweep / segments;
  // The handle length relative to the radius, about 0.552 for a quarter turn. It takes the sign of
  // delta, so the handles also point the right way on a reverse sweep.
  double k = 4.0 / 3.0 * std::tan(delta / 4);
  for (int i = 0; i < segments; ++i) {
    double t1 = t0 + delta * i, t2 = t1 + delta;
    PointD p1 = at(t1), p2 = at(t2);
    PointD c1{p1.x - k * rx * std::sin(t1), p1.y + k * ry * std::cos(t1)};
    PointD c2{p2.x + k * rx * std::sin(t2), p2.y - k * ry * std::cos(t2)};
    CurveTo(c1, c2, p2);
  }
}

void Player::ArcShape(const Op& op) {
  double left = std::min(op.v[0], op.v[2]), right = std::max(op.v[0], op.v[2]);
  double top = std::min(op.v[1], op.v[3]), bottom = std::max(op.v[1], op.v[3]);
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double rx = (right - left) / 2, ry = (bottom - top) / 2;
  // A box without width or height draws nothing, which also keeps the radii usable as divisors.
  if (rx <= 0 || ry <= 0) return;
  // Dividing by the radii gives the ellipse's parameter, not the geometric angle. With rx 100 and
  // ry 50, a point 100 right of and 100 below the centre gives atan2(2, 1), about 63 degrees
  // instead of 45.
  double ts = std::atan2((op.v[5] - cy) / ry, (op.v[4] - cx) / rx);
  double te = std::atan2((op.v[7] - cy) / ry, (op.v[6] - cx) / rx);
  // Arcs run counter-clockwise as seen on the output unless the direction was set clockwise.
  // With y growing downwards on the output, that is the decreasing parameter.
  bool clockwise = dc_.arc_direction == kClockwise;
  // A mirroring transform reverses the sense in which the parameter runs on the output.
  if (map_.Det() < 0) clockwise = !clockwise;
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // d is the positive turn from start to end. With ts = 0 and te = pi/2, a clockwise arc turns
  // pi/2, while a counter-clockwise one gets -pi/2 + 2 pi = 3 pi/2 and so a sweep of -3 pi/2.
  // Coinciding start and end directions give a full ellipse.
  double d = clockwise ? te - ts : ts - te;
  d = std::fmod(d, kTwoPi);
  if (d <= 1e-9) d += kTwoPi;
  double sweep = clockwise ? d : -d;

  bool path_only = in_path_;
  // Inside a path bracket the arc is added to what is already there, so the path must not be
  // cleared.
  if (!path_only) cairo_new_path(cr_);
  switch (op.code) {
    case OpCode::kArc:
      EllipseArcPath(cx, cy, rx, ry, ts, sweep, false);
      FillAndStroke(false, true);
      break;
    case OpCode::kArcTo: {
      if (!in_path_) {
        PointD from = Map(dc_.position);
        cairo_move_to(cr_, from.x, from.y);
      }
      EllipseArcPath(cx, cy, rx, ry, ts, sweep, true);
      // The position moves to the end of the arc, in logical units; the plain arc, chord and pie
      // leave it where it was.
      dc_.position = {cx + rx * std::cos(ts + sweep), cy + ry * std::sin(ts + sweep)};
      FillAndStroke(false, true);
      break;
    }
    case OpCode::kChord:
      EllipseArcPath(cx, cy, rx, ry, ts, sweep, false);
      cairo_close_path(cr_);
      FillAndStroke(true, true);
      break;
    default:  // pie
      // Starting at the centre makes the arc's joining line one side of the wedge, and closing the
      // figure draws the other.
      MoveTo({cx, cy});
      EllipseArcPath(cx, cy, rx, ry, ts, sweep, true);
      cairo_close_path(cr_);
      FillAndStroke(true, true);
      break;
  }
}

void Player::RoundRectPath(const Op& op) {
  double l = std::min(op.v[0], op.v[2]), r = std::max(op.v[0], op.v[2]);
  double t = std::min(op.v[1], op.v[3]), b = std::max(op.v[1], op.v[3]);
  // The corner size is a full width and height, so it is halved, then limited to half the box: a
  // 100 by 40 box with 60 by 60 corners gets radii 30 and 20.
  double rx = std::min(std::fabs(op.v[4]) / 2, (r - l) / 2);
  double ry = std::min(std::fabs(op.v[5]) / 2, (b - t) / 2);
  constexpr double kPi = std::numbers::pi;
  if (rx <= 0 || ry <= 0) {
    RectPath({l, t, r, b});
    return;
  }
  // The corners follow in order from top right round to top left, and the line that begins each
  // arc draws the straight edge before it.
  MoveTo({l + rx, t});
  EllipseArcPath(r - rx, t + ry, rx, ry, -kPi / 2, kPi / 2, true);
  EllipseArcPath(r - rx, b - ry, rx, ry, 0, kPi / 2, true);
  EllipseArcPath(l + rx, b - ry, rx, ry, kPi / 2, kPi / 2, true);
  EllipseArcPath(l + rx, t + ry, rx, ry, kPi, kPi / 2, true);
  cairo_close_path(cr_);
}

// Takes whole groups of three points and ignores the rest. Continuing from the position, 8 points
// make two curves and leave two unused; otherwise the first point is the start, and 7 points make
// two curves.
void Player::BezierPath(const PointD* points, std::size_t count, bool from_position) {
  std::size_t i = 0;
  if (from_position) {
    if (!cairo_has_current_point(cr_)) MoveTo(dc_.position);
  } else {
    if (count == 0) return;
    MoveTo(points[0]);
    i = 1;
  }
  for (; i + 3 <= count; i += 3) CurveTo(points[i], points[i + 1], points[i + 2]);
}

// Needs one type entry for each point. The lowest bit of a type closes the figure and the
// remaining bits say what to draw, so 3 is a line that closes and 5 a curve that closes.
void Player::PolyDraw(const Op& op) {
  constexpr std::uint32_t kClose = 1, kLineTo = 2, kBezierTo = 4, kMoveTo = 6;
  const PointD* points = mf_.points.data() + op.first;
  const std::uint32_t* types = mf_.counts.data() + op.first_count;
  if (!in_path_) cairo_new_path(cr_);
  if (!cairo_has_current_point(cr_)) MoveTo(dc_.position);
  for (std::size_t i = 0; i < op.count; ++i) {
    std::uint32_t type = types[i] & ~kClose;
    if (type == kMoveTo) {
      MoveTo(points[i]);
    } else if (type == kLineTo) {
      LineTo(points[i]);
    } else if (type == kBezierTo && i + 2 < op.count) {
      CurveTo(points[i], points[i + 1], points[i + 2]);
      // Moves on to the curve's end point, so that the close flag and the new position are read
      // from the third point and not the first.
      i += 2;
    } else {
      // An unknown type, or a curve short of points, ends the figure; what was built before it is
      // still painted.
      break;
    }
    if (types[i] & kClose) cairo_close_path(cr_);
    dc_.position = points[i];
  }
  FillAndStroke(false, true);
}

// --- clipping and saved states ------------------------------------------------------------------

void Player::KeepPathWhile(const std::function<void()>& action) {
  // cairo uses the same current path for drawing and for clipping, and cairo_clip consumes it.
  // Inside a path bracket the unfinished path is therefore copied aside while the action runs and
  // put back afterwards.
  CairoPtr<cairo_path_t> kept;
  if (in_path_) kept.reset(cairo_copy_path(cr_));
  cairo_new_path(cr_);
  action();
  cairo_new_path(cr_);
  if (kept && kept->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, kept.get());
}

// A cairo clip can only shrink, so widening it means resetting it and then applying the playback
// area again. Without that second step, drawing could leave the destination.
void Player::ResetClip() {
  KeepPathWhile([&] {
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, clip_.left, clip_.top, clip_.right - clip_.left, clip_.bottom - clip_.top);
    cairo_clip(cr_);
  });
}

void Player::ClipRect(const RectD& box, bool exclude) {
  KeepPathWhile([&] {
    if (exclude) {
      // With the even-odd rule, a box inside a larger rectangle becomes a hole, so the new clip is
      // everything but the box. Whatever lies beyond the outer rectangle is already excluded by
      // the existing clip.
      cairo_rectangle(cr_, clip_.left - 1, clip_.top - 1, clip_.right - clip_.left + 2,
                      clip_.bottom - clip_.top + 2);
    }
    RectPath(box);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
  });
}

// Intersecting or subtracting works on the current clip; the other modes start again from the
// whole playback area. An empty region hides everything when copied or intersected and changes
// nothing when subtracted. The caller picks the map, since some regions are in device units and
// others in logical units.
void Player::ClipRegion(const Region& region, const Affine& map, std::uint32_t mode) {
  KeepPathWhile([&] {
    // Must come before the rectangles are added, because ResetClip clears the path outside a
    // bracket.
    if (mode != kRgnAnd && mode != kRgnDiff) ResetClip();
    if (mode == kRgnDiff) {
      cairo_rectangle(cr_, clip_.left - 1, clip_.top - 1, clip_.right - clip_.left + 2,
                      clip_.bottom - clip_.top + 2);
    }
    for (const RectD& r : region.rects) {
      PointD c[4] = {map.Apply({r.left, r.top}), map.Apply({r.right, r.top}),
                     map.Apply({r.right, r.bottom}), map.Apply({r.left, r.bottom})};
      cairo_move_to(cr_, Clamp(c[0].x), Clamp(c[0].y));
      for (int i = 1; i < 4; ++i) cairo_line_to(cr_, Clamp(c[i].x), Clamp(c[i].y));
      cairo_close_path(cr_);
    }
    // The rectangles of a region do not overlap, so even-odd gives their union (and, with the
    // outer rectangle, the difference).
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
  });
}

void Player::ClipToCurrentPath(std::uint32_t mode) {
  if (!path_) return;
  // Clipping uses up the finished path, so a second clip, fill or stroke finds none. Its points
  // were mapped when it was built and need no transform now.
  CairoPtr<cairo_path_t> path = std::move(path_);
  KeepPathWhile([&] {
    if (mode != kRgnAnd && mode != kRgnDiff) ResetClip();
    if (mode == kRgnDiff) {
      cairo_rectangle(cr_, clip_.left - 1, clip_.top - 1, clip_.right - clip_.left + 2,
                      clip_.bottom - clip_.top + 2);
    }
    cairo_append_path(cr_, path.get());
    // Subtracting relies on even-odd to cut the hole out of the outer rectangle, whatever the
    // polygon fill mode says.
    cairo_set_fill_rule(cr_, mode == kRgnDiff || dc_.poly_fill == kAlternate
                                 ? CAIRO_FILL_RULE_EVEN_ODD
                                 : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
  });
}

// Saves dc_ and cairo's state, which holds the clip, as a pair, so the two stacks keep the same
// depth. The object table and the path bracket are not part of either, so restoring does not undo
// changes to them.
void Player::SaveDc() {
  if (saved_.size() >= kMaxSaveDepth) {
    ++saved_overflow_;
    return;
  }
  saved_.push_back(dc_);
  cairo_save(cr_);
}

// Negative values count back from the top and positive ones name a level. With five states saved,
// -1 pops one and 2 pops four, leaving one. Zero and levels that do not exist are ignored.
void Player::RestoreDc(int which) {
  std::size_t depth = saved_.size() + saved_overflow_;
  std::size_t count;
  if (which < 0) {
    // Widened before negation, because the lowest int has no positive counterpart.
    count = static_cast<std::size_t>(-static_cast<long long>(which));
    if (count > depth) return;
  } else {
    // An absolute level: 1 is the first saved state.
    if (which == 0 || static_cast<std::size_t>(which) > depth) return;
    count = depth - static_cast<std::size_t>(which) + 1;
  }
  for (; count > 0; --count) {
    // Levels that were counted but not stored are the deepest, so they are used up first and
    // restore nothing.
    if (saved_overflow_ > 0) {
      --saved_overflow_;
      continue;
    }
    dc_ = saved_.back();
    saved_.pop_back();
    cairo_restore(cr_);
  }
  // map_ is not part of the saved state and has to be derived again from the restored fields.
  UpdateTransform();
}

// --- dispatch -----------------------------------------------------------------------------------

void Player::Step(const Op& op) {
  // Each handler returns true when the code belongs to it, which stops the search. Mapping codes
  // come first and share this one UpdateTransform call, so a new operation that affects the
  // mapping belongs in SetMapping.
  if (SetMapping(op)) {
    UpdateTransform();
    return;
  }
  if (SetDcState(op) || DrawLines(op) || DrawShape(op) || UsePath(op) || SetClip(op) ||
      PaintRegion(op)) {
    return;
  }
  switch (op.code) {
    case OpCode::kSaveDc:
      SaveDc();
      break;
    case OpCode::kRestoreDc:
      // Limited before the cast, since converting a double outside the range of int is undefined;
      // such levels are then ignored by RestoreDc.
      RestoreDc(static_cast<int>(std::clamp(op.v[0], -1e9, 1e9)));
      break;
    case OpCode::kText:
      // The index must name an existing run, as the default of -1 is not tested here; the same
      // goes for blits.
      Text(mf_.texts[op.index]);
      break;
    case OpCode::kBlit:
      Blit(mf_.blits[op.index]);
      break;
    default:
      break;
  }
}

// Returns true for a mapping code even when its value is ignored, so that Step does not offer it
// to the other handlers.
bool Player::SetMapping(const Op& op) {
  switch (op.code) {
    case OpCode::kSetMapMode:
      if (op.u >= kMmText && op.u <= kMmAnisotropic) dc_.map_mode = op.u;
      return true;
    case OpCode::kSetWindowOrg:
      dc_.window_org = {op.v[0], op.v[1]};
      return true;
    case OpCode::kSetWindowExt:
      if (op.v[0] != 0 && op.v[1] != 0) dc_.window_ext = {op.v[0], op.v[1]};
      return true;
    case OpCode::kSetViewportOrg:
      // Viewport settings are stored for both formats, but UpdateTransform reads them for EMF
      // alone.
      dc_.viewport_org = {op.v[0], op.v[1]};
      return true;
    case OpCode::kSetViewportExt:
      if (op.v[0] != 0 && op.v[1] != 0) dc_.viewport_ext = {op.v[0], op.v[1]};
      return true;
    case OpCode::kOffsetWindowOrg:
      dc_.window_org = {dc_.window_org.x + op.v[0], dc_.window_org.y + op.v[1]};
      return true;
    case OpCode::kOffsetViewportOrg:
      dc_.viewport_org = {dc_.viewport_org.x + op.v[0], dc_.viewport_org.y + op.v[1]};
      return true;
    case OpCode::kScaleWindowExt:
    case OpCode::kScaleViewportExt: {
      // A zero denominator cannot be divided by, and a zero numerator would leave a zero extent.
      // Otherwise an extent of 1000 scaled by 1/2 becomes 500.
      if (op.v[1] == 0 || op.v[3] == 0 || op.v[0] == 0 || op.v[2] == 0) return true;
      PointD& ext = op.code == OpCode::kScaleWindowExt ? dc_.window_ext : dc_.viewport_ext;
      ext = {ext.x * op.v[0] / op.v[1], ext.y * op.v[2] / op.v[3]};
      return true;
    }
    case OpCode::kSetWorldTransform:
    case OpCode::kModifyWorldTransform:
      SetWorldTransform(op);
      return true;
    default:
      return false;
  }
}

void Player::SetWorldTransform(const Op& op) {
  Affine x{op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]};
  constexpr std::uint32_t kIdentity = 1, kLeft = 2, kRight = 3, kSet = 4;
  std::uint32_t mode = op.code == OpCode::kSetWorldTransform ? kSet : op.u;
  Affine world = dc_.world;
  if (mode == kIdentity) {
    world = Affine{};
  } else if (mode == kLeft) {
    // Left applies the new transform before the existing one, right applies it after. With a world
    // scale of 2 and a new shift of 10, x becomes 2(x + 10) on the left and 2x + 10 on the right.
    // An unknown mode leaves the world transform alone.
    world = Affine::Then(x, world);
  } else if (mode == kRight) {
    world = Affine::Then(world, x);
  } else if (mode == kSet) {
    world = x;
  }
  // Transforms that cannot be inverted are refused, as on the system.
  if (world.Usable()) dc_.world = world;
}

// Records settings for later drawing; none of them affects map_, so no transform update is needed.
bool Player::SetDcState(const Op& op) {
  switch (op.code) {
    case OpCode::kSetBkColor:
      dc_.bk_color = op.u;
      return true;
    case OpCode::kSetTextColor:
      dc_.text_color = op.u;
      return true;
    case OpCode::kSetBkMode:
      dc_.bk_mode = op.u;
      return true;
    case OpCode::kSetPolyFillMode:
      dc_.poly_fill = op.u;
      return true;
    case OpCode::kSetRop2:
      dc_.rop2 = op.u;
      return true;
    case OpCode::kSetTextAlign:
      dc_.text_align = op.u;
      return true;
    case OpCode::kSetArcDirection:
      dc_.arc_direction = op.u;
      return true;
    case OpCode::kSetMiterLimit:
      dc_.miter_limit = std::clamp(double(op.u), 1.0, 100.0);
      return true;
    case OpCode::kCreateObject:
      // Filling a slot does not select the object, and an object selected from that slot earlier
      // stays in use until another is chosen.
      if (op.u < table_.size()) table_[op.u] = op.index;
      return true;
    case OpCode::kSelectObject:
      Select(op.u);
      return true;
    case OpCode::kDeleteObject:
      // Empties just the slot. A pen, brush or font that is still selected remains usable, because
      // dc_ points at the object itself.
      if (op.u < table_.size()) table_[op.u] = -1;
      return true;
    default:
      return false;
  }
}

// Shapes here follow one pattern: outside a path bracket the path is cleared first, inside one the
// shape is appended. The variants that continue from the current position also move it to their
// last point.
bool Player::DrawLines(const Op& op) {
  const PointD* points = mf_.points.data() + op.first;
  switch (op.code) {
    case OpCode::kMoveTo:
      dc_.position = {op.v[0], op.v[1]};
      // Inside a bracket a move begins a new figure; outside, remembering the position is enough,
      // since the next line starts from it.
      if (in_path_) MoveTo(dc_.position);
      return true;
    case OpCode::kLineTo:
      if (!in_path_) {
        cairo_new_path(cr_);
        MoveTo(dc_.position);
      }
      LineTo({op.v[0], op.v[1]});
      // Set after the LineTo call, which may still need the old position as its starting point.
      dc_.position = {op.v[0], op.v[1]};
      FillAndStroke(false, true);
      return true;
    case OpCode::kPolyline:
    case OpCode::kPolygon:
      if (!in_path_) cairo_new_path(cr_);
      PolygonPath(points, op.count, op.code == OpCode::kPolygon);
      FillAndStroke(op.code == OpCode::kPolygon, true);
      return true;
    case OpCode::kPolylineTo:
      if (!in_path_) {
        cairo_new_path(cr_);
        MoveTo(dc_.position);
      }
      for (std::size_t i = 0; i < op.count; ++i) LineTo(points[i]);
      if (op.count) dc_.position = points[op.count - 1];
      FillAndStroke(false, true);
      return true;
    case OpCode::kPolyPolygon:
    case OpCode::kPolyPolyline:
      PolyPolygon(op);
      return true;
    case OpCode::kPolyBezier:
    case OpCode::kPolyBezierTo: {
      if (!in_path_) cairo_new_path(cr_);
      bool to = op.code == OpCode::kPolyBezierTo;
      BezierPath(points, op.count, to);
      // Rounds down to whole curves, as BezierPath does: with 8 points the position becomes
      // points[5], the end of the second curve.
      if (to && op.count >= 3) dc_.position = points[op.count / 3 * 3 - 1];
      FillAndStroke(false, true);
      return true;
    }
    case OpCode::kPolyDraw:
      PolyDraw(op);
      return true;
    default:
      return false;
  }
}

// The figures are gathered into one path and painted together, so that the fill rule works across
// them and an inner polygon can be a hole in an outer one.
void Player::PolyPolygon(const Op& op) {
  const PointD* points = mf_.points.data() + op.first;
  if (!in_path_) cairo_new_path(cr_);
  std::size_t at = 0;
  for (std::size_t i = 0; i < op.count_count; ++i) {
    std::size_t n = mf_.counts[op.first_count + i];
    // Keeps a count from running past the operation's points: counts of 4 and 5 with 7 points give
    // figures of 4 and 3.
    n = std::min<std::size_t>(n, op.count - at);
    PolygonPath(points + at, n, op.code == OpCode::kPolyPolygon);
    at += n;
  }
  FillAndStroke(op.code == OpCode::kPolyPolygon, true);
}

bool Player::DrawShape(const Op& op) {
  switch (op.code) {
    case OpCode::kRectangle:
      if (!in_path_) cairo_new_path(cr_);
      RectPath({op.v[0], op.v[1], op.v[2], op.v[3]});
      FillAndStroke(true, true);
      return true;
    case OpCode::kRoundRect:
      if (!in_path_) cairo_new_path(cr_);
      RoundRectPath(op);
      FillAndStroke(true, true);
      return true;
    case OpCode::kEllipse: {
      double cx = (op.v[0] + op.v[2]) / 2, cy = (op.v[1] + op.v[3]) / 2;
      // Absolute values accept a box whose corners are given in reverse order.
      double rx = std::fabs(op.v[2] - op.v[0]) / 2, ry = std::fabs(op.v[3] - op.v[1]) / 2;
      if (!in_path_) cairo_new_path(cr_);
      EllipseArcPath(cx, cy, rx, ry, 0, 2 * std::numbers::pi, false);
      cairo_close_path(cr_);
      FillAndStroke(true, true);
      return true;
    }
    case OpCode::kArc:
    case OpCode::kArcTo:
    case OpCode::kChord:
    case OpCode::kPie:
      ArcShape(op);
      return true;
    case OpCode::kAngleArc:
      AngleArc(op);
      return true;
    case OpCode::kSetPixel:
      SetPixel(op);
      return true;
    default:
      return false;
  }
}

void Player::AngleArc(const Op& op) {
  double r = op.v[2];
  // Angles are given counter-clockwise, while the arc's parameter grows clockwise when y points
  // down, hence the minus signs: a sweep of 90 degrees becomes -pi/2.
  double start = -op.v[3] * std::numbers::pi / 180;
  double sweep = -op.v[4] * std::numbers::pi / 180;
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  // Four turns at most, which limits the arc to 16 curves however large the sweep is. Infinite
  // values and NaN have to be rejected before this point.
  sweep = std::clamp(sweep, -8 * std::numbers::pi, 8 * std::numbers::pi);
  start = std::fmod(start, 2 * std::numbers::pi);
  if (!in_path_) {
    cairo_new_path(cr_);
    MoveTo(dc_.position);
  }
  EllipseArcPath(op.v[0], op.v[1], r, r, start, sweep, true);
  dc_.position = {op.v[0] + r * std::cos(start + sweep), op.v[1] + r * std::sin(start + sweep)};
  FillAndStroke(false, true);
}

// A bracket collects shapes in cairo's current path, and its end moves them to path_. There they
// wait for one fill, stroke or clip; beginning or aborting a bracket discards them.
bool Player::UsePath(const Op& op) {
  switch (op.code) {
    case OpCode::kBeginPath:
      in_path_ = true;
      path_.reset();
      cairo_new_path(cr_);
      return true;
    case OpCode::kEndPath:
      if (!in_path_) return true;
      in_path_ = false;
      // Copied out and then cleared, so that other shapes can be drawn before the finished path is
      // used.
      path_.reset(cairo_copy_path(cr_));
      if (path_ && path_->status != CAIRO_STATUS_SUCCESS) path_.reset();
      cairo_new_path(cr_);
      return true;
    case OpCode::kCloseFigure:
      if (in_path_ && cairo_has_current_point(cr_)) cairo_close_path(cr_);
      return true;
    case OpCode::kAbortPath:
      in_path_ = false;
      path_.reset();
      cairo_new_path(cr_);
      return true;
    case OpCode::kFillPath:
    case OpCode::kStrokePath:
    case OpCode::kStrokeAndFillPath: {
      // Ignored inside an open bracket or without a finished path. Taking path_ over means that a
      // second fill or stroke in a row does nothing.
      if (in_path_ || !path_) return true;
      CairoPtr<cairo_path_t> path = std::move(path_);
      cairo_new_path(cr_);
      cairo_append_path(cr_, path.get());
      FillAndStroke(op.code != OpCode::kStrokePath, op.code != OpCode::kFillPath);
      return true;
    }
    default:
      return false;
  }
}

bool Player::SetClip(const Op& op) {
  switch (op.code) {
    case OpCode::kSelectClipPath:
      ClipToCurrentPath(op.u);
      return true;
    case OpCode::kIntersectClipRect:
    case OpCode::kExcludeClipRect:
      ClipRect({op.v[0], op.v[1], op.v[2], op.v[3]}, op.code == OpCode::kExcludeClipRect);
      return true;
    case OpCode::kSelectClipRegion:
      if (op.index < 0) {
        // Having no region resets the clip in copy mode; in the other modes the operation has no
        // effect.
        if (op.u == kRgnCopy) ResetClip();
      } else {
        // Clipping regions of EMF files are in the reference device's pixels.
        ClipRegion(mf_.regions[op.index], playback_, op.u);
      }
      return true;
    case OpCode::kSelectClipObject: {
      const GdiObject* object = Slot(op.u);
      if (object && object->kind == GdiObject::Kind::kRegion) {
        ClipRegion(object->region, map_, kRgnCopy);
      } else {
        // An empty slot or another kind of object removes the file's clipping, whereas Select
        // ignores an empty slot.
        ResetClip();
      }
      return true;
    }
    default:
      return false;
  }
}

bool Player::PaintRegion(const Op& op) {
  switch (op.code) {
    case OpCode::kFillRegion:
    case OpCode::kFrameRegion: {
      const GdiObject* brush = Slot(op.u);
      // Stock handles have their own table, so they are looked up there instead of among the
      // slots.
      if (op.u & kStockFlag) brush = Stock(op.u);
      // Still returns true: the operation was recognised, there is just nothing to paint with.
      if (!brush || brush->kind != GdiObject::Kind::kBrush) return true;
      FillRegion(mf_.regions[op.index], map_, &brush->brush,
                 op.code == OpCode::kFillRegion ? RegionPaint::kFill : RegionPaint::kFrame, op.v[0],
                 op.v[1]);
      return true;
    }
    case OpCode::kPaintRegion:
      FillRegion(mf_.regions[op.index], map_, &dc_.brush->brush, RegionPaint::kFill, 0, 0);
      return true;
    case OpCode::kInvertRegion:
      FillRegion(mf_.regions[op.index], map_, nullptr, RegionPaint::kInvert, 0, 0);
      return true;
    case OpCode::kFillRegionObject:
    case OpCode::kFrameRegionObject:
    case OpCode::kPaintRegionObject:
    case OpCode::kInvertRegionObject:
      PaintRegionObject(op);
      return true;
    default:
      return false;
  }
}

// Like PaintRegion, but the region comes from the object table and is mapped from logical units
// with map_. Filling and framing name their own brush in v0, painting uses the selected one, and a
// slot of the wrong kind skips the operation.
void Player::PaintRegionObject(const Op& op) {
  const GdiObject* region = Slot(op.u);
  if (!region || region->kind != GdiObject::Kind::kRegion) return;
  const Brush* brush = &dc_.brush->brush;
  if (op.code == OpCode::kFillRegionObject || op.code == OpCode::kFrameRegionObject) {
    const GdiObject* b = Slot(static_cast<std::uint32_t>(op.v[0]));
    if (!b || b->kind != GdiObject::Kind::kBrush) return;
    brush = &b->brush;
  }
  RegionPaint how = RegionPaint::kFill;
  if (op.code == OpCode::kFrameRegionObject) how = RegionPaint::kFrame;
  if (op.code == OpCode::kInvertRegionObject) how = RegionPaint::kInvert;
  // v1 and v2 carry the stroke size because v0 is taken by the brush slot, one place later than in
  // PaintRegion.
  FillRegion(region->region, map_, brush, how, op.v[1], op.v[2]);
}

}  // namespace pixtrel::imaging::metafile
