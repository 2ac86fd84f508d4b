#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/gif.h"
#include "imaging/codecs/released_by.h"
#include "imaging/palette.h"

// The first image of a GIF file drawn on its logical screen.
//
// Decisions for files the format leaves open:
//  - The graphic is the logical screen. A screen of zero width or height takes the size of the
//    first image instead (the image at 0, 0), so such a file still shows its picture; a screen that
//    is empty with an empty or no image is an error.
//  - Screen pixels the image does not cover are opaque white; pixels of the image's transparent
//    colour are white with a fourth byte of 0 (Alpha::kKey), so they are white however drawn.
//  - An image reaching past the screen is clipped; only the visible rows are decoded, and decoding
//    stops after the last visible row.
//  - A file whose trailer comes before any image gives the plain white screen.
//  - The white around the image and where its data ends early is memory no data pays for: a
//    screen larger than what its image fills is refused beyond UnfilledWithinLimit, before that
//    memory is touched.
//  - An image with no colour table (neither local nor global) is an error, as is a pixel whose
//    colour index lies outside the colour table (unless it is the transparent index). A transparent
//    index outside the table is ignored.
//  - Image data that ends (end-of-information code) before every pixel has come leaves the missing
//    pixels white; a file cut off inside the image data is an error.

namespace pixtrel::imaging {

namespace {

struct MemoryReader {
  Bytes data;
  std::size_t pos = 0;
  bool hit_end = false;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t left = reader->data.size() - reader->pos;
  const std::size_t n = std::min(left, static_cast<std::size_t>(length));
  if (n < static_cast<std::size_t>(length)) reader->hit_end = true;
  if (n > 0) std::memcpy(out, reader->data.data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void ThrowGifError(int code, const MemoryReader& reader) {
  if (code == D_GIF_ERR_READ_FAILED && reader.hit_end) throw ImageError("GIF file is truncated");
  const char* text = GifErrorString(code);
  throw ImageError(std::string("GIF file cannot be decoded: ") +
                   (text != nullptr ? text : "unknown error " + std::to_string(code)));
}

// Rows of an interlaced image come in four passes: every 8th row from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1. Returns the image row of the `index`-th row in the data.
int InterlacedRow(int index, int height) {
  static constexpr std::array<int, 4> kStart = {0, 4, 2, 1};
  static constexpr std::array<int, 4> kStep = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows =
        height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (index < rows) return kStart[pass] + index * kStep[pass];
    index -= rows;
  }
  return -1;
}

struct Screen {
  int width = 0;
  int height = 0;
};

std::int64_t Area(const Screen& screen) { return std::int64_t{screen.width} * screen.height; }

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Refuses a screen too large for what its image fills; `image` says what that is.
void CheckScreenFilled(const Screen& screen, std::int64_t filled, const std::string& image) {
  if (UnfilledWithinLimit(Area(screen), filled)) return;
  throw ImageError("GIF logical screen " + SizeText(screen.width, screen.height) + " " + image,
                   ImageErrorKind::kTooLarge);
}

// A screen with nothing on it.
Bitmap WhiteScreen(const Screen& screen, const std::string& image) {
  CheckPictureSize(screen.width, screen.height, "GIF logical screen");
  CheckScreenFilled(screen, 0, image);
  return Bitmap(screen.width, screen.height);
}

// The screen an image is drawn on. Its rows turn white as the image reaches them, the others when
// it is done: a file cut inside its image data is refused before the memory of rows it never
// reached is touched.
class ScreenRows {
 public:
  explicit ScreenRows(const Screen& screen)
      : pixels_(Unfilled(screen)), white_(static_cast<std::size_t>(screen.height)) {}

  Bitmap& Pixels() { return pixels_; }

  // Row `y`, white unless it was already reached.
  std::uint8_t* Reach(int y) {
    if (!white_[static_cast<std::size_t>(y)]) {
      std::memset(pixels_.Row(y), 0xFF, pixels_.Stride());
      white_[static_cast<std::size_t>(y)] = true;
    }
    return pixels_.Row(y);
  }

