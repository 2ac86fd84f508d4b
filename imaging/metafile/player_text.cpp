// Text output with cairo's toy font API: the font's height, weight, slant, escapement, the
// alignment flags, the background box and the per-character advances of the record.

#include <algorithm>
#include <cmath>
#include <numbers>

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

double ClampCoord(double v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -4e6, 4e6);
}

}  // namespace

void Player::Text(const TextRun& run) {
  const Font& font = dc_.font->font;
  std::u32string decoded;
  std::vector<double> dx = run.dx;
  if (run.ansi) {
    std::vector<std::size_t> bytes_per_char;
    decoded = FromCharset(run.raw, font.charset, &bytes_per_char);
    if (!dx.empty()) {
      // Advances are given per byte; a character made of several bytes moves by their sum.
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
  std::u32string text;
  std::vector<double> text_dx;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == 0) continue;
    text.push_back(source[i]);
    if (i < dx.size()) text_dx.push_back(dx[i]);
  }
  Affine linear = map_;
  linear.e = linear.f = 0;
  // Text stays upright when the mapping turns the y axis over.
  Affine upright = linear.Det() < 0 ? Affine::Then(Affine::Scale(1, -1), linear) : linear;
  double angle = font.escapement / 10 * std::numbers::pi / 180;
  if (!std::isfinite(angle)) angle = 0;
  Affine rotation{std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), 0, 0};
  Affine baseline = Affine::Then(rotation, upright);  // text-space logical units to pixels
  if (!baseline.Usable()) return;

  Affine font_matrix;
  if (font.height == 0) {
    double unit = std::sqrt(std::fabs(baseline.Det()));
    double em = kDefaultEmPixels * zoom_ / unit;
    font_matrix = Affine::Then(Affine::Scale(em, em), baseline);
  } else {
    double em = font.height < 0 ? -font.height : font.height * kCellToEm;
    font_matrix = Affine::Then(Affine::Scale(em, em), baseline);
  }
  double em_pixels = std::sqrt(std::fabs(font_matrix.Det()));
  if (!font_matrix.Usable() || !(em_pixels >= 0.5) || em_pixels > 1e5) return;

  PointD origin = Map(dc_.text_align & kTaUpdateCp ? dc_.position : run.reference);

  KeepPathWhile([&] {
    if ((run.options & kEtoOpaque) && run.has_rect && !in_path_) {
      RectPath(run.rect);
      cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      SetColorSource(dc_.bk_color);
      cairo_fill(cr_);
    }
  });
  if (text.empty()) return;

  CairoPtr<cairo_font_face_t> face(cairo_toy_font_face_create(
      font.face.empty() ? "sans-serif" : font.face.c_str(),
      font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
  cairo_matrix_t fm, ctm;
  cairo_matrix_init(&fm, font_matrix.a, font_matrix.b, font_matrix.c, font_matrix.d, 0, 0);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  CairoPtr<cairo_scaled_font_t> scaled(cairo_scaled_font_create(face.get(), &fm, &ctm, options));
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return;

  std::string utf8 = ToUtf8(text);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags;
  if (cairo_scaled_font_text_to_glyphs(scaled.get(), 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       &glyphs, &glyph_count, &clusters, &cluster_count,
                                       &flags) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  std::unique_ptr<cairo_glyph_t, void (*)(cairo_glyph_t*)> glyph_owner(glyphs, cairo_glyph_free);
  std::unique_ptr<cairo_text_cluster_t, void (*)(cairo_text_cluster_t*)> cluster_owner(
      clusters, cairo_text_cluster_free);

  // The record's advances place each character where the writer's font put it.
  PointD advance;
  bool use_dx = !text_dx.empty() && text_dx.size() >= text.size();
  if (use_dx) {
    double sum = 0;
    int glyph = 0;
    std::size_t character = 0;
    std::size_t byte = 0;
    for (int c = 0; c < cluster_count && glyph < glyph_count; ++c) {
      PointD target = baseline.ApplyLinear({sum, 0});
      double dx0 = glyphs[glyph].x, dy0 = glyphs[glyph].y;
      for (int g = 0; g < clusters[c].num_glyphs && glyph < glyph_count; ++g, ++glyph) {
        glyphs[glyph].x += target.x - dx0;
        glyphs[glyph].y += target.y - dy0;
      }
      for (int b = 0; b < clusters[c].num_bytes && byte < utf8.size(); ++b, ++byte) {
        if ((static_cast<unsigned char>(utf8[byte]) & 0xC0) != 0x80 && character < text.size()) {
          sum += text_dx[character++];
        }
      }
    }
    for (; character < text.size(); ++character) sum += text_dx[character];
    advance = baseline.ApplyLinear({sum, 0});
  } else {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled.get(), glyphs, glyph_count, &extents);
    advance = {extents.x_advance, extents.y_advance};
  }
  if (!std::isfinite(advance.x) || !std::isfinite(advance.y)) return;

  cairo_font_extents_t font_extents;
  cairo_scaled_font_extents(scaled.get(), &font_extents);
  double y_scale = std::hypot(font_matrix.c, font_matrix.d);
  double ascent = font_extents.ascent / y_scale;
  double descent = font_extents.descent / y_scale;
  auto down = [&](double em_fraction) { return font_matrix.ApplyLinear({0, em_fraction}); };

  PointD shift{0, 0};
  std::uint32_t vertical = dc_.text_align & kTaBaseline;
  if (vertical == kTaBottom) {
    shift = down(-descent);
  } else if (vertical != kTaBaseline) {
    shift = down(ascent);
  }
  std::uint32_t horizontal = dc_.text_align & kTaCenter;
  if (horizontal == kTaCenter) {
    shift = {shift.x - advance.x / 2, shift.y - advance.y / 2};
  } else if (horizontal == kTaRight) {
    shift = {shift.x - advance.x, shift.y - advance.y};
  }
  PointD o{origin.x + shift.x, origin.y + shift.y};
  for (int i = 0; i < glyph_count; ++i) {
    glyphs[i].x = ClampCoord(glyphs[i].x + o.x);
    glyphs[i].y = ClampCoord(glyphs[i].y + o.y);
  }

  if (dc_.text_align & kTaUpdateCp) {
    double unit = std::hypot(baseline.a, baseline.b);
    double logical = use_dx ? 0 : std::hypot(advance.x, advance.y) / unit;
    if (use_dx) {
      for (std::size_t i = 0; i < text.size(); ++i) logical += text_dx[i];
    }
    if (horizontal == kTaRight) logical = -logical;
    if (horizontal != kTaCenter && std::isfinite(logical)) dc_.position.x += logical;
  }

  if (in_path_) {
    cairo_set_scaled_font(cr_, scaled.get());
    cairo_glyph_path(cr_, glyphs, glyph_count);
    return;
  }

  KeepPathWhile([&] {
    bool clipped = (run.options & kEtoClipped) && run.has_rect;
    if (clipped) {
      cairo_save(cr_);
      RectPath(run.rect);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr_);
    }
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    if (dc_.bk_mode == kBkOpaque) {
      PointD up = down(-ascent), dn = down(descent);
      cairo_move_to(cr_, ClampCoord(o.x + up.x), ClampCoord(o.y + up.y));
      cairo_line_to(cr_, ClampCoord(o.x + up.x + advance.x), ClampCoord(o.y + up.y + advance.y));
      cairo_line_to(cr_, ClampCoord(o.x + dn.x + advance.x), ClampCoord(o.y + dn.y + advance.y));
      cairo_line_to(cr_, ClampCoord(o.x + dn.x), ClampCoord(o.y + dn.y));
      cairo_close_path(cr_);
      SetColorSource(dc_.bk_color);
      cairo_fill(cr_);
    }
    SetColorSource(dc_.text_color);
    cairo_set_scaled_font(cr_, scaled.get());
    if (std::max(std::hypot(font_matrix.a, font_matrix.b), std::hypot(font_matrix.c, font_matrix.d)) >
        kLargestGlyphImage) {
      cairo_new_path(cr_);
      cairo_glyph_path(cr_, glyphs, glyph_count);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr_);
    } else {
      cairo_show_glyphs(cr_, glyphs, glyph_count);
    }
    for (int line = 0; line < 2; ++line) {
      if (!(line == 0 ? font.underline : font.strike_out)) continue;
      PointD at = down(line == 0 ? 0.12 : -0.28);
      cairo_move_to(cr_, ClampCoord(o.x + at.x), ClampCoord(o.y + at.y));
      cairo_line_to(cr_, ClampCoord(o.x + at.x + advance.x), ClampCoord(o.y + at.y + advance.y));
      cairo_set_line_width(cr_, std::max(1.0, em_pixels * 0.06));
      cairo_set_dash(cr_, nullptr, 0, 0);
      cairo_stroke(cr_);
    }
    if (clipped) cairo_restore(cr_);
  });
}

}  // namespace pixtrel::imaging::metafile
