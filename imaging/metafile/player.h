#pragma once

// The device-context state machine that replays a parsed metafile onto a cairo surface. One Player
// draws one tile of the canvas; it keeps cairo's own transform at identity and maps every point
// itself, so that no value from the file can put the cairo context into an error state.

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "imaging/metafile/affine.h"
#include "imaging/metafile/metafile_data.h"

namespace pixtrel::imaging::metafile {

struct CairoDeleter {
  void operator()(cairo_t* p) const { cairo_destroy(p); }
  void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
  void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
  void operator()(cairo_font_face_t* p) const { cairo_font_face_destroy(p); }
  void operator()(cairo_scaled_font_t* p) const { cairo_scaled_font_destroy(p); }
};
template <typename T>
using CairoPtr = std::unique_ptr<T, CairoDeleter>;

// Values of the device context's modes as the files store them.
enum BkMode : std::uint32_t { kBkTransparent = 1, kBkOpaque = 2 };
enum PolyFillMode : std::uint32_t { kAlternate = 1, kWinding = 2 };
enum ArcDirection : std::uint32_t { kCounterClockwise = 1, kClockwise = 2 };
// The mix mode that paints with the pen or brush as it is.
constexpr std::uint32_t kR2CopyPen = 13;

struct TextLayout;

// What FillRegion does with each rectangle of a region.
enum class RegionPaint { kFill, kFrame, kInvert };

class Player {
 public:
  // `playback` maps the metafile's device units (Metafile::frame) onto the surface's pixels;
  // `clip` is the part of the surface that may be painted, in its pixels.
  Player(const Metafile& metafile, cairo_t* cr, const Affine& playback, const RectD& clip,
         double zoom);
  void Run();
  // Paints bitmaps as solid rectangles and lines without dashes: enough to measure where a picture
  // draws, without copies of its bitmaps or the memory cairo takes for every dash when nothing
  // clips it.
  void SetBoundsOnly() { bounds_only_ = true; }

 private:
  struct DcState {
    std::uint32_t map_mode = 1;
    PointD window_org;
    PointD window_ext{1, 1};
    PointD viewport_org;
    PointD viewport_ext{1, 1};
    Affine world;
    const GdiObject* pen = nullptr;
    const GdiObject* brush = nullptr;
    const GdiObject* font = nullptr;
    ColorRef text_color = 0;
    ColorRef bk_color = 0xFFFFFF;
    std::uint32_t bk_mode = kBkOpaque;
    std::uint32_t poly_fill = kAlternate;
    std::uint32_t rop2 = kR2CopyPen;
    std::uint32_t text_align = 0;
    std::uint32_t arc_direction = kCounterClockwise;
    double miter_limit = 10;
    PointD position;
  };

  // One operation. Each group below returns false, doing nothing, for an operation of another
  // group.
  void Step(const Op& op);
  bool SetMapping(const Op& op);  // map mode, window, viewport, world transform
  bool SetDcState(const Op& op);  // colours, modes and the object table
  bool DrawLines(const Op& op);
  bool DrawShape(const Op& op);
  bool UsePath(const Op& op);  // path brackets and what is done with the path
  bool SetClip(const Op& op);
  bool PaintRegion(const Op& op);
  void SetWorldTransform(const Op& op);
  void UpdateTransform();
  PointD Map(PointD logical) const;
  PointD Map(double x, double y) const { return Map(PointD{x, y}); }
  double LineWidth() const;

  // Geometry into cairo's current path, in surface pixels.
  void MoveTo(PointD logical);
  void LineTo(PointD logical);
  void CurveTo(PointD c1, PointD c2, PointD end);
  void PolygonPath(const PointD* points, std::size_t count, bool close);
  void RectPath(const RectD& box);
  void EllipseArcPath(double cx, double cy, double rx, double ry, double t0, double sweep,
                      bool start_with_line);
  void ArcShape(const Op& op);
  void AngleArc(const Op& op);
  void PolyPolygon(const Op& op);
  void RoundRectPath(const Op& op);
  void BezierPath(const PointD* points, std::size_t count, bool from_position);
  void PolyDraw(const Op& op);

  // Drawing the current path with the selected objects. Inside a path bracket they only keep the
  // path.
  void FillAndStroke(bool fill, bool stroke);
  bool SetBrushSource(const Brush& brush, ColorRef bk_color, std::uint32_t bk_mode);
  bool SetPenSource();
  void SetColorSource(ColorRef color);
  bool ApplyRop2(ColorRef color);
  // `stroke_x` and `stroke_y` are the frame's width and height in logical units (kFrame only); the
  // brush is not used by kInvert.
  void FillRegion(const Region& region, const Affine& map, const Brush* brush, RegionPaint how,
                  double stroke_x, double stroke_y);
  void PaintRegionObject(const Op& op);
  void Blit(const Blit& blit);
  void Text(const TextRun& run);
  void PaintText(const TextRun& run, const Font& font, const TextLayout& layout);
  void SetPixel(const Op& op);

  // Clipping and saved states.
  void ResetClip();
  void ClipToCurrentPath(std::uint32_t mode);
  void ClipRect(const RectD& box, bool exclude);
  void ClipRegion(const Region& region, const Affine& map, std::uint32_t mode);
  void SaveDc();
  void RestoreDc(int which);
  void KeepPathWhile(const std::function<void()>& action);

  const GdiObject* Stock(std::uint32_t index) const;
  const GdiObject* Slot(std::uint32_t slot) const;
  void Select(std::uint32_t handle);

  const Metafile& mf_;
  cairo_t* cr_;
  Affine playback_;
  RectD clip_;
  double zoom_;
  DcState dc_;
  Affine map_;  // logical units to surface pixels
  std::vector<DcState> saved_;
  std::size_t saved_overflow_ = 0;
  std::vector<int> table_;
  std::vector<GdiObject> stock_;
  bool in_path_ = false;
  bool bounds_only_ = false;
  CairoPtr<cairo_path_t> path_;  // the path of the last bracket, until it is used
  // Dashes cairo may still step through in this playback; see SetPenSource.
  double dash_budget_ = 2e7;
};

}  // namespace pixtrel::imaging::metafile
