#include "engine/pair_memory.h"

namespace pixtrel::engine {

namespace {

// The decoders' state and rows beside the file and the pixels: libjpeg's sample rows and one row
// of coefficients, libpng's two rows and the inflater's window come to about 3 MiB for the widest
// pictures of the limits (16384 pixels); the rest is a few kilobytes of tables.
constexpr std::uint64_t kDecoderState = std::uint64_t{4} << 20;

// The encoders' state: the deflater's window and hash chains (about 300 KiB at level 7), libjpeg's
// tables, the metadata segments.
constexpr std::uint64_t kEncoderState = std::uint64_t{512} << 10;
// Rows per canvas column: libjpeg keeps 16 rows of three colour-converted samples and their
// downsampled copies (about 72 bytes a column at 2 x 2 subsampling); a PNG row takes 3.
constexpr std::uint64_t kEncoderRowBytes = 128;

}  // namespace

std::uint64_t LoadCost(std::uint64_t file_size) { return file_size + kDecoderState; }

std::uint64_t EncodeCost(const imaging::Format* format, int width, int height) {
  const auto columns = static_cast<std::uint64_t>(width > 0 ? width : 0);
  const auto rows = static_cast<std::uint64_t>(height > 0 ? height : 0);
  std::uint64_t cost = kEncoderState + kEncoderRowBytes * columns;
  if (format != nullptr) cost += format->encoder_bytes_per_pixel * columns * rows;
  return cost;
}

}  // namespace pixtrel::engine
