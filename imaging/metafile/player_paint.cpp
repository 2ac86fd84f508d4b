// Painting with the selected pen and brush, the mix modes, regions, pixels and bitmaps.

#include <algorithm>
#include <cmath>

#include "imaging/metafile/player.h"

namespace pixtrel::imaging::metafile {

namespace {

// Brush::style values that SetBrushSource tells apart. A null brush paints nothing, hatched and
// pattern brushes build a repeating tile, and whatever matches no branch ends up as plain
// brush.color.
enum BrushStyle : std::uint32_t {
  kBsSolid = 0,
  kBsNull = 1,
  kBsHatched = 2,
  kBsPattern = 3,
  kBsDibPattern = 5,
  kBsDibPatternPt = 6,
};
// Mix modes that ApplyRop2 treats specially; a mode not listed there paints the colour as it is,
// like kR2CopyPen.
enum Rop2 : std::uint32_t {
  kR2Black = 1,
  kR2NotCopyPen = 4,
  kR2Not = 6,
  kR2XorPen = 7,
  kR2MaskPen = 9,
  kR2NotXorPen = 10,
  kR2Nop = 11,
  kR2MergePen = 15,
  kR2White = 16,
};
enum Rop : std::uint32_t {
  kBlackness = 0x000042,
  kNotSrcCopy = 0x330008,
  kDstInvert = 0x550009,
  kPatInvert = 0x5A0049,
  kSrcInvert = 0x660046,
  kSrcAnd = 0x8800C6,
  kNop = 0xAA0029,
  kSrcCopy = 0xCC0020,
  kSrcPaint = 0xEE0086,
  kWhiteness = 0xFF0062,
};

// A ColorRef keeps red in its lowest byte and blue in its third: 0x336699 gives red 0x99, green
// 0x66, blue 0x33, each scaled to 0..1 for cairo.
double Red(ColorRef c) { return (c & 0xFF) / 255.0; }
double Green(ColorRef c) { return (c >> 8 & 0xFF) / 255.0; }
double Blue(ColorRef c) { return (c >> 16 & 0xFF) / 255.0; }

// A source surface over a decoded bitmap; cairo only reads it.
CairoPtr<cairo_surface_t> SurfaceFor(const Bitmap& bitmap) {
  // The surface borrows the bitmap's pixels instead of copying them, so the bitmap has to outlive
  // the surface and any pattern made from it.
  CairoPtr<cairo_surface_t> surface(cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(bitmap.Data()), CAIRO_FORMAT_ARGB32, bitmap.Width(),
      bitmap.Height(), static_cast<int>(bitmap.Stride())));
  // cairo reports failure through an error surface, not a null pointer, so the status is turned
  // into null here for callers to test.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

// The pattern takes its own reference to the surface, so callers may release theirs. Its matrix
// stays identity: a tile pixel covers one surface pixel whatever map_ is, and tiles line up across
// separate shapes.
CairoPtr<cairo_pattern_t> RepeatingPattern(cairo_surface_t* surface) {
  CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(surface));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  return pattern;
}

// Swaps red and blue to get cairo's ARGB32 word: red 0x0000FF becomes 0xFFFF0000. Alpha is 255, so
// multiplying the channels by it would change nothing.
std::uint32_t Premultiplied(ColorRef c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

}  // namespace

void Player::SetColorSource(ColorRef color) {
  cairo_set_source_rgb(cr_, Red(color), Green(color), Blue(color));
}

// Sets the colour and blend operator for the current mix mode; false means that nothing is to be
// painted. The operator stays set on cr_, so callers have to put back CAIRO_OPERATOR_OVER after
// drawing.
bool Player::ApplyRop2(ColorRef color) {
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  switch (dc_.rop2) {
    case kR2Nop:
      return false;
    case kR2Black:
      SetColorSource(0);
      break;
    case kR2White:
      SetColorSource(0xFFFFFF);
      break;
    case kR2NotCopyPen:
      // The mask drops the top byte that the complement sets: 0x0000FF becomes 0xFFFF00.
      SetColorSource(~color & 0xFFFFFF);
      break;
    case kR2Not:
      SetColorSource(0xFFFFFF);
      // The difference from white inverts the destination: a channel at 0.25 becomes 0.75. The
      // pen's own colour plays no part.
      cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
      break;
    case kR2XorPen:
    case kR2NotXorPen:
      SetColorSource(color);
      cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
      break;
    case kR2MaskPen:
      SetColorSource(color);
      // Multiplying equals a bitwise AND where either channel is 0 or 255, and approximates it
      // between those values.
      cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
      break;
    case kR2MergePen:
      SetColorSource(color);
      // The larger channel equals a bitwise OR where either value is 0 or 255; otherwise it is an
      // approximation.
      cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN);
      break;
    default:
      SetColorSource(color);
      break;
  }
  return true;
}

