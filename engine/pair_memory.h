#pragma once

// What a photo and entry pair holds in memory while a run with workers makes it, as the run's
// budget (imaging/pixel_budget.h) counts it:
//   - the photo file's bytes, read whole, and the decoder's state and rows while it decodes
//     (LoadCost, charged from the file's size before the file is read);
//   - the photo's pixels (pixel blocks, counted as taken), and a whole image a decoder or its
//     library keeps of its own while it decodes (a progressive JPEG's coefficients, a library's
//     decoded planes), charged by that decoder once it knows the picture's size;
//   - the canvas (a pixel block), the encoder's state and rows and any copy of the canvas its
//     library works on (EncodeCost, charged while it encodes);
//   - the encoded file, charged as the encoder builds it and kept until the file is written.
// Figures that are estimates say so, with what they are measured on.

#include <cstdint>

#include "imaging/formats.h"

namespace pixtrel::engine {

// Charged while a photo file of `file_size` bytes is read and decoded.
std::uint64_t LoadCost(std::uint64_t file_size);

// Charged while a width x height canvas is encoded by `format`'s encoder (null: the least any
// encoder takes).
std::uint64_t EncodeCost(const imaging::Format* format, int width, int height);

}  // namespace pixtrel::engine
