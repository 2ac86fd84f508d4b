#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/codecs/metadata_blocks.h"
#include "imaging/codecs/png.h"
#include "imaging/metadata.h"
#include "imaging/pixel_budget.h"

namespace pixtrel::imaging {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A chunk type is four ASCII letters; libpng refuses anything else. A walk over the chunks stops
// there rather than step through what follows twelve bytes at a time: zeros read as empty chunks,
// gigabytes of them in a sparse file.
bool IsChunkType(const std::uint8_t* type) {
  return std::all_of(type, type + 4, [](std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Deflate turns one byte into at most 1032 (two bits for each match of 258 bytes).
constexpr std::uint64_t kMaxInflateRatio = 1032;

// libpng holds two rows of the picture and we a third, whatever its height: a picture of
// 2^28 x 1 pixels at 8 bytes a pixel would take 6 GiB of rows beside its 1 GiB bitmap. Rows up to
// 8 MiB (a million pixels at 16-bit RGBA, eight million of a palette) keep them within 24 MiB;
// the widest real panoramas are a few hundred thousand pixels.
constexpr std::uint64_t kMaxRowBytes = std::uint64_t{1} << 23;

// Text, profiles and other chunks libpng keeps may not inflate beyond this (libpng's own default,
// set here so that it holds whatever the library was built with).
constexpr png_alloc_size_t kMaxChunkBytes = 8000000;

// What a walk over the chunk headers finds before libpng reads anything.
struct ChunkScan {
  // The gAMA value of the file (gamma times 100000), or 0 when it has none before its image data.
  // libpng's own reading of gAMA is not used: it drops values it finds out of range and lets an
  // sRGB chunk override them, while our mapping is defined on the stored value. libpng still
  // checks the chunk's CRC when it decodes.
  std::uint32_t gamma = 0;
  std::uint64_t image_data_bytes = 0;  // the IDAT data present
  // Where the first chunk starts that runs past the end of the data (the data's size when none
  // does). libpng allocates a chunk's whole declared length before reading it (2 GiB for a text
  // chunk that says so), so it is given the data only up to there: it then stops at that chunk's
  // header as truncated, as it would anyway once it tried to read the chunk.
  std::size_t readable = 0;
  bool complete = false;  // IEND was reached
};

ChunkScan ScanChunks(Bytes data) {
  ChunkScan scan;
  bool seen_image_data = false;
  bool seen_gamma = false;
  std::size_t pos = kPngSignature.size();
  for (;;) {
    if (data.size() - pos < 12) break;
    const std::uint32_t length = BigEndian32(&data[pos]);
    if (length > data.size() - pos - 12) break;
    const std::uint8_t* type = &data[pos + 4];
    // libpng stops at a chunk that is none, as it does at IEND.
    if (!IsChunkType(type)) {
      scan.readable = data.size();
      return scan;
    }
    if (std::memcmp(type, "IEND", 4) == 0) {
      scan.readable = data.size();
      scan.complete = true;
      return scan;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) {
      seen_image_data = true;
      scan.image_data_bytes += length;
    } else if (!seen_image_data && !seen_gamma && std::memcmp(type, "gAMA", 4) == 0) {
      seen_gamma = true;
      scan.gamma = length == 4 ? BigEndian32(&data[pos + 8]) : 0;
    }
    pos += 12 + static_cast<std::size_t>(length);
  }
  scan.readable = pos;
  return scan;
}

// How raw samples of one row become bitmap pixels. Plain data only: it is used inside the steps
// that libpng may leave by longjmp.
struct PixelMap {
  int color_type = 0;
  int bit_depth = 8;
  std::uint8_t grey_scale = 1;  // 255 / (2^depth - 1) for greys below 8 bits
  std::uint8_t gamma[256] = {};
  std::uint8_t palette[256][4] = {};  // blue, green, red, fourth byte; entries past PLTE are black
  bool has_key = false;
  png_color_16 key{};  // the tRNS colour at the file's bit depth
};

// The state the libpng callbacks and the guarded steps share. Those steps are left by longjmp when
// libpng reports an error, so they keep no locals with destructors; this object lives in
// DecodePng, above the setjmp, and releases the libpng structures when it goes.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Bytes data;
  std::size_t pos = 0;
  bool truncated = false;
  char message[256] = {};

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace = 0;

  PixelMap map;
  std::uint8_t* raw_row = nullptr;  // png_get_rowbytes bytes
  Bitmap* bitmap = nullptr;

  PngJob() = default;
  PngJob(const PngJob&) = delete;
  PngJob& operator=(const PngJob&) = delete;
  ~PngJob() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

PngJob& JobOf(png_structp png) { return *static_cast<PngJob*>(png_get_error_ptr(png)); }

void ErrorFn(png_structp png, png_const_charp message) {
  PngJob& job = JobOf(png);
  std::snprintf(job.message, sizeof job.message, "%s", message != nullptr ? message : "");
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, png_size_t length) {
  auto& job = *static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job.data.size() - job.pos) {
    job.truncated = true;
    png_error(png, "PNG data is truncated");
  }
  std::memcpy(out, job.data.data() + job.pos, length);
  job.pos += length;
}

// Runs one step with libpng's errors caught; the only function here that calls setjmp.
bool Guarded(PngJob& job, void (*step)(PngJob&)) {
  if (setjmp(png_jmpbuf(job.png)) != 0) return false;
  step(job);
  return true;
}

void ReadHeader(PngJob& job) {
  png_set_user_limits(job.png, static_cast<png_uint_32>(kMaxPixels),
                      static_cast<png_uint_32>(kMaxPixels));
  png_set_chunk_malloc_max(job.png, kMaxChunkBytes);
  // A damaged ancillary chunk is an error too, like a damaged critical one.
  png_set_crc_action(job.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_read_fn(job.png, &job, ReadFn);
  png_read_info(job.png, job.info);
  png_get_IHDR(job.png, job.info, &job.width, &job.height, &job.bit_depth, &job.color_type,
               &job.interlace, nullptr, nullptr);
}

void Prepare(PngJob& job) {
  // Samples below 8 bits come one to a byte, unscaled; 16-bit samples stay whole so that the tRNS
  // colour is compared at the file's depth. Interlaced passes come as their own small rows.
  if (job.bit_depth < 8) png_set_packing(job.png);
  png_read_update_info(job.png, job.info);
}

inline unsigned Sample16(const std::uint8_t* p) { return unsigned{p[0]} << 8 | p[1]; }

// Converts `count` pixels of a raw row; consecutive output pixels are `step` bytes apart.
void ConvertRow(const PixelMap& m, const std::uint8_t* raw, std::uint32_t count, std::uint8_t* out,
                std::size_t step) {
  const bool wide = m.bit_depth == 16;
  const std::uint8_t* g = m.gamma;
  switch (m.color_type) {
    case PNG_COLOR_TYPE_GRAY:
      for (std::uint32_t i = 0; i < count; ++i, out += step) {
        const unsigned s = wide ? Sample16(raw + 2 * i) : raw[i];
        const std::uint8_t v = g[wide ? s >> 8 : s * m.grey_scale];
        out[0] = out[1] = out[2] = v;
        out[3] = m.has_key && s == m.key.gray ? 0 : 0xFF;
      }
      break;
    case PNG_COLOR_TYPE_RGB:
      for (std::uint32_t i = 0; i < count; ++i, out += step) {
        unsigned r, gr, b;
        if (wide) {
          r = Sample16(raw + 6 * i);
          gr = Sample16(raw + 6 * i + 2);
          b = Sample16(raw + 6 * i + 4);
          out[0] = g[b >> 8];
          out[1] = g[gr >> 8];
          out[2] = g[r >> 8];
        } else {
          r = raw[3 * i];
          gr = raw[3 * i + 1];
          b = raw[3 * i + 2];
          out[0] = g[b];
          out[1] = g[gr];
          out[2] = g[r];
        }
        out[3] = m.has_key && r == m.key.red && gr == m.key.green && b == m.key.blue ? 0 : 0xFF;
      }
      break;
    case PNG_COLOR_TYPE_PALETTE:
      for (std::uint32_t i = 0; i < count; ++i, out += step) std::memcpy(out, m.palette[raw[i]], 4);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      for (std::uint32_t i = 0; i < count; ++i, out += step) {
        const std::uint8_t* p = raw + (wide ? 4 : 2) * i;
        out[0] = out[1] = out[2] = g[p[0]];
        out[3] = wide ? p[2] : p[1];
      }
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      for (std::uint32_t i = 0; i < count; ++i, out += step) {
        const std::uint8_t* p = raw + (wide ? 8 : 4) * i;
        const int n = wide ? 2 : 1;  // 16-bit samples keep their high byte
        out[0] = g[p[2 * n]];
        out[1] = g[p[n]];
        out[2] = g[p[0]];
        out[3] = p[3 * n];
      }
      break;
    default:
      break;
  }
}

void ReadRows(PngJob& job) {
  const int passes = job.interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    png_uint_32 cols = job.width;
    png_uint_32 rows = job.height;
    png_uint_32 x0 = 0, y0 = 0;
    int x_shift = 0, y_shift = 0;
    if (passes == 7) {
      cols = PNG_PASS_COLS(job.width, pass);
      rows = PNG_PASS_ROWS(job.height, pass);
      x0 = PNG_PASS_START_COL(pass);
      y0 = PNG_PASS_START_ROW(pass);
      x_shift = PNG_PASS_COL_SHIFT(pass);
      y_shift = PNG_PASS_ROW_SHIFT(pass);
      // libpng skips a pass that has no pixels.
      if (cols == 0 || rows == 0) continue;
    }
    for (png_uint_32 j = 0; j < rows; ++j) {
      png_read_row(job.png, job.raw_row, nullptr);
      const int y = static_cast<int>(y0 + (j << y_shift));
      ConvertRow(job.map, job.raw_row, cols, job.bitmap->Pixel(static_cast<int>(x0), y),
                 std::size_t{4} << x_shift);
    }
  }
  // Reads the chunks after the image data, so damage or truncation there is reported too.
  png_read_end(job.png, nullptr);
}

// Fills the parts of the pixel map that come from PLTE, tRNS and gAMA, and says how the fourth
// byte is to be composited.
Alpha BuildPixelMap(const PngJob& job, std::uint32_t gamma_value, PixelMap& m) {
  m.color_type = job.color_type;
  m.bit_depth = job.bit_depth;
  if (job.color_type == PNG_COLOR_TYPE_GRAY && job.bit_depth < 8) {
    m.grey_scale = static_cast<std::uint8_t>(255 / ((1 << job.bit_depth) - 1));
  }
  for (int s = 0; s < 256; ++s) m.gamma[s] = static_cast<std::uint8_t>(s);
  if (gamma_value > 0) {
    const double exponent = 1.0 / (gamma_value / 100000.0 * 2.2);
    for (int s = 0; s < 256; ++s) {
      m.gamma[s] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(s / 255.0, exponent)));
    }
  }

  png_bytep trans_alpha = nullptr;
  int num_trans = 0;
  png_color_16p trans_color = nullptr;
  const bool has_trns =
      png_get_tRNS(job.png, job.info, &trans_alpha, &num_trans, &trans_color) & PNG_INFO_tRNS;

  switch (job.color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return Alpha::kStraight;
    case PNG_COLOR_TYPE_PALETTE: {
      png_colorp palette = nullptr;
      int num_palette = 0;
      png_get_PLTE(job.png, job.info, &palette, &num_palette);
      for (int i = 0; i < 256; ++i) m.palette[i][3] = 0xFF;
      for (int i = 0; i < num_palette && i < 256; ++i) {
        m.palette[i][0] = m.gamma[palette[i].blue];
        m.palette[i][1] = m.gamma[palette[i].green];
        m.palette[i][2] = m.gamma[palette[i].red];
      }
      if (!has_trns || trans_alpha == nullptr) return Alpha::kNone;
      int see_through = 0;
      for (int i = 0; i < num_trans && i < 256; ++i) see_through += trans_alpha[i] < 255;
      if (see_through == 0) return Alpha::kNone;
      // A single entry that is not opaque is drawn as a transparent colour, whatever its value.
      for (int i = 0; i < num_trans && i < 256; ++i) {
        m.palette[i][3] = see_through == 1 ? (trans_alpha[i] < 255 ? 0 : 0xFF) : trans_alpha[i];
      }
      return see_through == 1 ? Alpha::kKey : Alpha::kPalette;
    }
    default:
      if (!has_trns || trans_color == nullptr) return Alpha::kNone;
      m.has_key = true;
      m.key = *trans_color;
      return Alpha::kKey;
  }
}

[[noreturn]] void ThrowFailure(const PngJob& job) {
  if (job.truncated) throw ImageError("PNG data is truncated");
  // libpng tells running out of memory by its message alone.
  const bool memory = std::strstr(job.message, "memory") != nullptr;
  throw ImageError(std::string("PNG file is damaged: ") + job.message,
                   memory ? ImageErrorKind::kOutOfMemory : ImageErrorKind::kCorrupt);
}

int Channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Refuses, before libpng allocates its rows and we the bitmap, a row wider than kMaxRowBytes and
// image data too short to inflate to every row. A 68-byte file that claims 2^28 x 1 pixels at
// 16-bit RGBA would otherwise get 2 GiB rows, zeroed, before libpng finds its data missing.
void CheckRowsAgainstData(const PngJob& job, const ChunkScan& scan) {
  const int channels = Channels(job.color_type);
  const std::uint64_t row_bytes =
      std::uint64_t{job.width} * channels * (job.bit_depth == 16 ? 2 : 1);  // as libpng holds it
  if (row_bytes > kMaxRowBytes) {
    throw ImageError("PNG image width " + std::to_string(job.width) + " needs rows of " +
                         std::to_string(row_bytes) + " bytes, more than the limit of " +
                         std::to_string(kMaxRowBytes),
                     ImageErrorKind::kTooLarge);
  }
  // Every stored row is a filter byte and its packed samples; interlaced passes have rows of their
  // own width.
  const std::uint64_t bits = std::uint64_t(channels) * static_cast<unsigned>(job.bit_depth);
  std::uint64_t stored = 0;
  const int passes = job.interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const std::uint64_t cols = passes == 7 ? PNG_PASS_COLS(job.width, pass) : job.width;
    const std::uint64_t rows = passes == 7 ? PNG_PASS_ROWS(job.height, pass) : job.height;
    if (cols != 0) stored += rows * (1 + (cols * bits + 7) / 8);
  }
  if (stored / kMaxInflateRatio > scan.image_data_bytes) {
    if (!scan.complete) throw ImageError("PNG data is truncated");
    throw ImageError("PNG file is damaged: Not enough image data");
  }
}

}  // namespace

