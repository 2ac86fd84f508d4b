#pragma once

// Bounds-checked little-endian reads over one record of a metafile.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging::metafile {

// A view of bytes whose reads past the end return false (Fits) or zero, never touch memory outside.
// Parsers check Fits before reading a group of fields, so a zero from a short read is never used.
class ByteReader {
 public:
  explicit ByteReader(Bytes data) : data_(data) {}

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
    return Fits(at, 2) ? static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8) : 0;
  }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    if (!Fits(at, 4)) return 0;
    return std::uint32_t{data_[at]} | std::uint32_t{data_[at + 1]} << 8 |
           std::uint32_t{data_[at + 2]} << 16 | std::uint32_t{data_[at + 3]} << 24;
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
};

}  // namespace pixtrel::imaging::metafile