  // The finished screen: rows the image never reached are white.
  Bitmap Finish() {
    for (int y = 0; y < pixels_.Height(); ++y) Reach(y);
    return std::move(pixels_);
  }

 private:
  static Bitmap Unfilled(const Screen& screen) {
    CheckPictureSize(screen.width, screen.height, "GIF logical screen");
    return Bitmap(screen.width, screen.height, Fill::kNone);
  }

  Bitmap pixels_;
  std::vector<bool> white_;
};

// Bit 0 of a graphic control extension's flags: its transparent index is in use.
constexpr GifByteType kHasTransparentIndex = 0x01;

// Reads one extension; a graphic control extension sets the transparent index, or -1 for none.
void ReadExtension(GifFileType* gif, const MemoryReader& reader, int& transparent_index) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) ThrowGifError(gif->Error, reader);
  // Graphic control: flags, delay (2 bytes), transparent index. A shorter block is ignored.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    transparent_index = (block[1] & kHasTransparentIndex) ? block[4] : -1;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) ThrowGifError(gif->Error, reader);
  }
}

// Reads the records before the first image descriptor, keeping the transparent index the
// extensions set. Returns false when the file ends before any image.
bool SkipToFirstImage(GifFileType* gif, const MemoryReader& reader, int& transparent_index) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) ThrowGifError(gif->Error, reader);
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record == IMAGE_DESC_RECORD_TYPE) return true;
    if (record == EXTENSION_RECORD_TYPE) ReadExtension(gif, reader, transparent_index);
  }
}

// giflib refuses an LZW minimum code size above 8 with a misleading read error; say what it is.
// `descriptor` is where the image descriptor starts: left, top, width, height, flags, then the
// local colour table and the code size.
void CheckCodeSize(Bytes data, std::size_t descriptor) {
  // Flags: the top bit says a local table follows, the low three bits give its size.
  constexpr std::uint8_t kHasLocalTable = 0x80;
  constexpr std::uint8_t kTableSizeBits = 0x07;
  const std::uint8_t flags = data[descriptor + 8];
  const std::size_t code_size_at =
      descriptor + 9 +
      ((flags & kHasLocalTable) ? 3 * (std::size_t{2} << (flags & kTableSizeBits)) : 0);
  if (code_size_at < data.size() && data[code_size_at] > 8) {
    throw ImageError("GIF image has an LZW code size of " + std::to_string(data[code_size_at]) +
                     "; at most 8 is supported");
  }
}

// The colours an image's indices stand for.
struct Palette {
  const GifColorType* colors = nullptr;
  int count = 0;               // at most 256
  int transparent_index = -1;  // none
};

// Paints `count` indices onto the screen row at `p`: the transparent index clears the fourth byte,
// the others set the colour. Returns whether any was transparent.
bool PaintRun(const GifPixelType* src, int count, const Palette& palette, std::uint8_t* p) {
  bool any_transparent = false;
  for (int i = 0; i < count; ++i, p += 4) {
    const int c = src[i];
    if (c == palette.transparent_index) {
      p[3] = 0;
      any_transparent = true;
      continue;
    }
    if (c >= palette.count) {
      throw ImageError("GIF pixel uses colour " + std::to_string(c) +
                       " outside the colour table of " + std::to_string(palette.count) +
                       " entries");
    }
    const GifColorType& rgb = palette.colors[c];
    p[0] = rgb.Blue;
    p[1] = rgb.Green;
    p[2] = rgb.Red;
  }
  return any_transparent;
}

// What an image drew on the screen.
struct Drawn {
  bool any_transparent = false;
  std::int64_t pixels = 0;  // screen pixels the image data reached
};

