#pragma once

// The boxes of the ISO base media files (HEIF, AVIF, Canon's CR3): walking a level of them in a
// file held in memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/byte_reader.h"

namespace pixtrel::imaging::iso {

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(s[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(s[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(s[2])} << 8 | static_cast<std::uint8_t>(s[3]);
}

struct Box {
  std::uint32_t type = 0;
  std::size_t body = 0;  // offset of the body
  std::size_t end = 0;   // offset after the box
};

// The boxes in [begin, end) of `r` (end at most r.Size()), with 32-bit, 64-bit and to-the-end
// sizes; stops at the first one that does not fit. Reads nothing outside `r`.
std::vector<Box> Children(const ByteReader& r, std::size_t begin, std::size_t end);

// The first box of `type` among `boxes`, or null.
const Box* Find(const std::vector<Box>& boxes, std::uint32_t type);

}  // namespace pixtrel::imaging::iso
