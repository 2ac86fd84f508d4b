#pragma once

// Checks on the items of a HEIF file that libheif 1.15 does not make itself before it decodes.

#include <cstdint>

#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

// Throws ImageError for a file whose primary image, followed through its derivations (grid tiles,
// overlay layers, identity sources), reaches an item that is missing, not an image, or itself
// again: libheif looks such an item up without checking and aborts the process. Also throws for an
// image item whose coded size (a grid's or overlay's canvas, the picture of an HEVC sequence
// parameter set or an AV1 sequence header, in its properties or its data) is over kMaxPixels or
// far larger than the size its ispe states: libheif and its decoders allocate by the coded size
// before they have seen whether the data can fill it. Files whose boxes cannot be followed are
// left to libheif, which reports them. Reads nothing outside `data`. Thread-safe.
void CheckHeifItems(Bytes data);

// The longest coded side an image stating `stated_side` may have: coders round a picture up to
// whole blocks (HEVC's largest is 64 samples) and a stated size may be cropped further, but a side
// past twice the stated one and a block is not such rounding.
constexpr std::int64_t LongestCodedSide(std::int64_t stated_side) { return 2 * stated_side + 64; }

}  // namespace pixtrel::imaging
