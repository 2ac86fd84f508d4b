// Text output with cairo's toy font API: the font's height, weight, slant, escapement, the
// alignment flags, the background box and the per-character advances of the record.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "imaging/metafile/parse_util.h"
#include "imaging/metafile/player.h"

namespace pixtrel::imaging::metafile {

namespace {

constexpr std::uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8,
                        kTaBaseline = 24;
constexpr std::uint32_t kEtoOpaque = 2, kEtoClipped = 4;
// The em of a font whose height is given as its cell (ascent plus descent) is about this much
// smaller in common faces.
constexpr double kCellToEm = 1 / 1.15;
// The size of the default font, in pixels of the picture at its own size.
constexpr double kDefaultEmPixels = 13;

// cairo shows a glyph from an image of it at its full size, kept in a cache that outlives the
// drawing: text a few thousand pixels high took hundreds of megabytes. Fonts larger than this many
// pixels to the em are filled as outlines instead, which costs no images.
constexpr double kLargestGlyphImage = 256;

// The weight from which a face is drawn bold.
constexpr int kBoldWeight = 600;
// Underline and strike-out: where they run below the baseline, and their width, in ems.
constexpr double kUnderlineDepth = 0.12;
constexpr double kStrikeOutDepth = -0.28;
constexpr double kLineWidth = 0.06;

double ClampCoord(double v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -4e6, 4e6);
}

}  // namespace

// A text run on its way to the surface: its characters, then its font and glyphs, then where they
// go, in the order Text works them out.
struct TextLayout {
  using GlyphPtr = std::unique_ptr<cairo_glyph_t, void (*)(cairo_glyph_t*)>;
  using ClusterPtr = std::unique_ptr<cairo_text_cluster_t, void (*)(cairo_text_cluster_t*)>;

  std::u32string text;
  std::vector<double> dx;  // the advance of each character, logical units; may be empty
  Affine baseline;         // text-space logical units to pixels
  Affine font_matrix;      // the em square to pixels
  double em_pixels = 0;
  CairoPtr<cairo_scaled_font_t> font;
  std::string utf8;
  GlyphPtr glyphs{nullptr, cairo_glyph_free};
  int glyph_count = 0;
  ClusterPtr clusters{nullptr, cairo_text_cluster_free};
  int cluster_count = 0;
  bool use_dx = false;  // the glyphs stand where the record's advances put them
  PointD advance;       // from the first glyph's origin to the end of the run, pixels
  double ascent = 0;    // of the font, in ems
  double descent = 0;
  PointD origin;  // of the first glyph after alignment, pixels

  // The pixel offset of a point `em_fraction` ems below the baseline.
  PointD Down(double em_fraction) const { return font_matrix.ApplyLinear({0, em_fraction}); }
};

namespace {

// The characters a run draws and their advances: 8-bit text decoded in the font's character set
// (an advance is given per byte, so a character of several bytes moves by their sum), NULs left
// out.
void TakeCharacters(const TextRun& run, const Font& font, TextLayout& t) {
  std::u32string decoded;
  std::vector<double> dx = run.dx;
  if (run.ansi) {
    std::vector<std::size_t> bytes_per_char;
    decoded = FromCharset(run.raw, font.charset, &bytes_per_char);
    if (!dx.empty()) {
      std::vector<double> per_char;
      std::size_t byte = 0;
      for (std::size_t n : bytes_per_char) {
        double sum = 0;
        for (std::size_t i = 0; i < n && byte < dx.size(); ++i) sum += dx[byte++];
        per_char.push_back(sum);
      }
      dx = std::move(per_char);
    }
  }
  const std::u32string& source = run.ansi ? decoded : run.text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == 0) continue;
    t.text.push_back(source[i]);
    if (i < dx.size()) t.dx.push_back(dx[i]);
  }
}

// The baseline and font matrix of `font` under the logical-to-pixel mapping `map`. False when
// either cannot be inverted or the font would be under half a pixel or absurdly large.
bool SetTextMatrices(const Font& font, const Affine& map, double zoom, TextLayout& t) {
  Affine linear = map;
  linear.e = linear.f = 0;
  // Text stays upright when the mapping turns the y axis over.
  Affine upright = linear.Det() < 0 ? Affine::Then(Affine::Scale(1, -1), linear) : linear;
  double angle = font.escapement / 10 * std::numbers::pi / 180;
  if (!std::isfinite(angle)) angle = 0;
  Affine rotation{std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 0, 0};
  t.baseline = Affine::Then(rotation, upright);
  if (!t.baseline.Usable()) return false;

  double em = 0;
  if (font.height == 0) {
    double unit = std::sqrt(std::fabs(t.baseline.Det()));
    em = kDefaultEmPixels * zoom / unit;
  } else {
    em = font.height < 0 ? -font.height : font.height * kCellToEm;
  }
  t.font_matrix = Affine::Then(Affine::Scale(em, em), t.baseline);
  t.em_pixels = std::sqrt(std::fabs(t.font_matrix.Det()));
  return t.font_matrix.Usable() && t.em_pixels >= 0.5 && t.em_pixels <= 1e5;
}

