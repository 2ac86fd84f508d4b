/*
 * Splits one level of boxes into types and body ranges; a nested level is read by passing a box's
 * body and end back to Children.
 */
#include "imaging/codecs/iso_boxes.h"

namespace pixtrel::imaging::iso {

std::vector<Box> Children(const ByteReader& r, std::size_t begin, std::size_t end) {
  std::vector<Box> boxes;
  std::size_t at = begin;
  while (at < end && end - at >= 8) {
    std::uint64_t size = r.U32(at);
    std::size_t header = 8;
    if (size == 1) {
      if (end - at < 16) break;
      size = std::uint64_t{r.U32(at + 8)} << 32 | r.U32(at + 12);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    // A 64-bit size of 0 would otherwise never advance `at`; comparing with the remainder avoids
    // overflowing `at + size`.
    if (size < header || size > end - at) break;
    boxes.push_back({r.U32(at + 4), at + header, at + static_cast<std::size_t>(size)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* Find(const std::vector<Box>& boxes, std::uint32_t type) {
  for (const Box& box : boxes) {
    // Points into `boxes`, so it is valid only while that vector lives unmodified.
    if (box.type == type) return &box;
  }
  return nullptr;
}

}  // namespace pixtrel::imaging::iso