// Decodes the rows of the image at (left, top) onto `out`, the screen, clipped to it; decoding
// stops after the last visible row.
Drawn DrawImage(GifFileType* gif, const MemoryReader& reader, const Palette& palette, int left,
                int top, ScreenRows& screen) {
  const GifImageDesc& desc = gif->Image;
  const Bitmap& out = screen.Pixels();
  // The screen's columns and rows the image covers.
  const int x0 = std::max(left, 0);
  const int x1 = std::min(left + desc.Width, out.Width());
  const int y0 = std::max(top, 0);
  const int y1 = std::min(top + desc.Height, out.Height());
  Drawn drawn;
  if (x0 >= x1 || y0 >= y1) return drawn;
  const int visible_rows = y1 - y0;

  // Pre-filling each row with this index marks pixels the data never delivered when it ends early:
  // the transparent index, or an index past the table, draws white anyway.
  const std::uint8_t unset =
      palette.transparent_index >= 0
          ? static_cast<std::uint8_t>(palette.transparent_index)
          : static_cast<std::uint8_t>(palette.count < 256 ? palette.count : 0);

  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  int rows_done = 0;
  for (int index = 0; index < desc.Height && rows_done < visible_rows; ++index) {
    std::fill(line.begin(), line.end(), unset);
    bool ended_early = false;
    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
      if (gif->Error != D_GIF_ERR_EOF_TOO_SOON) ThrowGifError(gif->Error, reader);
      ended_early = true;
    }
    const int row = desc.Interlace ? InterlacedRow(index, desc.Height) : index;
    const int y = top + row;
    int count = x1 - x0;
    if (ended_early) {
      // Only the part before the trailing run of `unset` was decoded.
      int last = desc.Width;
      while (last > 0 && line[static_cast<std::size_t>(last - 1)] == unset) --last;
      count = std::min(count, left + last - x0);
    }
    if (y >= y0 && y < y1) {
      ++rows_done;
      std::uint8_t* row = screen.Reach(y);
      if (PaintRun(line.data() + (x0 - left), count, palette, row + std::size_t{4} * x0)) {
        drawn.any_transparent = true;
      }
      drawn.pixels += std::max(count, 0);
    }
    if (ended_early) break;
  }
  return drawn;
}

}  // namespace

RasterImage DecodeGif(Bytes data) {
  MemoryReader reader{data, 0, false};
  int error = 0;
  GifHandle gif(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif) ThrowGifError(error, reader);

  Screen screen{gif->SWidth, gif->SHeight};
  const bool screen_empty = screen.width <= 0 || screen.height <= 0;
  // A hostile screen size is refused before anything is decoded.
  if (!screen_empty) CheckPictureSize(screen.width, screen.height, "GIF logical screen");

  Palette palette;
  if (!SkipToFirstImage(gif.get(), reader, palette.transparent_index)) {
    if (screen_empty) throw ImageError("GIF file has an empty logical screen and no image");
    return {WhiteScreen(screen, "has no image"), Alpha::kNone};
  }

  // The image descriptor follows in the file: left, top, width, height. An image without pixels
  // draws nothing whatever its data says, so it is not handed to the decoder (which refuses some).
  if (reader.data.size() - reader.pos < 9) throw ImageError("GIF file is truncated");
  const ByteReader file(data);
  const int frame_width = file.U16(reader.pos + 4);
  const int frame_height = file.U16(reader.pos + 6);
  if (frame_width == 0 || frame_height == 0) {
    if (screen_empty) throw ImageError("GIF file has an empty logical screen and an empty image");
    return {WhiteScreen(screen,
                        "is far larger than its image of " + SizeText(frame_width, frame_height)),
            Alpha::kNone};
  }
  // A frame we would decode in full must stay within the pixel limit like any picture; this also
  // bounds the work a small file can ask for.
  CheckPictureSize(frame_width, frame_height, "GIF image");
  CheckCodeSize(data, reader.pos);

  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) ThrowGifError(gif->Error, reader);
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (colors == nullptr || colors->Colors == nullptr || colors->ColorCount <= 0) {
    throw ImageError("GIF image has no colour table");
  }
  palette.colors = colors->Colors;
  palette.count = std::min(colors->ColorCount, 256);

  int left = desc.Left;
  int top = desc.Top;
  if (screen_empty) {
    screen = {desc.Width, desc.Height};
    left = 0;
    top = 0;
  }
  // The image's part of the screen is all its data can fill.
  const std::int64_t covered =
      std::int64_t{std::max(0, std::min(left + desc.Width, screen.width) - std::max(left, 0))} *
      std::max(0, std::min(top + desc.Height, screen.height) - std::max(top, 0));
  CheckScreenFilled(screen, covered,
                    "is far larger than its image of " + SizeText(desc.Width, desc.Height) +
                        " at " + std::to_string(left) + ", " + std::to_string(top));
  ScreenRows rows(screen);
  const Drawn drawn = DrawImage(gif.get(), reader, palette, left, top, rows);
  if (!UnfilledWithinLimit(Area(screen), drawn.pixels)) {
    throw ImageError("GIF image data ends after " + std::to_string(drawn.pixels) + " of its " +
                         SizeText(desc.Width, desc.Height) + " pixels",
                     ImageErrorKind::kTooLarge);
  }
  return {rows.Finish(), drawn.any_transparent ? Alpha::kKey : Alpha::kNone};
}