// Installs the brush as cairo's source and returns false if there is nothing to paint. Background
// colour and mode come from the caller, but the text colour and mix mode are read from dc_. The
// local pattern and surface may go at return because cairo holds its own references. Hatches and
// image patterns heed the mix mode only for kR2Nop; plain colours go through ApplyRop2.
bool Player::SetBrushSource(const Brush& brush, ColorRef bk_color, std::uint32_t bk_mode) {
  if (brush.style == kBsNull) return false;
  if (brush.style == kBsHatched) {
    if (dc_.rop2 == kR2Nop) return false;
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    CairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(surface.get());
    auto* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    std::uint32_t ink = Premultiplied(brush.color);
    // A zero word is fully transparent, so in transparent mode the gaps between hatch lines leave
    // the destination as it was.
    std::uint32_t paper = bk_mode == kBkTransparent ? 0 : Premultiplied(bk_color);
    for (int y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < 8; ++x) {
        bool on = false;
        // Each case marks the ink pixels of one 8 by 8 tile, so lines repeat every 8 surface
        // pixels at any zoom. For the backward diagonal, row 0 sets x = 7 and row 7 sets x = 0,
        // which joins up with the neighbouring tiles.
        switch (brush.hatch) {
          case 0:
            on = y == 7;
            break;  // horizontal
          case 1:
            on = x == 7;
            break;  // vertical
          case 2:
            on = x == y;
            break;  // forward diagonal, "\"
          case 3:
            on = x == 7 - y;
            break;  // backward diagonal, "/"
          case 4:
            on = x == 7 || y == 7;
            break;  // cross
          default:
            on = x == y || x == 7 - y;
            break;  // diagonal cross
        }
        row[x] = on ? ink : paper;
      }
    }
    cairo_surface_mark_dirty(surface.get());
    CairoPtr<cairo_pattern_t> pattern = RepeatingPattern(surface.get());
    cairo_set_source(cr_, pattern.get());
    return true;
  }
  bool pattern_brush =
      brush.style == kBsDibPattern || brush.style == kBsDibPatternPt || brush.style == kBsPattern;
  // An image index out of range skips this branch, and the brush falls back to its plain colour at
  // the end.
  if (pattern_brush && brush.image >= 0 &&
      static_cast<std::size_t>(brush.image) < mf_.images.size()) {
    if (dc_.rop2 == kR2Nop) return false;
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    const Bitmap& bitmap = mf_.images[brush.image].pixels;
    CairoPtr<cairo_surface_t> surface;
    if (brush.monochrome) {
      // A monochrome pattern paints its black bits in the text colour, its white ones in the
      // background colour.
      surface.reset(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height()));
      if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
      cairo_surface_flush(surface.get());
      auto* data = cairo_image_surface_get_data(surface.get());
      int stride = cairo_image_surface_get_stride(surface.get());
      for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < bitmap.Width(); ++x) {
          const std::uint8_t* p = bitmap.Pixel(x, y);
          bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
          // The background mode is not consulted here: white bits are painted in bk_color even
          // when the mode is transparent.
          row[x] = Premultiplied(black ? dc_.text_color : bk_color);
        }
      }
      cairo_surface_mark_dirty(surface.get());
    } else {
      surface = SurfaceFor(bitmap);
      if (!surface) return false;
    }
    CairoPtr<cairo_pattern_t> pattern = RepeatingPattern(surface.get());
    cairo_set_source(cr_, pattern.get());
    return true;
  }
  return ApplyRop2(brush.color);
}

