#pragma once

// Little-endian field writers and the 40-byte bitmap info header shared by the BMP and icon writers.

#include <cstdint>
#include <vector>

namespace pixtrel::engine::dib {

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline constexpr std::uint32_t kInfoHeaderSize = 40;

// Size 40, 1 plane, 32 bits per pixel, BI_RGB, no resolution and no colour table. `height` is the
// stored height: positive for bottom-up rows, twice the image height inside an icon.
inline void PutInfoHeader(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height,
                          std::uint32_t image_size) {
  PutU32(out, kInfoHeaderSize);
  PutU32(out, width);
  PutU32(out, height);
  PutU16(out, 1);   // planes
  PutU16(out, 32);  // bits per pixel
  PutU32(out, 0);   // BI_RGB
  PutU32(out, image_size);
  PutU32(out, 0);  // horizontal resolution
  PutU32(out, 0);  // vertical resolution
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // colours important
}

}  // namespace pixtrel::engine::dib