// cairo's face for `font` at the size and turn of `font_matrix`, or null when cairo refuses it.
CairoPtr<cairo_scaled_font_t> ScaledFont(const Font& font, const Affine& font_matrix) {
  CairoPtr<cairo_font_face_t> face(cairo_toy_font_face_create(
      font.face.empty() ? "sans-serif" : font.face.c_str(),
      font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      font.weight >= kBoldWeight ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
  cairo_matrix_t fm, ctm;
  cairo_matrix_init(&fm, font_matrix.a, font_matrix.b, font_matrix.c, font_matrix.d, 0, 0);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  CairoPtr<cairo_scaled_font_t> scaled(cairo_scaled_font_create(face.get(), &fm, &ctm, options));
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return scaled;
}

// The glyphs of the characters in t.font, and which characters each cluster of them shows.
bool ShapeGlyphs(TextLayout& t) {
  t.utf8 = ToUtf8(t.text);
  cairo_glyph_t* glyphs = nullptr;
  cairo_text_cluster_t* clusters = nullptr;
  cairo_text_cluster_flags_t flags;
  if (cairo_scaled_font_text_to_glyphs(
          t.font.get(), 0, 0, t.utf8.data(), static_cast<int>(t.utf8.size()), &glyphs,
          &t.glyph_count, &clusters, &t.cluster_count, &flags) != CAIRO_STATUS_SUCCESS) {
    return false;
  }
  t.glyphs.reset(glyphs);
  t.clusters.reset(clusters);
  return true;
}

// Moves each glyph to where the record's advances put its character, when the record gives an
// advance for every character, and sets the run's advance. False when that is not finite.
bool PlaceGlyphs(TextLayout& t) {
  cairo_glyph_t* glyphs = t.glyphs.get();
  const cairo_text_cluster_t* clusters = t.clusters.get();
  t.use_dx = !t.dx.empty() && t.dx.size() >= t.text.size();
  if (t.use_dx) {
    double sum = 0;
    int glyph = 0;
    std::size_t character = 0;
    std::size_t byte = 0;
    for (int c = 0; c < t.cluster_count && glyph < t.glyph_count; ++c) {
      PointD target = t.baseline.ApplyLinear({sum, 0});
      double dx0 = glyphs[glyph].x, dy0 = glyphs[glyph].y;
      for (int g = 0; g < clusters[c].num_glyphs && glyph < t.glyph_count; ++g, ++glyph) {
        glyphs[glyph].x += target.x - dx0;
        glyphs[glyph].y += target.y - dy0;
      }
      for (int b = 0; b < clusters[c].num_bytes && byte < t.utf8.size(); ++b, ++byte) {
        if ((static_cast<unsigned char>(t.utf8[byte]) & 0xC0) != 0x80 &&
            character < t.text.size()) {
          sum += t.dx[character++];
        }
      }
    }
    for (; character < t.text.size(); ++character) sum += t.dx[character];
    t.advance = t.baseline.ApplyLinear({sum, 0});
  } else {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(t.font.get(), glyphs, t.glyph_count, &extents);
    t.advance = {extents.x_advance, extents.y_advance};
  }
  return std::isfinite(t.advance.x) && std::isfinite(t.advance.y);
}

// Puts the glyphs at `reference` (pixels) as the alignment flags say.
void AlignGlyphs(TextLayout& t, std::uint32_t text_align, PointD reference) {
  cairo_font_extents_t font_extents;
  cairo_scaled_font_extents(t.font.get(), &font_extents);
  double y_scale = std::hypot(t.font_matrix.c, t.font_matrix.d);
  t.ascent = font_extents.ascent / y_scale;
  t.descent = font_extents.descent / y_scale;

  PointD shift{0, 0};
  std::uint32_t vertical = text_align & kTaBaseline;
  if (vertical == kTaBottom) {
    shift = t.Down(-t.descent);
  } else if (vertical != kTaBaseline) {
    shift = t.Down(t.ascent);
  }
  std::uint32_t horizontal = text_align & kTaCenter;
  if (horizontal == kTaCenter) {
    shift = {shift.x - t.advance.x / 2, shift.y - t.advance.y / 2};
  } else if (horizontal == kTaRight) {
    shift = {shift.x - t.advance.x, shift.y - t.advance.y};
  }
  t.origin = {reference.x + shift.x, reference.y + shift.y};
  cairo_glyph_t* glyphs = t.glyphs.get();
  for (int i = 0; i < t.glyph_count; ++i) {
    glyphs[i].x = ClampCoord(glyphs[i].x + t.origin.x);
    glyphs[i].y = ClampCoord(glyphs[i].y + t.origin.y);
  }
}

// How far the run moves the current position along the baseline, in logical units.
double LogicalAdvance(const TextLayout& t) {
  if (!t.use_dx) {
    double unit = std::hypot(t.baseline.a, t.baseline.b);
    return std::hypot(t.advance.x, t.advance.y) / unit;
  }
  double logical = 0;
  for (std::size_t i = 0; i < t.text.size(); ++i) logical += t.dx[i];
  return logical;
}

}  // namespace

void Player::Text(const TextRun& run) {
  const Font& font = dc_.font->font;
  TextLayout t;
  TakeCharacters(run, font, t);
  if (!SetTextMatrices(font, map_, zoom_, t)) return;
  PointD reference = Map(dc_.text_align & kTaUpdateCp ? dc_.position : run.reference);

  KeepPathWhile([&] {
    if ((run.options & kEtoOpaque) && run.has_rect && !in_path_) {
      RectPath(run.rect);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      SetColorSource(dc_.bk_color);
      cairo_fill(cr_);
    }
  });
  if (t.text.empty()) return;

  t.font = ScaledFont(font, t.font_matrix);
  if (!t.font || !ShapeGlyphs(t) || !PlaceGlyphs(t)) return;
  AlignGlyphs(t, dc_.text_align, reference);

  if (dc_.text_align & kTaUpdateCp) {
    std::uint32_t horizontal = dc_.text_align & kTaCenter;
    double logical = LogicalAdvance(t);
    if (horizontal == kTaRight) logical = -logical;
    if (horizontal != kTaCenter && std::isfinite(logical)) dc_.position.x += logical;
  }

  if (in_path_) {
    cairo_set_scaled_font(cr_, t.font.get());
    cairo_glyph_path(cr_, t.glyphs.get(), t.glyph_count);
    return;
  }
  KeepPathWhile([&] { PaintText(run, font, t); });
}

void Player::PaintText(const TextRun& run, const Font& font, const TextLayout& t) {
  const PointD o = t.origin;
  bool clipped = (run.options & kEtoClipped) && run.has_rect;
  if (clipped) {
    cairo_save(cr_);
    RectPath(run.rect);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
  }
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  if (dc_.bk_mode == kBkOpaque) {
    PointD up = t.Down(-t.ascent), dn = t.Down(t.descent);
    cairo_move_to(cr_, ClampCoord(o.x + up.x), ClampCoord(o.y + up.y));
    cairo_line_to(cr_, ClampCoord(o.x + up.x + t.advance.x), ClampCoord(o.y + up.y + t.advance.y));
    cairo_line_to(cr_, ClampCoord(o.x + dn.x + t.advance.x), ClampCoord(o.y + dn.y + t.advance.y));
    cairo_line_to(cr_, ClampCoord(o.x + dn.x), ClampCoord(o.y + dn.y));
    cairo_close_path(cr_);
    SetColorSource(dc_.bk_color);
    cairo_fill(cr_);
  }
  SetColorSource(dc_.text_color);
  cairo_set_scaled_font(cr_, t.font.get());
  const Affine& fm = t.font_matrix;
  if (std::max(std::hypot(fm.a, fm.b), std::hypot(fm.c, fm.d)) > kLargestGlyphImage) {
    cairo_new_path(cr_);
    cairo_glyph_path(cr_, t.glyphs.get(), t.glyph_count);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
  } else {
    cairo_show_glyphs(cr_, t.glyphs.get(), t.glyph_count);
  }
  for (bool underline : {true, false}) {
    if (!(underline ? font.underline : font.strike_out)) continue;
    PointD at = t.Down(underline ? kUnderlineDepth : kStrikeOutDepth);
    cairo_move_to(cr_, ClampCoord(o.x + at.x), ClampCoord(o.y + at.y));
    cairo_line_to(cr_, ClampCoord(o.x + at.x + t.advance.x), ClampCoord(o.y + at.y + t.advance.y));
    cairo_set_line_width(cr_, std::max(1.0, t.em_pixels * kLineWidth));
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
  }
  if (clipped) cairo_restore(cr_);
}

}  // namespace pixtrel::imaging::metafile
