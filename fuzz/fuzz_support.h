#pragma once

// Shared by the fuzz targets: the libFuzzer entry point each target defines, and the drawing every
// decoder target does with what it decoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "imaging/codecs/codec_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace pixtrel::fuzz {

// Draws the picture onto a small canvas twice, as a resize would: stretched over the whole canvas,
// then centred with its aspect ratio kept. ImageError from Draw is an expected outcome and is
// swallowed; anything else escapes and is a finding.
void DrawOnCanvas(const imaging::Picture& picture);

// Decodes with `decode` and draws the result; ImageError is an expected outcome.
template <typename Decode>
int DecodeAndDraw(const std::uint8_t* data, std::size_t size, Decode decode) {
  try {
    auto decoded = decode(imaging::Bytes(data, size));
    if constexpr (std::is_same_v<decltype(decoded), imaging::RasterImage>) {
      DrawOnCanvas(imaging::RasterPicture(std::move(decoded)));
    } else {
      DrawOnCanvas(*decoded);
    }
  } catch (const imaging::ImageError&) {
  }
  return 0;
}

}  // namespace pixtrel::fuzz
