#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/writers.h"

namespace pixtrel::engine {

namespace {

// The most data one IDAT chunk carries; the last chunk takes the remainder.
constexpr std::uint32_t kIdatDataSize = 65535;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t ChunkCrc(const std::uint8_t* type_and_data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), type_and_data, static_cast<uInt>(size)));
}

// Appends a complete chunk whose data is small enough to be passed whole.
void PutChunk(ByteBuffer& out, const char (&type)[5], const std::uint8_t* data, std::uint32_t size) {
  const std::size_t start = out.size();
  out.resize(start + 12 + size);
  std::uint8_t* p = out.data() + start;
  StoreBe32(p, size);
  std::memcpy(p + 4, type, 4);
  if (size != 0) std::memcpy(p + 8, data, size);
  StoreBe32(p + 8 + size, ChunkCrc(p + 4, 4 + std::size_t{size}));
}

class Deflater {
 public:
  Deflater() {
    // Level 7, a 32 KiB window and memory level 8 give the stream header 0x78 0xDA.
    if (deflateInit2(&z_, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw imaging::ImageError("PNG: cannot start the compressor (out of memory)");
    }
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  z_stream& Stream() { return z_; }

 private:
  z_stream z_{};
};

// Lets deflate write straight into the file being built: the free room of the open IDAT chunk is
// the compressor's output window, and a chunk is sealed (length and CRC) once it is full. A new
// chunk is opened only when the compressor is about to write, so no IDAT is ever empty.
class IdatSink {
 public:
  explicit IdatSink(ByteBuffer& out) : out_(out) {}

  void Prepare(z_stream& z) {
    if (open_ && filled_ == kIdatDataSize) Seal();
    if (!open_) Open();
    z.next_out = out_.data() + start_ + 8 + filled_;
    z.avail_out = kIdatDataSize - filled_;
  }

  void Account(const z_stream& z) { filled_ = kIdatDataSize - z.avail_out; }

  void Finish() {
    if (open_) Seal();
  }

 private:
  void Open() {
    start_ = out_.size();
    out_.resize(start_ + 8 + kIdatDataSize + 4);
    std::memcpy(out_.data() + start_ + 4, "IDAT", 4);
    filled_ = 0;
    open_ = true;
  }

  void Seal() {
    open_ = false;
    if (filled_ == 0) {
      out_.resize(start_);
      return;
    }
    std::uint8_t* p = out_.data() + start_;
    StoreBe32(p, filled_);
    StoreBe32(p + 8 + filled_, ChunkCrc(p + 4, 4 + std::size_t{filled_}));
    out_.resize(start_ + 12 + filled_);
  }

  ByteBuffer& out_;
  std::size_t start_ = 0;
  std::uint32_t filled_ = 0;
  bool open_ = false;
};

// Filter type 1 (Sub) in R, G, B order from a row of blue, green, red, fourth byte: each sample
// minus the same sample of the pixel to its left, modulo 256.
void SubFilterRow(const std::uint8_t* src, int width, std::uint8_t* dst) {
  *dst++ = 1;
  std::uint8_t prev_r = 0;
  std::uint8_t prev_g = 0;
  std::uint8_t prev_b = 0;
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const std::uint8_t b = src[0];
    const std::uint8_t g = src[1];
    const std::uint8_t r = src[2];
    dst[0] = static_cast<std::uint8_t>(r - prev_r);
    dst[1] = static_cast<std::uint8_t>(g - prev_g);
    dst[2] = static_cast<std::uint8_t>(b - prev_b);
    prev_r = r;
    prev_g = g;
    prev_b = b;
  }
}

[[noreturn]] void ThrowDeflateError(const z_stream& z, int rc) {
  throw imaging::ImageError(std::string("PNG: compression failed (") +
                            (z.msg != nullptr ? z.msg : std::to_string(rc).c_str()) + ")");
}

}  // namespace

ByteBuffer EncodePng(const Bitmap& canvas) {
  if (canvas.Empty()) throw imaging::ImageError("PNG: the canvas has no pixels");
  const int width = canvas.Width();
  const int height = canvas.Height();

  ByteBuffer out(kSignature.begin(), kSignature.end());
  std::array<std::uint8_t, 13> ihdr{};
  StoreBe32(ihdr.data(), static_cast<std::uint32_t>(width));
  StoreBe32(ihdr.data() + 4, static_cast<std::uint32_t>(height));
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 2;   // colour type: RGB
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // no interlace
  PutChunk(out, "IHDR", ihdr.data(), ihdr.size());

  Deflater deflater;
  z_stream& z = deflater.Stream();
  IdatSink sink(out);
  // One filtered row at a time: the compressor keeps its own window, so no copy of the whole
  // picture is ever made.
  ByteBuffer row(1 + 3 * static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    SubFilterRow(canvas.Row(y), width, row.data());
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    while (z.avail_in != 0) {
      sink.Prepare(z);
      const int rc = deflate(&z, Z_NO_FLUSH);
      sink.Account(z);
      if (rc != Z_OK) ThrowDeflateError(z, rc);
    }
  }
  int rc;
  do {
    sink.Prepare(z);
    rc = deflate(&z, Z_FINISH);
    sink.Account(z);
  } while (rc == Z_OK);
  if (rc != Z_STREAM_END) ThrowDeflateError(z, rc);
  sink.Finish();

  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace pixtrel::engine
