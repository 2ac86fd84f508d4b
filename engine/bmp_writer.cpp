#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/dib_header.h"
#include "engine/writers.h"

namespace pixtrel::engine {

ByteBuffer EncodeBmp(const Bitmap& canvas) {
  if (canvas.Empty()) throw imaging::ImageError("BMP: the canvas has no pixels");
  constexpr std::uint64_t kHeadersSize = 14 + dib::kInfoHeaderSize;
  // 32-bit rows are always a multiple of 4 bytes, so the canvas rows need no padding.
  const std::uint64_t stride = canvas.Stride();
  const std::uint64_t image_size = stride * static_cast<std::uint64_t>(canvas.Height());
  if (kHeadersSize + image_size > std::numeric_limits<std::uint32_t>::max()) {
    throw imaging::ImageError("BMP: the canvas is too large for a bitmap file");
  }
  const auto file_size = static_cast<std::uint32_t>(kHeadersSize + image_size);

  ByteBuffer out;
  out.reserve(file_size);
  out.push_back('B');
  out.push_back('M');
  dib::PutU32(out, file_size);
  dib::PutU16(out, 0);
  dib::PutU16(out, 0);
  dib::PutU32(out, static_cast<std::uint32_t>(kHeadersSize));
  dib::PutInfoHeader(out, static_cast<std::uint32_t>(canvas.Width()),
                      static_cast<std::uint32_t>(canvas.Height()),
                      static_cast<std::uint32_t>(image_size));

  // The canvas is already blue, green, red, fourth byte: rows are copied as they are, bottom first.
  out.resize(file_size);
  std::uint8_t* dst = out.data() + kHeadersSize;
  for (int y = canvas.Height() - 1; y >= 0; --y, dst += stride) {
    std::memcpy(dst, canvas.Row(y), stride);
  }
  return out;
}

}  // namespace pixtrel::engine
