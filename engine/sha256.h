#pragma once

// SHA-256 (FIPS 180-4), for the journal's record of what a run wrote: a file is taken back or
// skipped only while its bytes are still the ones written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixtrel::engine {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void Update(const void* data, std::size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything given; the object is spent after it.
  Digest Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

// 64 lower-case hex digits.
std::string HexDigest(const Sha256::Digest& digest);
std::string Sha256Hex(const void* data, std::size_t size);
inline std::string Sha256Hex(std::string_view bytes) {
  return Sha256Hex(bytes.data(), bytes.size());
}

// The digest of the file open on `fd`, read from its start; throws std::system_error when it
// cannot be read. The size read is set in `size`.
std::string Sha256OfFile(int fd, std::uint64_t& size);

}  // namespace pixtrel::engine