namespace {

int WriteToBuffer(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<ByteBuffer*>(gif->UserData);
  if (length <= 0) return 0;
  out->insert(out->end(), data, data + length);
  return length;
}

struct GifWriterCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

[[noreturn]] void ThrowGifWriteError(int error) {
  const char* reason = GifErrorString(error);
  throw ImageError(std::string("GIF encoder failed: ") + (reason != nullptr ? reason : "unknown"),
                   ImageErrorKind::kUnsupported);
}

using MapHandle = std::unique_ptr<ColorMapObject, ReleasedBy<GifFreeMapObject>>;

// The palette's colours as a GIF colour table, which has a power of two entries (2 to the `bits`),
// at least two.
MapHandle ColourTable(const PalettePicture& picture, int& bits) {
  bits = 1;
  while ((1 << bits) < static_cast<int>(picture.colours.size())) ++bits;
  std::vector<GifColorType> table(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < picture.colours.size(); ++i) {
    table[i] = {picture.colours[i][2], picture.colours[i][1], picture.colours[i][0]};
  }
  MapHandle map(GifMakeMapObject(static_cast<int>(table.size()), table.data()));
  if (!map) throw ImageError("GIF encoder: out of memory", ImageErrorKind::kOutOfMemory);
  return map;
}

}  // namespace

ByteBuffer EncodeGif(const Bitmap& canvas) {
  if (canvas.Empty())
    throw ImageError("Cannot write an empty GIF picture", ImageErrorKind::kUnsupported);
  if (canvas.Width() > kMaxGifSide || canvas.Height() > kMaxGifSide) {
    throw ImageError("GIF cannot hold a picture of " + std::to_string(canvas.Width()) + " x " +
                         std::to_string(canvas.Height()) + ": at most " +
                         std::to_string(kMaxGifSide) + " pixels a side",
                     ImageErrorKind::kTooLarge);
  }
  const PalettePicture picture = ToPalette(canvas, 256);
  int bits = 0;
  const MapHandle map = ColourTable(picture, bits);

  ByteBuffer out;
  int error = 0;
  std::unique_ptr<GifFileType, GifWriterCloser> gif(EGifOpen(&out, WriteToBuffer, &error));
  if (!gif) ThrowGifWriteError(error);
  GifFileType* g = gif.get();
  if (picture.transparent >= 0) {
    // A graphic control block, which needs GIF89a: no disposal, no delay, the transparent index.
    EGifSetGifVersion(g, true);
    const GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, picture.transparent};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutScreenDesc(g, canvas.Width(), canvas.Height(), bits, 0, map.get()) == GIF_ERROR ||
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) == GIF_ERROR) {
      ThrowGifWriteError(g->Error);
    }
  } else if (EGifPutScreenDesc(g, canvas.Width(), canvas.Height(), bits, 0, map.get()) ==
             GIF_ERROR) {
    ThrowGifWriteError(g->Error);
  }
  if (EGifPutImageDesc(g, 0, 0, canvas.Width(), canvas.Height(), false, nullptr) == GIF_ERROR) {
    ThrowGifWriteError(g->Error);
  }
  std::vector<GifPixelType> row(static_cast<std::size_t>(canvas.Width()));
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint8_t* indices = picture.indices.data() + static_cast<std::size_t>(y) * row.size();
    std::copy(indices, indices + row.size(), row.begin());
    if (EGifPutLine(g, row.data(), canvas.Width()) == GIF_ERROR) ThrowGifWriteError(g->Error);
  }
  // Closing writes the trailer; the buffer is only whole after it.
  if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) ThrowGifWriteError(error);
  return out;
}