RasterImage DecodePng(Bytes data) {
  if (data.size() < kPngSignature.size() ||
      std::memcmp(data.data(), kPngSignature.data(), kPngSignature.size()) != 0) {
    if (!data.empty() && data.size() < kPngSignature.size() &&
        std::memcmp(data.data(), kPngSignature.data(), data.size()) == 0) {
      throw ImageError("PNG data is truncated");
    }
    // Text-mode transfers change line ends and the top bit, leaving "PNG" in place.
    if (data.size() >= 4 && std::memcmp(data.data() + 1, "PNG", 3) == 0) {
      throw ImageError("PNG file is damaged: its signature was altered");
    }
    std::string message = "Not a PNG file";
    if (data.size() >= 2) {
      char starts[40];
      std::snprintf(starts, sizeof starts, ": starts with 0x%02x 0x%02x", data[0], data[1]);
      message += starts;
    }
    throw ImageError(message);
  }

  const ChunkScan scan = ScanChunks(data);
  PngJob job;
  job.data = data.first(scan.readable);
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, ErrorFn, WarningFn);
  if (job.png == nullptr) {
    throw ImageError("PNG decoder could not start", ImageErrorKind::kOutOfMemory);
  }
  job.info = png_create_info_struct(job.png);
  if (job.info == nullptr) {
    throw ImageError("PNG decoder could not start", ImageErrorKind::kOutOfMemory);
  }

  if (!Guarded(job, ReadHeader)) ThrowFailure(job);
  CheckPictureSize(job.width, job.height, "PNG image");
  CheckRowsAgainstData(job, scan);
  if (!Guarded(job, Prepare)) ThrowFailure(job);

  RasterImage image;
  image.alpha = BuildPixelMap(job, scan.gamma, job.map);
  // Every row is written (each pass of an interlaced file fills its own pixels) or the decode
  // throws, so the memory needs no white first.
  image.pixels.SetSize(static_cast<int>(job.width), static_cast<int>(job.height), Fill::kNone);
  std::vector<std::uint8_t> raw_row(png_get_rowbytes(job.png, job.info));
  job.raw_row = raw_row.data();
  job.bitmap = &image.pixels;
  if (!Guarded(job, ReadRows)) ThrowFailure(job);
  return image;
}

