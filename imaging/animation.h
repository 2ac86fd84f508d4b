#pragma once

// Animations read and written one frame at a time, so that a long one never holds more than a
// frame or two of pixels. A format row with an animation reader or writer points to these.

#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/bitmap.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// At most this many frames are read or written: an animation of 100 000 frames of one pixel is a
// small file, yet every frame costs a drawing of the whole output canvas and its encoding. Common
// animations have tens to a few hundred frames; a clip of a minute at 50 frames a second is 3000.
inline constexpr int kMaxAnimationFrames = 5000;

// How often an animation plays: nullopt where the file says nothing (a GIF without a loop block
// plays once), 0 for ever, else the count the file gives (a GIF's loop block, a WebP's loop count).
using LoopCount = std::optional<int>;

// One frame as a viewer shows it: the whole canvas with every earlier frame composed under it as
// their disposal left it, straight alpha (0 where nothing has been drawn), and how long it shows.
struct AnimationFrame {
  RasterImage image;
  int delay_ms = 0;
};

// The frames of an animated file, in order. Each call to Next composes the next frame on the
// canvas kept here; a reader holds the canvas, the one a "restore to previous" frame needs, and
// the file's bytes (which must outlive it). Not thread safe; several readers may run at once.
class FrameReader {
 public:
  virtual ~FrameReader() = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Known once the first frame has been read.
  LoopCount Loops() const { return loops_; }
  // The next frame, or nullopt after the last. Throws ImageError where a frame is damaged or one
  // more than kMaxAnimationFrames would follow, with what the frames read so far left as they were.
  virtual std::optional<AnimationFrame> Next() = 0;

 protected:
  int width_ = 0;
  int height_ = 0;
  LoopCount loops_;
};

// An animation written a frame at a time; frames are whole canvases of one size, opaque.
class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // Throws ImageError where the canvas is not the animation's size or the library refuses it.
  virtual void Add(const Bitmap& canvas, int delay_ms) = 0;
  // The file; Add is not called after. Throws ImageError where no frame was added.
  virtual ByteBuffer Finish() = 0;
};

}  // namespace pixtrel::imaging