namespace {

// What a graphic control extension says of the image after it.
struct FrameControl {
  int disposal = DISPOSAL_UNSPECIFIED;
  int delay_cs = 0;
  int transparent_index = -1;
};

// Where a frame's image lay on the screen and what is to become of it.
struct DrawnFrame {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the clipped rectangle
  int disposal = DISPOSAL_UNSPECIFIED;
};

constexpr std::uint8_t kClearPixel[4] = {0xFF, 0xFF, 0xFF, 0x00};

class GifFrames final : public FrameReader {
 public:
  explicit GifFrames(Bytes data) : reader_{data, 0, false} {
    int error = 0;
    gif_.reset(DGifOpen(&reader_, ReadFromMemory, &error));
    if (!gif_) ThrowGifError(error, reader_);
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    if (width_ <= 0 || height_ <= 0) {
      throw ImageError("GIF animation has an empty logical screen", ImageErrorKind::kUnsupported);
    }
    CheckPictureSize(width_, height_, "GIF logical screen");
  }

  std::optional<AnimationFrame> Next() override {
    if (done_) return std::nullopt;
    GifFileType* gif = gif_.get();
    FrameControl control;
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
        // Many files in the wild stop short of their trailer; the frames they hold are whole.
        if (frames_ > 0 && reader_.hit_end) return End();
        ThrowGifError(gif->Error, reader_);
      }
      if (record == TERMINATE_RECORD_TYPE) return End();
      if (record == IMAGE_DESC_RECORD_TYPE) break;
      if (record == EXTENSION_RECORD_TYPE) ReadControl(control);
    }
    if (frames_ >= kMaxAnimationFrames) {
      throw ImageError(
          "GIF animation has more than " + std::to_string(kMaxAnimationFrames) + " frames",
          ImageErrorKind::kTooLarge);
    }
    if (reader_.data.size() - reader_.pos < 9) throw ImageError("GIF file is truncated");
    const ByteReader file(reader_.data);
    const int width = file.U16(reader_.pos + 4);
    const int height = file.U16(reader_.pos + 6);
    if (width == 0 || height == 0) {
      throw ImageError("GIF animation has a frame of " + SizeText(width, height));
    }
    CheckPictureSize(width, height, "GIF image");
    CheckCodeSize(reader_.data, reader_.pos);
    if (DGifGetImageDesc(gif) == GIF_ERROR) ThrowGifError(gif->Error, reader_);
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colors == nullptr || colors->Colors == nullptr || colors->ColorCount <= 0) {
      throw ImageError("GIF image has no colour table");
    }
    const Screen screen{width_, height_};
    DrawnFrame drawn{std::clamp(desc.Left, 0, width_), std::clamp(desc.Top, 0, height_),
                     std::clamp(desc.Left + desc.Width, 0, width_),
                     std::clamp(desc.Top + desc.Height, 0, height_), control.disposal};
    if (screen_.Empty()) {
      // As for a still picture, the screen is made only when the first image fills enough of it.
      CheckScreenFilled(screen,
                        std::int64_t{drawn.x1 - drawn.x0} * std::max(0, drawn.y1 - drawn.y0),
                        "is far larger than its first image of " + SizeText(width, height));
      screen_ = Bitmap(width_, height_, Fill::kNone);
      Clear({0, 0, width_, height_, 0});
    } else {
      Dispose();
    }
    if (control.disposal == DISPOSE_PREVIOUS) saved_ = screen_;
    Paint(desc, *colors, control.transparent_index, drawn);
    previous_ = drawn;
    ++frames_;
    return AnimationFrame{RasterImage{screen_, Alpha::kStraight}, control.delay_cs * 10};
  }

 private:
  std::optional<AnimationFrame> End() {
    done_ = true;
    return std::nullopt;
  }

  void ReadControl(FrameControl& control) {
    GifFileType* gif = gif_.get();
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) ThrowGifError(gif->Error, reader_);
    bool loop_block = false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      control.disposal = (block[1] >> 2) & 0x07;
      control.delay_cs = block[2] | block[3] << 8;
      control.transparent_index = (block[1] & kHasTransparentIndex) ? block[4] : -1;
    } else if (code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11) {
      loop_block = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                   std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) ThrowGifError(gif->Error, reader_);
      // The loop sub-block: 1, then the count, low byte first.
      if (loop_block && block != nullptr && block[0] >= 3 && block[1] == 1) {
        loops_ = block[2] | block[3] << 8;
        loop_block = false;
      }
    }
  }

  void Clear(const DrawnFrame& area) {
    for (int y = area.y0; y < area.y1; ++y) {
      std::uint8_t* p = screen_.Row(y) + std::size_t{4} * area.x0;
      for (int x = area.x0; x < area.x1; ++x, p += 4) std::memcpy(p, kClearPixel, 4);
    }
  }

  // What the frame before asked to become of its image once shown.
  void Dispose() {
    if (previous_.disposal == DISPOSE_BACKGROUND) {
      Clear(previous_);
    } else if (previous_.disposal == DISPOSE_PREVIOUS && !saved_.Empty()) {
      for (int y = previous_.y0; y < previous_.y1; ++y) {
        std::memcpy(screen_.Row(y) + std::size_t{4} * previous_.x0,
                    saved_.Row(y) + std::size_t{4} * previous_.x0,
                    std::size_t{4} * (previous_.x1 - previous_.x0));
      }
    }
    if (previous_.disposal == DISPOSE_PREVIOUS) saved_ = Bitmap();
  }

  // Decodes every row of the image (the data runs through all of them) and puts its visible
  // part on the screen; the transparent index leaves the screen as it is.
  void Paint(const GifImageDesc& desc, const ColorMapObject& colors, int transparent,
             const DrawnFrame& drawn) {
    GifFileType* gif = gif_.get();
    const int count = std::min(colors.ColorCount, 256);
    line_.resize(static_cast<std::size_t>(desc.Width));
    for (int index = 0; index < desc.Height; ++index) {
      if (DGifGetLine(gif, line_.data(), desc.Width) == GIF_ERROR) {
        if (gif->Error == D_GIF_ERR_EOF_TOO_SOON) throw ImageError("GIF file is truncated");
        ThrowGifError(gif->Error, reader_);
      }
      const int y = desc.Top + (desc.Interlace ? InterlacedRow(index, desc.Height) : index);
      if (y < drawn.y0 || y >= drawn.y1) continue;
      std::uint8_t* p = screen_.Row(y) + std::size_t{4} * drawn.x0;
      for (int x = drawn.x0; x < drawn.x1; ++x, p += 4) {
        const int c = line_[static_cast<std::size_t>(x - desc.Left)];
        if (c == transparent) continue;
        if (c >= count) {
          throw ImageError("GIF pixel uses colour " + std::to_string(c) +
                           " outside the colour table of " + std::to_string(count) + " entries");
        }
        const GifColorType& rgb = colors.Colors[c];
        p[0] = rgb.Blue;
        p[1] = rgb.Green;
        p[2] = rgb.Red;
        p[3] = 0xFF;
      }
    }
  }

  MemoryReader reader_;
  GifHandle gif_;
  Bitmap screen_;
  Bitmap saved_;  // the screen before a frame whose disposal restores it
  DrawnFrame previous_;
  std::vector<GifPixelType> line_;
  int frames_ = 0;
  bool done_ = false;
};