namespace {

class Inflater {
 public:
  Inflater() { started_ = inflateInit(&z_) == Z_OK; }
  ~Inflater() {
    if (started_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The zlib stream `in` inflated, or nothing when it is damaged, incomplete or would inflate
  // beyond kMaxMetadataBytes. The output grows as the data inflates, so a short stream never
  // costs more than it holds.
  ByteBuffer Inflate(Bytes in) {
    ByteBuffer out;
    if (!started_ || in.size() > std::numeric_limits<uInt>::max()) return out;
    z_.next_in = const_cast<Bytef*>(in.data());  // zlib only reads its input
    z_.avail_in = static_cast<uInt>(in.size());
    std::size_t filled = 0;
    for (;;) {
      if (filled == out.size()) {
        if (out.size() > kMaxMetadataBytes) return {};
        out.resize(std::max<std::size_t>(4096, out.size() * 2));
      }
      z_.next_out = out.data() + filled;
      z_.avail_out = static_cast<uInt>(out.size() - filled);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      filled = out.size() - z_.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK) return {};
    }
    if (filled > kMaxMetadataBytes) return {};
    out.resize(filled);
    return out;
  }

 private:
  z_stream z_{};
  bool started_ = false;
};

// The bytes of `body` up to its first zero byte (a keyword), and where the rest starts; the rest
// is empty when no zero byte follows.
struct KeywordSplit {
  std::string_view keyword;
  Bytes rest;
  bool terminated = false;
};
KeywordSplit SplitKeyword(Bytes body) {
  const auto zero = std::find(body.begin(), body.end(), std::uint8_t{0});
  if (zero == body.end()) return {};
  const auto length = static_cast<std::size_t>(zero - body.begin());
  return {std::string_view(reinterpret_cast<const char*>(body.data()), length),
          body.subspan(length + 1), true};
}

constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";

// iCCP: a profile name, zero, the compression method (0, zlib), the compressed profile.
ByteBuffer IccOfChunk(Bytes body) {
  const KeywordSplit split = SplitKeyword(body);
  if (!split.terminated || split.rest.empty() || split.rest[0] != 0) return {};
  return Inflater().Inflate(split.rest.subspan(1));
}

// iTXt: keyword, zero, the compression flag and method, a language tag and a translated keyword
// each ended by zero, then the UTF-8 text.
std::string XmpOfChunk(Bytes body) {
  KeywordSplit split = SplitKeyword(body);
  if (!split.terminated || split.keyword != kXmpKeyword || split.rest.size() < 2) return {};
  const std::uint8_t compressed = split.rest[0];
  const std::uint8_t method = split.rest[1];
  split = SplitKeyword(split.rest.subspan(2));             // the language tag
  if (split.terminated) split = SplitKeyword(split.rest);  // the translated keyword
  if (!split.terminated || (compressed != 0 && method != 0)) return {};
  if (compressed == 0) return KeptText(split.rest);
  const ByteBuffer text = Inflater().Inflate(split.rest);
  return std::string(text.begin(), text.end());
}

}  // namespace

PhotoMetadata ReadPngMetadata(Bytes data) {
  PhotoMetadata metadata;
  if (data.size() < kPngSignature.size() ||
      std::memcmp(data.data(), kPngSignature.data(), kPngSignature.size()) != 0) {
    return metadata;
  }
  // eXIf and iTXt may also come after the image data, so the walk goes on to IEND.
  std::size_t pos = kPngSignature.size();
  while (data.size() - pos >= 12) {
    const std::uint32_t length = BigEndian32(&data[pos]);
    if (length > data.size() - pos - 12) break;
    const std::uint8_t* type = &data[pos + 4];
    const Bytes body = data.subspan(pos + 8, length);
    pos += 12 + std::size_t{length};
    if (!IsChunkType(type) || std::memcmp(type, "IEND", 4) == 0) break;
    const bool wanted = (std::memcmp(type, "eXIf", 4) == 0 && metadata.exif.empty()) ||
                        (std::memcmp(type, "iCCP", 4) == 0 && metadata.icc.empty()) ||
                        (std::memcmp(type, "iTXt", 4) == 0 && metadata.xmp.empty());
    if (!wanted) continue;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(4 + std::size_t{length})));
    if (crc != BigEndian32(type + 4 + length)) continue;
    if (type[0] == 'e') {
      metadata.exif = KeptBlock(TiffOfExifBlock(body));
    } else if (type[1] == 'C') {
      metadata.icc = IccOfChunk(body);
    } else {
      metadata.xmp = XmpOfChunk(body);
    }
  }
  return metadata;
}

