#pragma once

// The parsed form of a WMF or EMF file: a list of drawing operations in the metafile's own logical
// coordinates, checked against the file when it was read, which the player replays onto a canvas.
// WMF and EMF records are both turned into these operations, so one device-context state machine
// plays both formats.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/codecs/codec_types.h"
#include "imaging/picture.h"

namespace pixtrel::imaging::metafile {

struct PointD {
  double x = 0;
  double y = 0;
};

struct RectD {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A colour as the files store it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// An affine transform p' = (m11 x + m21 y + dx, m12 x + m22 y + dy), laid out as in EMF files.
struct Xform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct Pen {
  std::uint32_t style = 0;  // PS_* style, end cap, join and type bits
  double width = 0;         // logical units; 0 is one device pixel
  ColorRef color = 0;
  std::vector<double> dashes;  // PS_USERSTYLE entries, logical units
};

struct Brush {
  std::uint32_t style = 0;  // BS_*
  ColorRef color = 0;
  std::uint32_t hatch = 0;  // HS_* for hatched brushes
  int image = -1;           // index into Metafile::images for pattern brushes
  bool monochrome = false;  // 1-bit pattern drawn in the text and background colours
};

struct Font {
  double height = 0;      // logical units; negative is the character height, positive the cell
  double width = 0;       // average character width, 0 for the natural width
  double escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::uint8_t charset = 0;
  std::string face;  // UTF-8
};

// A region as rectangles; whose coordinates they are depends on the operation that uses it.
struct Region {
  std::vector<RectD> rects;
};

struct GdiObject {
  enum class Kind { kPen, kBrush, kFont, kRegion, kOther };
  Kind kind = Kind::kOther;
  Pen pen;
  Brush brush;
  Font font;
  Region region;
};

struct TextRun {
  PointD reference;
  std::uint32_t options = 0;  // ETO_*
  bool has_rect = false;
  RectD rect;
  std::u32string text;
  // 8-bit text is kept as bytes: its code page is the one of the font selected when it is drawn.
  bool ansi = false;
  std::string raw;
  std::vector<double> dx;  // advance of each character (each byte for `raw`), logical units
};

struct Blit {
  RectD dest;  // logical units: left, top, width as right - left, height as bottom - top
  RectD src;   // pixels of the image
  std::uint32_t rop = 0xCC0020;
  int image = -1;  // index into Metafile::images, or -1 for a pattern-only operation
};

// The order of the codes is used by StartsDrawing and HasBox below: a new code goes into the group
// it belongs to.
enum class OpCode : std::uint8_t {
  kSetMapMode,            // u = mode
  kSetWindowOrg,          // v0, v1
  kSetWindowExt,          // v0, v1
  kSetViewportOrg,        // v0, v1 (device units)
  kSetViewportExt,        // v0, v1
  kOffsetWindowOrg,       // v0, v1
  kOffsetViewportOrg,     // v0, v1
  kScaleWindowExt,        // v0 x num, v1 x denom, v2 y num, v3 y denom
  kScaleViewportExt,      // as above
  kSetWorldTransform,     // v0..v5 = m11, m12, m21, m22, dx, dy
  kModifyWorldTransform,  // v0..v5, u = MWT_* mode
  kSetBkColor,            // u = colour
  kSetTextColor,          // u = colour
  kSetBkMode,             // u
  kSetPolyFillMode,       // u
  kSetRop2,               // u
  kSetTextAlign,          // u
  kSetArcDirection,       // u
  kSetMiterLimit,         // u
  kCreateObject,          // u = table slot, index = object
  kSelectObject,          // u = table slot or stock object (0x80000000 | n)
  kDeleteObject,          // u = table slot
  kMoveTo,                // v0, v1
  kLineTo,                // v0, v1
  kPolyline,              // points
  kPolylineTo,            // points
  kPolygon,               // points
  kPolyPolygon,           // points and counts
  kPolyPolyline,          // points and counts
  kPolyBezier,            // points
  kPolyBezierTo,          // points
  kPolyDraw,              // points, counts hold one type byte per point
  kRectangle,             // v0..v3 box
  kRoundRect,             // v0..v3 box, v4, v5 corner width and height
  kEllipse,               // v0..v3 box
  kArc,                   // v0..v3 box, v4..v7 start and end points
  kArcTo,
  kChord,
  kPie,
  kAngleArc,  // v0, v1 centre, v2 radius, v3 start, v4 sweep (degrees)
  kSetPixel,  // v0, v1, u = colour
  kBeginPath,
  kEndPath,
  kCloseFigure,
  kAbortPath,
  kFillPath,
  kStrokePath,
  kStrokeAndFillPath,
  kSelectClipPath,      // u = RGN_* mode
  kIntersectClipRect,   // v0..v3
  kExcludeClipRect,     // v0..v3
  kSelectClipRegion,    // u = RGN_* mode, index = region in regions (device units) or -1 to reset
  kSelectClipObject,    // u = table slot of a region object (logical units)
  kFillRegion,          // index = region (logical units), u = brush slot
  kFrameRegion,         // index = region, u = brush slot, v0, v1 = stroke size
  kPaintRegion,         // index = region
  kInvertRegion,        // index = region
  kFillRegionObject,    // u = region slot, v0 = brush slot
  kFrameRegionObject,   // u = region slot, v0 = brush slot, v1, v2 = stroke size
  kPaintRegionObject,   // u = region slot
  kInvertRegionObject,  // u = region slot
  kSaveDc,
  kRestoreDc,  // v0 = relative (negative) or absolute level
  kText,       // index = text run
  kBlit,       // index = blit
};

// Whether an operation draws, paints or clips rather than setting up the device context: every code
// from kMoveTo on except kSaveDc and kRestoreDc.
constexpr bool StartsDrawing(OpCode code) {
  return code >= OpCode::kMoveTo && code != OpCode::kSaveDc && code != OpCode::kRestoreDc;
}

// Whether v0..v3 of an operation is the box of a shape: kRectangle through kPie.
constexpr bool HasBox(OpCode code) { return code >= OpCode::kRectangle && code <= OpCode::kPie; }

struct Op {
  OpCode code = OpCode::kSaveDc;
  std::uint32_t u = 0;
  std::int32_t index = -1;
  std::uint32_t first = 0;        // first point in Metafile::points
  std::uint32_t count = 0;        // number of points
  std::uint32_t first_count = 0;  // first entry in Metafile::counts
  std::uint32_t count_count = 0;  // number of entries in Metafile::counts
  double v[8] = {};
};

struct Metafile {
  bool emf = false;
  std::vector<Op> ops;
  std::vector<PointD> points;
  std::vector<std::uint32_t> counts;
  std::vector<GdiObject> objects;
  std::vector<TextRun> texts;
  std::vector<Blit> blits;
  std::vector<Region> regions;
  std::vector<RasterImage> images;

