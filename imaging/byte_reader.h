#pragma once

// Reading integers out of a file held in memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pixtrel::imaging {

using Bytes = std::span<const std::uint8_t>;

// Little-endian values at `p`, unchecked: for loops over a row whose bounds were checked once.
inline std::uint16_t LoadU16Le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LoadU32Le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// A view of bytes whose reads past the end return false (Fits) or zero, never touch memory outside.
// Callers check Fits (or the size) before reading a group of fields, so a zero from a short read is
// never used. Values are little-endian unless the reader is made for big-endian data (as a TIFF
// block in "MM" order is).
class ByteReader {
 public:
  enum class Order { kLittleEndian, kBigEndian };

  explicit ByteReader(Bytes data, Order order = Order::kLittleEndian)
      : data_(data), big_endian_(order == Order::kBigEndian) {}

  std::size_t Size() const { return data_.size(); }
  bool Fits(std::size_t at, std::size_t count) const {
    return at <= data_.size() && count <= data_.size() - at;
  }
  // count elements of element_size bytes at `at`, without overflow.
  bool FitsArray(std::size_t at, std::uint64_t count, std::size_t element_size) const {
    if (at > data_.size()) return false;
    return count <= (data_.size() - at) / element_size;
  }

  std::uint8_t U8(std::size_t at) const { return Fits(at, 1) ? data_[at] : 0; }
  std::uint16_t U16(std::size_t at) const {
    if (!Fits(at, 2)) return 0;
    const std::uint8_t* p = data_.data() + at;
    return big_endian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : LoadU16Le(p);
  }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    if (!Fits(at, 4)) return 0;
    const std::uint8_t* p = data_.data() + at;
    return big_endian_ ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                             std::uint32_t{p[2]} << 8 | p[3]
                       : LoadU32Le(p);
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const {
    std::uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  Bytes Sub(std::size_t at, std::size_t count) const {
    return Fits(at, count) ? data_.subspan(at, count) : Bytes();
  }
  Bytes Data() const { return data_; }

 private:
  Bytes data_;
  bool big_endian_;
};

}  // namespace pixtrel::imaging
