#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/dib.h"
#include "imaging/pixel_budget.h"

namespace pixtrel::imaging {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

bool StartsWith(Bytes d, std::size_t at, const char (&tag)[3]) {
  return d.size() >= at + 2 && d[at] == tag[0] && d[at + 1] == tag[1];
}

[[noreturn]] void NotBmp(Bytes d) {
  if (d.size() < 2) {
    throw ImageError("Not a BMP file: it is only " + std::to_string(d.size()) + " byte" +
                     (d.size() == 1 ? "" : "s") + " long");
  }
  char text[64];
  std::snprintf(text, sizeof text, "Not a BMP file: starts with 0x%02X 0x%02X", d[0], d[1]);
  throw ImageError(text);
}

}  // namespace

RasterImage DecodeBmp(Bytes data) {
  // An OS/2 bitmap array ("BA") holds a chain of complete bitmap files; the first one is shown.
  // Offsets inside it count from the start of the whole file.
  std::size_t file_header = 0;
  if (StartsWith(data, 0, "BA")) {
    file_header = kFileHeaderSize;
    if (!StartsWith(data, file_header, "BM")) {
      if (data.size() < file_header + 2) throw ImageError("BMP bitmap array is truncated");
      throw ImageError("BMP bitmap array does not start with a bitmap");
    }
  } else if (!StartsWith(data, 0, "BM")) {
    NotBmp(data);
  }
  const std::size_t dib_start = file_header + kFileHeaderSize;
  if (data.size() < dib_start + 4) throw ImageError("BMP file header is truncated");

  // The file size field is unreliable (some writers put the header size there) and is ignored.
  const std::uint32_t bits_offset = ByteReader(data).U32(file_header + 10);
  DibOptions options;
  options.format = "BMP";
  options.partial_rows = true;
  if (bits_offset > data.size()) {
    throw ImageError("BMP pixel data offset " + std::to_string(bits_offset) +
                     " is beyond the end of the file (" + std::to_string(data.size()) + " bytes)");
  }
  // An offset into the file header points at no pixels either: the decoder takes them from after
  // the colour table, as for an offset into the headers after it.
  options.bits_offset = bits_offset < dib_start ? 0 : bits_offset - dib_start;
  options.offset_of_file_header = true;
  return DecodeDib(data.subspan(dib_start), options);
}

ByteBuffer EncodeBmp(const Bitmap& canvas) {
  if (canvas.Empty()) {
    throw ImageError("BMP: the canvas has no pixels", ImageErrorKind::kUnsupported);
  }
  constexpr std::uint64_t kHeadersSize = kFileHeaderSize + kDibInfoHeaderSize;
  // 32-bit rows are always a multiple of 4 bytes, so the canvas rows need no padding.
  const std::uint64_t stride = canvas.Stride();
  const std::uint64_t image_size = stride * static_cast<std::uint64_t>(canvas.Height());
  if (kHeadersSize + image_size > std::numeric_limits<std::uint32_t>::max()) {
    throw ImageError("BMP: the canvas is too large for a bitmap file", ImageErrorKind::kTooLarge);
  }
  const auto file_size = static_cast<std::uint32_t>(kHeadersSize + image_size);

  ByteBuffer out;
  // Sized once before it is filled, so that the file's memory is charged before it is taken.
  ResizeOutput(out, file_size);
  out.clear();
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, file_size);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe32(out, static_cast<std::uint32_t>(kHeadersSize));
  PutDibInfoHeader(out, static_cast<std::uint32_t>(canvas.Width()),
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

}  // namespace pixtrel::imaging