  // Size of the object table: slots of kCreateObject/kSelectObject are below it.
  std::uint32_t handle_count = 0;
  // The picture's frame in device units, which playback maps onto the destination rectangle. For
  // an EMF the device units are the reference device's pixels and the frame is the header's. For a
  // WMF the device units are the logical units of its first window, and the frame is the bounding
  // box of everything it draws, as the system's conversion of a WMF (which records no frame) does.
  RectD frame;
  // WMF: the window in force when playback starts, which is also the fixed viewport.
  RectD initial_window;
  // EMF: pixels of the reference device per millimetre, for the fixed map modes.
  double px_per_mm_x = 96 / 25.4;
  double px_per_mm_y = 96 / 25.4;
  // The frame at 96 pixels per inch.
  int width = 1;
  int height = 1;
};

// Parsers: throw ImageError with a readable reason for a file they cannot read.
Metafile ParseWmf(Bytes data);
Metafile ParseEmf(Bytes data);

// Plays `metafile` into `dest` of `canvas`, clipped to `dest` and the canvas.
void Play(const Metafile& metafile, Bitmap& canvas, const Rect& dest);

// The bounding box of everything a WMF draws, in its device units; the initial window when it
// draws nothing.
RectD InkBounds(const Metafile& metafile);

}  // namespace pixtrel::imaging::metafile