class GifFrameWriter final : public FrameWriter {
 public:
  GifFrameWriter(int width, int height, LoopCount loops) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
      throw ImageError("Cannot write an empty GIF picture", ImageErrorKind::kUnsupported);
    }
    if (width > kMaxGifSide || height > kMaxGifSide) {
      throw ImageError("GIF cannot hold a picture of " + SizeText(width, height) + ": at most " +
                           std::to_string(kMaxGifSide) + " pixels a side",
                       ImageErrorKind::kTooLarge);
    }
    int error = 0;
    gif_.reset(EGifOpen(&out_, WriteToBuffer, &error));
    if (!gif_) ThrowGifWriteError(error);
    GifFileType* g = gif_.get();
    EGifSetGifVersion(g, true);
    if (EGifPutScreenDesc(g, width, height, 8, 0, nullptr) == GIF_ERROR) {
      ThrowGifWriteError(g->Error);
    }
    if (loops) {
      const int count = std::clamp(*loops, 0, 65535);
      const GifByteType loop[3] = {1, static_cast<GifByteType>(count & 0xFF),
                                   static_cast<GifByteType>(count >> 8)};
      if (EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
          EGifPutExtensionBlock(g, 11, "NETSCAPE2.0") == GIF_ERROR ||
          EGifPutExtensionBlock(g, sizeof loop, loop) == GIF_ERROR ||
          EGifPutExtensionTrailer(g) == GIF_ERROR) {
        ThrowGifWriteError(g->Error);
      }
    }
  }

  void Add(const Bitmap& canvas, int delay_ms) override {
    if (canvas.Width() != width_ || canvas.Height() != height_) {
      throw ImageError("GIF frame of " + SizeText(canvas.Width(), canvas.Height()) +
                           " in an animation of " + SizeText(width_, height_),
                       ImageErrorKind::kUnsupported);
    }
    const PalettePicture picture = ToPalette(canvas, 256);
    int bits = 0;
    const MapHandle map = ColourTable(picture, bits);
    GifFileType* g = gif_.get();
    // Each frame is the whole canvas, opaque: it replaces the one before whatever that left.
    const GraphicsControlBlock control{
        DISPOSE_DO_NOT, false, std::clamp((delay_ms + 5) / 10, 0, 65535), picture.transparent};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) == GIF_ERROR ||
        EGifPutImageDesc(g, 0, 0, width_, height_, false, map.get()) == GIF_ERROR) {
      ThrowGifWriteError(g->Error);
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* indices =
          picture.indices.data() + static_cast<std::size_t>(y) * row.size();
      std::copy(indices, indices + row.size(), row.begin());
      if (EGifPutLine(g, row.data(), width_) == GIF_ERROR) ThrowGifWriteError(g->Error);
    }
    ++frames_;
  }

  ByteBuffer Finish() override {
    if (frames_ == 0)
      throw ImageError("GIF animation without frames", ImageErrorKind::kUnsupported);
    int error = 0;
    if (EGifCloseFile(gif_.release(), &error) == GIF_ERROR) ThrowGifWriteError(error);
    return std::move(out_);
  }

 private:
  int width_;
  int height_;
  ByteBuffer out_;  // before the handle, which writes into it as it closes
  std::unique_ptr<GifFileType, GifWriterCloser> gif_;
  int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameReader> ReadGifFrames(Bytes data) { return std::make_unique<GifFrames>(data); }

std::unique_ptr<FrameWriter> WriteGifFrames(int width, int height, LoopCount loops) {
  return std::make_unique<GifFrameWriter>(width, height, loops);
}

}  // namespace pixtrel::imaging
