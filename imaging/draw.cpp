/*
 * Scales a picture into a rectangle of a four-byte-per-pixel canvas, and makes finished canvases
 * with a background under the picture. DrawRaster clips the rectangle and picks the alpha kind
 * once. DrawRows then maps canvas rows and columns to source ones, and CompositeRow blends a row
 * with the rule for that kind compiled in. DrawOnWhite and the overload taking a Sampling end in
 * the overload taking a DrawQuality, which lays the background first because the picture is drawn
 * over whatever the canvas holds.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/picture.h"

namespace pixtrel::imaging {

namespace {

// The source index for destination index i when `dst` pixels cover `src` pixels: the source pixel
// under the destination pixel's centre. Whole rows and columns are dropped or repeated, never
// mixed.
inline std::uint32_t SourceIndex(std::int64_t i, std::int64_t dst, std::int64_t src) {
  // With dst 2 and src 5, i = 0 gives 5 / 4 = 1 and i = 1 gives 15 / 4 = 3. For i from 0 to dst -
  // 1 the result stays below src, so it needs no clamping. The operands are 64 bits wide because
  // the product can pass the range of int.
  return static_cast<std::uint32_t>(((2 * i + 1) * src) / (2 * dst));
}

// Goes through memcpy because a byte pointer promises no alignment for a 32-bit read.
inline std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

template <Alpha kKind>
void CompositeRow(const std::uint8_t* src_row, const std::uint32_t* cols, int count,
                  std::uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 4) {
    const std::uint8_t* s = src_row + 4 * static_cast<std::size_t>(cols[i]);
    if constexpr (kKind == Alpha::kNone) {
      Store(out, Load(s) | 0xFF000000u);
    } else if constexpr (kKind == Alpha::kKey) {
      // A fourth byte of 0 leaves the canvas pixel as it was; any other value counts as fully
      // opaque.
      if (s[3] != 0) Store(out, Load(s) | 0xFF000000u);
    } else {
      const unsigned a = s[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned canvas = out[c];
        const unsigned photo = s[c];
        if constexpr (kKind == Alpha::kStraight) {
          // Adding 127 rounds to the nearest value, and the ends are exact: a = 0 gives the canvas
          // back and a = 255 gives the photo.
          out[c] = static_cast<std::uint8_t>((canvas * (255 - a) + photo * a + 127) / 255);
        } else if constexpr (kKind == Alpha::kPalette) {
          // Dividing by 256 after adding 255 keeps both ends exact too, but rounds differently
          // between them: photo 1 with a = 1 over canvas 0 gives 256 >> 8 = 1, where the straight
          // formula gives 128 / 255 = 0.
          out[c] = static_cast<std::uint8_t>((photo * a + canvas * (255 - a) + 255) >> 8);
        } else {
          // The photo's colour is already multiplied by its alpha, so it is added unscaled. A
          // colour greater than its alpha can pass 255: photo 200 with a = 100 over canvas 255
          // makes 355, which would wrap to 99 without the cap.
          out[c] =
              static_cast<std::uint8_t>(std::min(255u, photo + (canvas * (255 - a) + 127) / 255));
        }
      }
      out[3] = 0xFF;
    }
  }
}

// Expects x0..x1 and y0..y1 to be a non-empty part of both `dest` and the canvas, ends excluded.
// The column map is worked out once and serves every row.
template <Alpha kKind>
void DrawRows(const Bitmap& src, Bitmap& canvas, const Rect& dest, int x0, int x1, int y0, int y1) {
  std::vector<std::uint32_t> cols(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // Counted from dest.left, not from x0, so that clipping doesn't shift or rescale the picture:
    // with dest.left = -10, canvas column 0 is destination index 10.
    cols[static_cast<std::size_t>(x - x0)] = SourceIndex(x - dest.left, dest.Width(), src.Width());
  }
  const std::size_t row_bytes = cols.size() * 4;
  // No source row equals -1, so the first row is composited before any row is copied. The other
  // alpha kinds can't reuse a row, as their result also depends on the canvas beneath.
  std::int64_t previous_sy = -1;
  const std::uint8_t* previous_out = nullptr;
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t sy = SourceIndex(y - dest.top, dest.Height(), src.Height());
    std::uint8_t* out = canvas.Pixel(x0, y);
    // An opaque photo gives the same canvas row for the same source row: copy it whole.
    if (kKind == Alpha::kNone && sy == previous_sy) {
      std::memcpy(out, previous_out, row_bytes);
      continue;
    }
    CompositeRow<kKind>(src.Row(static_cast<int>(sy)), cols.data(), static_cast<int>(cols.size()),
                        out);
    previous_sy = sy;
    previous_out = out;
  }
}

}  // namespace

void DrawRaster(const RasterImage& image, Bitmap& canvas, const Rect& dest) {
  const Bitmap& src = image.pixels;
  if (src.Empty() || canvas.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  const int x0 = std::max(dest.left, 0);
  const int x1 = std::min(dest.right, canvas.Width());
  const int y0 = std::max(dest.top, 0);
  const int y1 = std::min(dest.bottom, canvas.Height());
  // A rectangle wholly off the canvas leaves it untouched; past this point the ranges hold at
  // least one pixel, as DrawRows needs.
  if (x0 >= x1 || y0 >= y1) return;
  switch (image.alpha) {
    case Alpha::kNone:
      return DrawRows<Alpha::kNone>(src, canvas, dest, x0, x1, y0, y1);
    case Alpha::kKey:
      return DrawRows<Alpha::kKey>(src, canvas, dest, x0, x1, y0, y1);
    case Alpha::kStraight:
      return DrawRows<Alpha::kStraight>(src, canvas, dest, x0, x1, y0, y1);
    case Alpha::kPalette:
      return DrawRows<Alpha::kPalette>(src, canvas, dest, x0, x1, y0, y1);
    case Alpha::kPremultiplied:
      return DrawRows<Alpha::kPremultiplied>(src, canvas, dest, x0, x1, y0, y1);
  }
}

Bitmap DrawOnWhite(const Picture& picture, int width, int height, const Rect& box) {
  return DrawOnBackground(picture, width, height, box, 0xFFFFFF, Sampling::kNearest);
}

Bitmap DrawOnBackground(const Picture& picture, int width, int height, const Rect& box,
                        std::uint32_t background_rgb, Sampling sampling) {
  DrawQuality quality;
  quality.filter = sampling == Sampling::kSmooth ? Filter::kLanczos3 : Filter::kNearest;
  return DrawOnBackground(picture, width, height, box, background_rgb, quality);
}

Bitmap DrawOnBackground(const Picture& picture, int width, int height, const Rect& box,
                        std::uint32_t background_rgb, const DrawQuality& quality) {
  // A box larger than the canvas (a cropped photo) covers it too.
  const bool covered = picture.CoversDest() && box.left <= 0 && box.top <= 0 &&
                       box.right >= width && box.bottom >= height;
  // The top byte of the colour is ignored here and forced to 0xFF below, so callers may pass
  // anything in it.
  const bool white = (background_rgb & 0xFFFFFF) == 0xFFFFFF;
  // The white fill is asked for only when white will show; otherwise the covering picture or the
  // loop below writes the pixels.
  Bitmap canvas(width, height, covered || !white ? Fill::kNone : Fill::kWhite);
  if (!covered && !white) {
    const std::uint32_t pixel = 0xFF000000u | background_rgb;
    std::uint8_t* p = canvas.Data();
    // Widened before multiplying, so a large canvas doesn't overflow int. The loop walks the
    // canvas as one run, which relies on rows following each other without gaps.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i, p += 4) Store(p, pixel);
  }
  if (quality.filter != Filter::kNearest) {
    picture.DrawFiltered(canvas, box, quality);
  } else {
    picture.Draw(canvas, box);
  }
  return canvas;
}

}  // namespace pixtrel::imaging