namespace {

// The most data one IDAT chunk carries; the last chunk takes the remainder.
constexpr std::uint32_t kIdatDataSize = 65535;

void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t ChunkCrc(const std::uint8_t* type_and_data, std::size_t size) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), type_and_data, static_cast<uInt>(size)));
}

// Appends a complete chunk whose data is small enough to be passed whole.
void PutChunk(ByteBuffer& out, const char (&type)[5], const std::uint8_t* data,
              std::uint32_t size) {
  const std::size_t start = out.size();
  ResizeOutput(out, start + 12 + size);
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
      throw ImageError("PNG: cannot start the compressor (out of memory)",
                       ImageErrorKind::kOutOfMemory);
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
    ResizeOutput(out_, start_ + 8 + kIdatDataSize + 4);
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

// Filter type 1 (Sub) in R, G, B (and A, with four channels) order from a row of blue, green, red,
// fourth byte: each sample minus the same sample of the pixel to its left, modulo 256.
template <int kChannels>
void SubFilterRow(const std::uint8_t* src, int width, std::uint8_t* dst) {
  *dst++ = 1;
  std::uint8_t prev[4] = {0, 0, 0, 0};
  for (int x = 0; x < width; ++x, src += 4, dst += kChannels) {
    const std::uint8_t sample[4] = {src[2], src[1], src[0], src[3]};
    for (int c = 0; c < kChannels; ++c) {
      dst[c] = static_cast<std::uint8_t>(sample[c] - prev[c]);
      prev[c] = sample[c];
    }
  }
}

[[noreturn]] void ThrowDeflateError(const z_stream& z, int rc) {
  throw ImageError(std::string("PNG: compression failed (") +
                       (z.msg != nullptr ? z.msg : std::to_string(rc).c_str()) + ")",
                   rc == Z_MEM_ERROR ? ImageErrorKind::kOutOfMemory : ImageErrorKind::kUnsupported);
}

// The iCCP, eXIf and iTXt chunks of `metadata`. A part too large for a chunk is left out.
void PutMetadataChunks(ByteBuffer& out, const PhotoMetadata& metadata) {
  constexpr std::size_t kMaxChunkData = 0x7FFFFFFF;
  ByteBuffer body;
  if (!metadata.icc.empty() && metadata.icc.size() < kMaxChunkData / 2) {
    constexpr char kName[] = "ICC profile";  // its zero ends the name, the next is the method
    uLongf compressed = compressBound(static_cast<uLong>(metadata.icc.size()));
    body.assign(kName, kName + sizeof kName);
    body.push_back(0);
    const std::size_t header = body.size();
    body.resize(header + compressed);
    if (compress2(body.data() + header, &compressed, metadata.icc.data(),
                  static_cast<uLong>(metadata.icc.size()), Z_BEST_COMPRESSION) == Z_OK) {
      body.resize(header + compressed);
      PutChunk(out, "iCCP", body.data(), static_cast<std::uint32_t>(body.size()));
    }
  }
  if (!metadata.exif.empty() && metadata.exif.size() <= kMaxChunkData) {
    PutChunk(out, "eXIf", metadata.exif.data(), static_cast<std::uint32_t>(metadata.exif.size()));
  }
  if (!metadata.xmp.empty() && metadata.xmp.size() < kMaxChunkData - 32) {
    // Keyword, zero; not compressed, method 0; no language tag, no translated keyword.
    body.assign(kXmpKeyword.begin(), kXmpKeyword.end());
    body.insert(body.end(), {0, 0, 0, 0, 0});
    body.insert(body.end(), metadata.xmp.begin(), metadata.xmp.end());
    PutChunk(out, "iTXt", body.data(), static_cast<std::uint32_t>(body.size()));
  }
}

}  // namespace