namespace {

// The length of the current path in surface pixels, curves flattened.
double PathLength(cairo_t* cr) {
  // Sums the straight segments of a flattened copy; moves add nothing and closing adds the way
  // back to the start. A closed 10 by 20 rectangle gives 10 + 20 + 10, then 20 for the close, so
  // 60. The header length is the step to the next element, and its points begin at d[1].
  CairoPtr<cairo_path_t> path(cairo_copy_path_flat(cr));
  double length = 0;
  PointD start{0, 0}, at{0, 0};
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        start = at = {d[1].point.x, d[1].point.y};
        break;
      case CAIRO_PATH_LINE_TO:
        length += std::hypot(d[1].point.x - at.x, d[1].point.y - at.y);
        at = {d[1].point.x, d[1].point.y};
        break;
      case CAIRO_PATH_CLOSE_PATH:
        length += std::hypot(start.x - at.x, start.y - at.y);
        at = start;
        break;
      default:
        break;
    }
  }
  return length;
}

}  // namespace

// Sets colour, width, caps, joins and dashes for stroking. The path must already be in cr_,
// because its length is charged against dash_budget_. A pen must be selected. False means that no
// stroke is to be drawn, for a null pen or kR2Nop.
bool Player::SetPenSource() {
  const Pen& pen = dc_.pen->pen;
  constexpr std::uint32_t kPsNull = 5, kPsUserStyle = 7, kPsAlternate = 8;
  // The style packs three fields: the low four bits are the line kind, 0xF00 the cap and 0xF000
  // the join. A style of 0x1201 is kind 1 with butt caps and bevel joins.
  std::uint32_t kind = pen.style & 0xF;
  if (kind == kPsNull) return false;
  if (!ApplyRop2(pen.color)) return false;
  double width = LineWidth();
  cairo_set_line_width(cr_, width);
  bool thin = width <= 1.5;
  switch (pen.style & 0xF00) {
    case 0x100:
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
      break;
    case 0x200:
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
      break;
    default:
      cairo_set_line_cap(cr_, thin ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
      break;
  }
  switch (pen.style & 0xF000) {
    case 0x1000:
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
      break;
    case 0x2000:
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
      break;
    default:
      cairo_set_line_join(cr_, thin ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
      break;
  }
  cairo_set_miter_limit(cr_, dc_.miter_limit);

  std::vector<double> dashes;
  // Built-in patterns are in pixels for thin lines and in line widths for wider ones. Kind 1 at
  // width 4 becomes 12 on and 4 off; on a thin line it is 18 on and 6 off.
  double unit = thin ? 1 : width;
  switch (kind) {
    case 1:
      dashes = thin ? std::vector<double>{18, 6} : std::vector<double>{3, 1};
      break;
    case 2:
      dashes = thin ? std::vector<double>{3, 3} : std::vector<double>{1, 1};
      break;
    case 3:
      dashes = thin ? std::vector<double>{9, 6, 3, 6} : std::vector<double>{3, 1, 1, 1};
      break;
    case 4:
      dashes = thin ? std::vector<double>{9, 3, 3, 3, 3, 3} : std::vector<double>{3, 1, 1, 1, 1, 1};
      break;
    case kPsAlternate:
      dashes = {1, 1};
      unit = 1;
      break;
    case kPsUserStyle: {
      // The root of the determinant is the mean length scale: a map stretching by 2 and 8 gives 4,
      // so a dash of 5 units becomes 20 pixels.
      double scale = std::sqrt(std::fabs(map_.Det()));
      for (double d : pen.dashes) dashes.push_back(d * scale);
      unit = 1;
      break;
    }
    default:
      break;
  }
  double total = 0;
  bool valid = true;
  for (double& d : dashes) {
    d *= unit;
    // A negative or non-finite dash would put the cairo context into an error state, so one bad
    // entry discards the whole pattern and the line is drawn solid.
    if (!std::isfinite(d) || d < 0 || d > 1e6) valid = false;
    total += d;
  }
  // cairo refuses (and then stops drawing) on a pattern of zero length.
  if (!valid || total <= 0 || bounds_only_) dashes.clear();
  // cairo steps through every dash of a line, on the canvas or off it (some 14 ns a dash), so a
  // fine pattern along lines millions of pixels long took minutes. A pattern finer than a pixel
  // shows as a solid line anyway, and past a budget of 2e7 dashes a playback draws lines solid.
  if (!dashes.empty()) {
    // The count is how often the whole pattern repeats: 240 pixels of path with {18, 6} cost 240 /
    // 24 = 10. A total below one pixel is pushed over the budget on purpose, which also skips
    // measuring the path.
    double count = total < 1 ? dash_budget_ + 1 : PathLength(cr_) / total;
    if (count <= dash_budget_) {
      dash_budget_ -= count;
    } else {
      dashes.clear();
    }
  }
  // Called even with no dashes, since a count of zero switches off the pattern left by an earlier
  // pen.
  cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
  return true;
}

// Paints the interior first and the outline over it, then drops the path. Inside a path bracket it
// returns at once and leaves the path alone, so that successive shapes accumulate until the
// bracket's path is used.
void Player::FillAndStroke(bool fill, bool stroke) {
  if (in_path_) return;
  if (fill && SetBrushSource(dc_.brush->brush, dc_.bk_color, dc_.bk_mode)) {
    cairo_set_fill_rule(
        cr_, dc_.poly_fill == kWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill_preserve(cr_);
  }
  if (stroke && SetPenSource()) cairo_stroke_preserve(cr_);
  cairo_new_path(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // Replacing the source also releases cairo's hold on a brush pattern, which may wrap pixels
  // owned by the metafile.
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

// Gathers all rectangles into one path and paints them in a single operation, using the caller's
// map rather than map_. A null brush paints nothing unless the region is being inverted.
void Player::FillRegion(const Region& region, const Affine& map, const Brush* brush,
                        RegionPaint how, double stroke_x, double stroke_y) {
  if (in_path_) return;
  KeepPathWhile([&] {
    for (const RectD& r : region.rects) {
      PointD c[4] = {map.Apply({r.left, r.top}), map.Apply({r.right, r.top}),
                     map.Apply({r.right, r.bottom}), map.Apply({r.left, r.bottom})};
      for (int i = 0; i < 4; ++i) {
        // Non-finite values are tested first because clamping a NaN returns NaN. The limit of 4e6
        // stays within the range of cairo's 24.8 fixed-point coordinates, about 8.3e6.
        c[i] = {std::isfinite(c[i].x) ? std::clamp(c[i].x, -4e6, 4e6) : 0,
                std::isfinite(c[i].y) ? std::clamp(c[i].y, -4e6, 4e6) : 0};
      }
      cairo_move_to(cr_, c[0].x, c[0].y);
      for (int i = 1; i < 4; ++i) cairo_line_to(cr_, c[i].x, c[i].y);
      cairo_close_path(cr_);
    }
    // Under this rule an area covered by two rectangles is left unpainted, so filling relies on
    // the region's rectangles not overlapping.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    if (how == RegionPaint::kInvert) {
      SetColorSource(0xFFFFFF);
      cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
      cairo_fill(cr_);
    } else if (brush && SetBrushSource(*brush, dc_.bk_color, dc_.bk_mode)) {
      if (how == RegionPaint::kFrame) {
        // Frames are drawn along each rectangle of the region.
        double scale = std::sqrt(std::fabs(map.Det()));
        // cairo strokes with one width, so the larger of the two is used: a 2 by 3 frame under a
        // scale of 4 is 12 pixels wide. The result is kept at one pixel or more.
        double width = std::max(std::fabs(stroke_x), std::fabs(stroke_y)) * scale;
        cairo_set_line_width(cr_, std::isfinite(width) ? std::clamp(width, 1.0, 1e5) : 1.0);
        // A dash pattern from the last pen would otherwise carry over to the frame.
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_stroke(cr_);
      } else {
        cairo_fill(cr_);
      }
    }
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  });
}

void Player::SetPixel(const Op& op) {
  if (in_path_) return;
  PointD p = Map(op.v[0], op.v[1]);
  KeepPathWhile([&] {
    // Rounding down puts the square on the pixel grid, so one whole pixel is covered without
    // blurred edges: (10.7, 3.2) paints pixel (10, 3). The size does not follow the zoom.
    cairo_rectangle(cr_, std::floor(p.x), std::floor(p.y), 1, 1);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    SetColorSource(op.u);
    cairo_fill(cr_);
  });
}

// Without a usable image the raster operation paints a colour or the brush over the destination;
// otherwise the bitmap is drawn through a pattern. The parameter says struct because the method's
// own name hides the type inside the class.
void Player::Blit(const struct Blit& blit) {
  if (in_path_ || blit.rop == kNop) return;
  KeepPathWhile([&] {
    RectPath(blit.dest);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    if (blit.image < 0 || static_cast<std::size_t>(blit.image) >= mf_.images.size()) {
      switch (blit.rop) {
        case kBlackness:
          SetColorSource(0);
          break;
        case kWhiteness:
          SetColorSource(0xFFFFFF);
          break;
        case kDstInvert:
          SetColorSource(0xFFFFFF);
          cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
          break;
        case kPatInvert:
          SetColorSource(dc_.brush->brush.color);
          cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
          break;
        default: {
          // Pattern copies paint with the brush and ignore the mix mode of lines.
          std::uint32_t rop2 = dc_.rop2;
          // SetBrushSource reads the mix mode from dc_, so it is switched for this call and
          // restored before the early return. Otherwise kR2Nop, for instance, would suppress the
          // fill.
          dc_.rop2 = kR2CopyPen;
          bool paint = SetBrushSource(dc_.brush->brush, dc_.bk_color, dc_.bk_mode);
          dc_.rop2 = rop2;
          if (!paint) return;
          break;
        }
      }
      cairo_fill(cr_);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      return;
    }

    if (bounds_only_) {
      SetColorSource(0);
      cairo_fill(cr_);
      return;
    }
    const Bitmap& bitmap = mf_.images[blit.image].pixels;
    double scx = blit.src.right - blit.src.left, scy = blit.src.bottom - blit.src.top;
    double dcx = blit.dest.right - blit.dest.left, dcy = blit.dest.bottom - blit.dest.top;
    // Extents are signed, so a negative one mirrors the picture. Zero is ruled out before the
    // divisions below.
    if (scx == 0 || scy == 0 || dcx == 0 || dcy == 0) return;
    // Maps the source rectangle onto the destination. With source x from 2 to 12 and destination x
    // from 100 to 150, the scale is 5 and the offset 100 - 2 * 5 = 90, so x = 2 lands on 100 and x
    // = 12 on 150.
    Affine image_to_logical{dcx / scx,
                            0,
                            0,
                            dcy / scy,
                            blit.dest.left - blit.src.left * dcx / scx,
                            blit.dest.top - blit.src.top * dcy / scy};
    Affine image_to_surface = Affine::Then(image_to_logical, map_);
    if (!image_to_surface.Usable()) return;
    // A cairo pattern matrix leads from the surface back to the image, hence the inverse. It is
    // checked again because inverting a usable matrix can still give unusable values.
    Affine inverse = image_to_surface.Inverse();
    if (!inverse.Usable()) return;
    CairoPtr<cairo_surface_t> surface = SurfaceFor(bitmap);
    if (!surface) return;
    CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, inverse.a, inverse.b, inverse.c, inverse.d, inverse.e, inverse.f);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    // Beyond the bitmap the source is transparent, so a source rectangle reaching past its edges
    // leaves the destination there unchanged.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return;
    switch (blit.rop) {
      // Mask tricks (AND a mask, then OR or XOR the picture) come out right for black and white
      // masks with these blend modes.
      case kSrcAnd:
        // A white mask pixel keeps the destination and a black one clears it to 0. A later LIGHTEN
        // or DIFFERENCE against that 0 yields the picture's own value.
        cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
        break;
      case kSrcPaint:
        cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN);
        break;
      case kSrcInvert:
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
      default:
        break;
    }
    cairo_set_source(cr_, pattern.get());
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  });
}

}  // namespace pixtrel::imaging::metafile
