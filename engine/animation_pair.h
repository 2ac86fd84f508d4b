#pragma once

// An animated photo written as an animation: every frame drawn into the entry's canvas as the
// photo's first frame is, one frame at a time.

#include <optional>
#include <string>

#include "engine/resize_photo.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/formats.h"
#include "imaging/picture.h"

namespace pixtrel::engine {

// At most this many canvas pixels are drawn and encoded for one animated output, whatever its
// frames: 5000 frames of 640 x 480 are 1.5 G. It bounds the work of a long animation put into a
// large canvas as kMaxAnimationFrames bounds a file's.
inline constexpr std::uint64_t kMaxAnimationCanvasPixels = std::uint64_t{1} << 32;

// The animated file of the pair, or nothing where the pair is written from the photo's first
// frame as a still. It is made when the entry keeps every frame (FramesKept::kAll), `output` writes
// animations, and the photo file at `photo_path` is of a format whose animations are read and holds
// more than one frame on a screen of the loaded picture's size. Each frame is drawn at `place`
// with the entry's background and `sampling`, as the first frame would be, and keeps its delay;
// the loop count is the photo's. Only one frame is held at a time, with what the reader and the
// writer keep, and that is charged to the memory budget. Throws ImageError where a frame cannot be
// read or written, or the frames would draw more than kMaxAnimationCanvasPixels; thread safe.
std::optional<imaging::ByteBuffer> AnimationOfPhoto(const std::string& photo_path,
                                                    const imaging::Picture& first_frame,
                                                    const PairSettings& settings,
                                                    const imaging::Format& output,
                                                    const Placement& place,
                                                    imaging::Sampling sampling);

}  // namespace pixtrel::engine