namespace {

template <int kChannels>
ByteBuffer EncodePngOf(const Bitmap& canvas, const PhotoMetadata* metadata) {
  if (canvas.Empty()) {
    throw ImageError("PNG: the canvas has no pixels", ImageErrorKind::kUnsupported);
  }
  const int width = canvas.Width();
  const int height = canvas.Height();

  ByteBuffer out(kPngSignature.begin(), kPngSignature.end());
  std::array<std::uint8_t, 13> ihdr{};
  StoreBe32(ihdr.data(), static_cast<std::uint32_t>(width));
  StoreBe32(ihdr.data() + 4, static_cast<std::uint32_t>(height));
  ihdr[8] = 8;                       // bit depth
  ihdr[9] = kChannels == 4 ? 6 : 2;  // colour type: RGB, or RGB with alpha
  ihdr[10] = 0;                      // deflate
  ihdr[11] = 0;                      // adaptive filtering
  ihdr[12] = 0;                      // no interlace
  PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
  if (metadata != nullptr) PutMetadataChunks(out, *metadata);

  Deflater deflater;
  z_stream& z = deflater.Stream();
  IdatSink sink(out);
  // One filtered row at a time: the compressor keeps its own window, so no copy of the whole
  // picture is ever made.
  ByteBuffer row(1 + kChannels * static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    SubFilterRow<kChannels>(canvas.Row(y), width, row.data());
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

}  // namespace

ByteBuffer EncodePng(const Bitmap& canvas, const PhotoMetadata* metadata) {
  return EncodePngOf<3>(canvas, metadata);
}

ByteBuffer EncodePngRgba(const Bitmap& canvas) { return EncodePngOf<4>(canvas, nullptr); }

}  // namespace pixtrel::imaging
