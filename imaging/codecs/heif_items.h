#pragma once

// The items of a HEIF file as the decoder follows them, with the checks and repairs libheif 1.15
// does not make itself before it decodes.

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// A geometric transformation of an image item, in the order its properties list them.
struct HeifTransform {
  enum class Kind { kCleanAperture, kRotation, kMirror };
  Kind kind = Kind::kRotation;
  // kRotation: quarter turns anticlockwise (0-3). kMirror: 0 swaps top and bottom, 1 left and
  // right.
  int value = 0;
  // kCleanAperture: width, height, horizontal offset, vertical offset, each as numerator and
  // denominator.
  std::int64_t aperture[8] = {};
};

// An overlay image (iovl): a canvas of one colour and its input images placed on it in order.
struct HeifOverlay {
  std::uint16_t fill[4] = {};  // red, green, blue, alpha on 16 bits
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  struct Layer {
    std::uint32_t item = 0;
    std::int32_t x = 0;  // its top left corner on the canvas; either may be negative
    std::int32_t y = 0;
  };
  std::vector<Layer> layers;
};

struct HeifItemIndex;  // heif_items.cpp

// A HEIF or AVIF file's items, checked, and the bytes to hand to libheif: the file itself, or a
// copy of it in which
//  - a primary-item pointer naming no item names the image shown instead (libheif reads no file
//    whose pointer is dangling);
//  - the inputs of an overlay are not hidden, so that libheif hands out each of them (its own
//    overlay code mixes up rows and columns of inputs that reach past the canvas);
//  - an image sequence with no still image item (or, as asked, one whose still image cannot be
//    decoded) becomes a still image of its first frame (libheif 1.15 reads no tracks).
// The constructor throws ImageError for a file whose shown image, followed through its
// derivations (grid tiles, overlay inputs, identity sources), reaches an item that is missing, not
// an image, or itself again: libheif looks such an item up without checking and aborts the
// process. It also throws for an item the decode uses (the shown image, the items it is derived
// from, their alpha) whose coded size (a grid's or overlay's canvas, the picture of an HEVC
// sequence parameter set or an AV1 sequence header, in its properties or its data) is over
// kMaxPixels or far larger than the size its ispe states: libheif and its decoders allocate by the
// coded size before they have seen whether the data can fill it. Items nothing decodes (a
// thumbnail of the shown image, say) are not checked. Files whose boxes cannot be followed are
// left to libheif, which reports them. Reads nothing outside `data`, which must outlive the object.
// Thread-safe (each object on its own).
class HeifFile {
 public:
  // kFirstFrame: the file's still image items are passed over for the first frame of its image
  // sequence (none shown when it has none).
  enum class Source { kItems, kFirstFrame };
  explicit HeifFile(Bytes data, Source source = Source::kItems);
  ~HeifFile();
  HeifFile(HeifFile&&) noexcept;
  HeifFile& operator=(HeifFile&&) noexcept;

  // The bytes libheif is to read; valid as long as this object and the file's data.
  Bytes Data() const;
  // The image to show: the primary item, or where the primary-item pointer names no item, the
  // only top-level image (not hidden, not a thumbnail, not auxiliary), or the first of several in
  // item order. 0 when the file has none; libheif then reports what is wrong.
  std::uint32_t Shown() const { return shown_; }
  // Whether the image shown is the first frame of an image sequence.
  bool FirstFrame() const { return first_frame_; }
  // The overlay item `id` is, or null when it is none. Throws ImageError when its description is
  // damaged.
  std::unique_ptr<HeifOverlay> Overlay(std::uint32_t id) const;
  // The transformations of item `id`; throws ImageError for a clean aperture with a zero
  // denominator.
  std::vector<HeifTransform> Transforms(std::uint32_t id) const;

 private:
  Bytes data_;
  ByteBuffer rewritten_;
  std::unique_ptr<const HeifItemIndex> index_;
  std::uint32_t shown_ = 0;
  bool first_frame_ = false;
};

// The longest coded side an image stating `stated_side` may have: coders round a picture up to
// whole blocks (HEVC's largest is 64 samples) and a stated size may be cropped further, but a side
// past twice the stated one and a block is not such rounding.
constexpr std::int64_t LongestCodedSide(std::int64_t stated_side) { return 2 * stated_side + 64; }

// A still AVIF holding the first frame (and the first frame of its alpha track) of the first
// picture track of an image sequence, or nothing when `data` has no such track. The file's own
// boxes that describe the frame (its AV1 configuration, colour) come along; the frame's data is
// copied. Bounded by the size of `data`.
ByteBuffer StillOfFirstFrame(Bytes data);

}  // namespace pixtrel::imaging
