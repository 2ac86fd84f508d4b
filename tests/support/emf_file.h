#pragma once

// EMF files made by tests, record by record. Plain C++, for the decoder tests and the window tests
// alike.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pixtrel::testing {

using ByteVec = std::vector<std::uint8_t>;

inline void Put16(ByteVec& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
inline void Put32(ByteVec& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

inline ByteVec EmfRecord(std::uint32_t type, std::initializer_list<std::uint32_t> params,
                         ByteVec tail = {}) {
  ByteVec r;
  Put32(r, type);
  Put32(r, static_cast<std::uint32_t>(8 + 4 * params.size() + tail.size()));
  for (std::uint32_t p : params) Put32(r, p);
  r.insert(r.end(), tail.begin(), tail.end());
  return r;
}

// An EMF of `width` x `height` pixels at 96 per inch whose reference device has 96 pixels per inch
// too, so logical units in MM_TEXT are pixels of the picture at its own size.
inline ByteVec Emf(const std::vector<ByteVec>& records, std::uint16_t handles = 8, int width = 100,
                   int height = 100) {
  // The frame is in hundredths of a millimetre.
  const auto hundredths = [](int pixels) {
    return static_cast<std::uint32_t>(std::lround(pixels * 2540.0 / 96));
  };
  ByteVec b;
  Put32(b, 1);
  Put32(b, 88);
  for (std::uint32_t v :
       {0u, 0u, static_cast<std::uint32_t>(width - 1), static_cast<std::uint32_t>(height - 1), 0u,
        0u, hundredths(width), hundredths(height)}) {
    Put32(b, v);
  }
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  Put32(b, 0);  // nBytes, not relied on
  Put32(b, static_cast<std::uint32_t>(records.size() + 2));
  Put16(b, handles);
  Put16(b, 0);
  for (std::uint32_t v : {0u, 0u, 0u, 960u, 960u, 254u, 254u}) Put32(b, v);
  for (const ByteVec& r : records) b.insert(b.end(), r.begin(), r.end());
  ByteVec eof = EmfRecord(14, {0, 0, 20});
  b.insert(b.end(), eof.begin(), eof.end());
  return b;
}

// EMF records that select a solid brush of `rgb` (0xRRGGBB) and no pen.
inline std::vector<ByteVec> SolidBrush(std::uint32_t rgb) {
  const std::uint32_t colorref = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  constexpr std::uint32_t kNullPen = 0x80000008;
  return {EmfRecord(39, {1, 0, colorref, 0}), EmfRecord(37, {1}), EmfRecord(37, {kNullPen})};
}

}  // namespace pixtrel::testing
