#include "imaging/codecs/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"

namespace pixtrel::imaging {

namespace {

// Compression codes of the info header. OS/2 2.x headers reuse 3 and 4 for other methods.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr std::uint32_t kOs2Huffman1d = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// Sizes of the info header. The core header has 16-bit sizes and 3-byte colour table entries; 40
// is the Windows info header, 52 and 56 add the colour masks (56 with alpha), 108 and 124 colour
// spaces. OS/2 2.x headers may end after any field, from 16 to 64 bytes; their fields agree with
// the Windows ones except for two compression codes.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kOs2SmallestHeaderSize = 16;
constexpr std::uint32_t kOs2LargestHeaderSize = 64;

// How the pixels are stored, independent of which header said so.
enum class Method { kRgb, kRle8, kRle4, kRle24, kBitfields, kJpeg, kPng };

// Whether `method` stores pixels of `bpp` bits.
bool DepthFits(Method method, int bpp) {
  switch (method) {
    case Method::kRgb:
      return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 ||
             bpp == 64;
    case Method::kRle8:
      return bpp == 8;
    case Method::kRle4:
      return bpp == 4;
    case Method::kRle24:
      return bpp == 24;
    case Method::kBitfields:
      return bpp == 16 || bpp == 32;
    default:
      return false;
  }
}

struct Header {
  std::uint32_t size = 0;
  bool core = false;  // 12-byte header: 16-bit sizes, 3-byte colour table entries
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows of the picture (for icons, without the mask rows)
  bool top_down = false;
  int planes = 1;
  int bpp = 0;
  std::uint32_t compression = kBiRgb;
  Method method = Method::kRgb;
  std::uint32_t image_size = 0;
  std::uint32_t colors_used = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  std::size_t masks_after_header = 0;    // bytes of masks stored between header and colour table
};

// One colour channel cut out of a 16-, 32- or 64-bit pixel and scaled to 0..255, whatever the width
// of its mask.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  std::vector<std::uint8_t> table;  // the scaled value of every sample, for masks up to 16 bits

  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
    if (max <= 0xFFFF) {
      table.resize(max + 1);
      for (std::uint64_t v = 0; v <= max; ++v) table[v] = Scale(v);
    }
  }
  std::uint8_t Scale(std::uint64_t v) const {
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (v * 255 + max / 2) / max));
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    return table.empty() ? Scale(v) : table[v];
  }
};

class DibDecoder {
 public:
  DibDecoder(Bytes dib, const DibOptions& options) : d_(dib), r_(dib), o_(options) {}

  RasterImage Decode() {
    ReadHeader();
    if (h_.method == Method::kJpeg || h_.method == Method::kPng) return DecodeEmbedded();
    ReadColourTable();
    CheckPictureSize(h_.width, h_.height, (std::string(o_.format) + " image").c_str());
    width_ = static_cast<int>(h_.width);
    height_ = static_cast<int>(h_.height);
    switch (h_.method) {
      case Method::kRle8:
      case Method::kRle4:
      case Method::kRle24:
        DecodeRle();
        break;
      default:
        DecodeUncompressed();
        break;
    }
    if (o_.icon) ApplyIconMask();
    return std::move(image_);
  }

 private:
  [[noreturn]] void Fail(const std::string& reason,
                         ImageErrorKind kind = ImageErrorKind::kCorrupt) const {
    throw ImageError(std::string(o_.format) + " " + reason, kind);
  }

  [[noreturn]] void Truncated() const { Fail("pixel data is truncated"); }

  void ReadHeader() {
    const bool os2 = ReadFields();
    h_.method = MethodOf(os2);
    if (o_.icon && h_.method != Method::kRgb && h_.method != Method::kBitfields) {
      Fail("icon entry with compressed pixel data (compression " + std::to_string(h_.compression) +
               ") is not supported",
           ImageErrorKind::kUnsupported);
    }
    if (h_.method == Method::kJpeg || h_.method == Method::kPng) return;
    if (!DepthFits(h_.method, h_.bpp)) {
      Fail(std::to_string(h_.bpp) + " bits per pixel with compression " +
               std::to_string(h_.compression) + " is not supported",
           ImageErrorKind::kUnsupported);
    }
    if (h_.top_down &&
        (h_.method == Method::kRle8 || h_.method == Method::kRle4 || h_.method == Method::kRle24)) {
      Fail("RLE-compressed pixel data cannot be stored top-down");
    }
    ReadMasks();
  }

  // The fields of the info header as far as its size reaches. Returns whether it is an OS/2 2.x
  // header.
  bool ReadFields() {
    if (d_.size() < 4) Fail("info header is truncated");
    h_.size = r_.U32(0);
    const std::uint32_t s = h_.size;
    const bool known = s == kCoreHeaderSize ||
                       (s >= kOs2SmallestHeaderSize && s <= kOs2LargestHeaderSize) ||
                       s == kV4HeaderSize || s == kV5HeaderSize;
    if (!known) {
      Fail("info header size " + std::to_string(s) + " is not a known kind",
           ImageErrorKind::kUnsupported);
    }
    if (s > d_.size()) Fail("info header is truncated");
    const bool os2 = s != kCoreHeaderSize && s != kInfoHeaderSize && s != kV2HeaderSize &&
                     s != kV3HeaderSize && s != kV4HeaderSize && s != kV5HeaderSize;
    std::int64_t raw_height = 0;
    if (s == kCoreHeaderSize) {
      h_.core = true;
      h_.width = r_.U16(4);
      raw_height = r_.U16(6);
      h_.planes = r_.U16(8);
      h_.bpp = r_.U16(10);
    } else {
      h_.width = r_.I32(4);
      raw_height = r_.I32(8);
      h_.planes = r_.U16(12);
      h_.bpp = r_.U16(14);
      // A field counts when the header reaches past its end.
      if (s >= 20) h_.compression = r_.U32(16);
      if (s >= 24) h_.image_size = r_.U32(20);
      if (s >= 36) h_.colors_used = r_.U32(32);
      if (!os2 && s >= kV2HeaderSize) {
        h_.masks[0] = r_.U32(40);
        h_.masks[1] = r_.U32(44);
        h_.masks[2] = r_.U32(48);
        if (s >= kV3HeaderSize) h_.masks[3] = r_.U32(52);
      }
    }
    if (raw_height < 0) {
      h_.top_down = true;
      raw_height = -raw_height;  // int64: even INT32_MIN negates safely
    }
    h_.height = o_.icon ? raw_height / 2 : raw_height;
    if (h_.planes != 1) {
      Fail("header gives " + std::to_string(h_.planes) + " colour planes where 1 is required");
    }
    return os2;
  }

  // How the pixels are stored, from the compression code and the kind of header.
  Method MethodOf(bool os2) const {
    static_assert(kOs2Huffman1d == kBiBitfields && kOs2Rle24 == kBiJpeg);
    switch (h_.compression) {
      case kBiRgb:
        return Method::kRgb;
      case kBiRle8:
        return Method::kRle8;
      case kBiRle4:
        return Method::kRle4;
      case kBiBitfields:  // kOs2Huffman1d
        if (os2) {
          Fail("pixel data with Huffman 1D compression is not supported",
               ImageErrorKind::kUnsupported);
        }
        return Method::kBitfields;
      case kBiJpeg:  // kOs2Rle24
        return os2 ? Method::kRle24 : Method::kJpeg;
      case kBiPng:
        return Method::kPng;
      case kBiAlphaBitfields:
        return Method::kBitfields;
      default:
        Fail("compression " + std::to_string(h_.compression) + " is not supported",
             ImageErrorKind::kUnsupported);
    }
  }

  // The colour masks of 16- and 32-bit pixels: stored after a header too short to hold them, or
  // the defaults of the depth.
  void ReadMasks() {
    const int b = h_.bpp;
    if (h_.method == Method::kBitfields) {
      const bool with_alpha = h_.compression == kBiAlphaBitfields;
      if (h_.size < kV2HeaderSize) {
        // A 40-byte header is followed by the masks (three, or four with alpha).
        h_.masks_after_header = with_alpha ? 16 : 12;
        if (h_.size + h_.masks_after_header > d_.size()) Fail("colour masks are truncated");
        for (std::size_t i = 0; i < h_.masks_after_header / 4; ++i) {
          h_.masks[i] = r_.U32(h_.size + 4 * i);
        }
      }
    } else if (b == 16) {
      h_.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (b == 32) {
      h_.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
    // Only icons give the fourth byte a meaning; in a plain bitmap it is ignored.
    keep_alpha_ = o_.icon && (b == 16 || b == 32) && h_.masks[3] != 0;
  }

  // Finds where the bits start and reads the colours of a paletted picture.
  void ReadColourTable() {
    const std::size_t table_start = h_.size + h_.masks_after_header;
    const std::size_t entry_size = h_.core ? 3 : 4;
    std::uint64_t declared = h_.colors_used;
    if (h_.bpp <= 8 && (declared == 0 || h_.core)) declared = std::uint64_t{1} << h_.bpp;

    bool after_table = !o_.bits_offset;
    if (o_.bits_offset) {
      bits_ = *o_.bits_offset;
      if (bits_ > d_.size()) {
        Fail("pixel data offset " + std::to_string(bits_) + " is beyond the end of the data (" +
             std::to_string(d_.size()) + " bytes)");
      }
      // An offset inside the table marks one shorter than declared; see offset_of_file_header
      // for one before it.
      if (o_.offset_of_file_header) {
        after_table = bits_ < table_start || (bits_ == table_start && h_.bpp <= 8);
      } else if (bits_ < table_start) {
        Fail("pixel data offset points inside the info header or colour masks");
      }
    }
    if (after_table) {
      const std::uint64_t end = table_start + declared * entry_size;
      if (end > d_.size()) Fail("colour table is truncated");
      bits_ = static_cast<std::size_t>(end);
    }
    const std::size_t table_end = bits_;  // where the colour table we may read stops

    if (h_.bpp > 8) return;
    const std::uint64_t usable = std::min<std::uint64_t>(declared, std::uint64_t{1} << h_.bpp);
    const std::size_t fits = (table_end - table_start) / entry_size;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(usable, fits));
    // Indices past the table give black, whatever the file holds there.
    palette_.fill({0, 0, 0, 0xFF});
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = table_start + i * entry_size;
      palette_[i] = {d_[at], d_[at + 1], d_[at + 2], 0xFF};
    }
  }

  std::uint64_t PixelCount() const {
    return static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
  }

  // Refuses a picture whose data sets `filled` of the `pixels` about to be given a colour (all of
  // them unless told) when that leaves more unset than UnfilledWithinLimit takes.
  void CheckFilled(std::int64_t filled, std::int64_t pixels = -1) const {
    const auto all = static_cast<std::int64_t>(PixelCount());
    if (UnfilledWithinLimit(pixels < 0 ? all : pixels, filled)) return;
    Fail("pixel data fills only " + std::to_string(filled) + " of its " + std::to_string(width_) +
             " x " + std::to_string(height_) + " pixels",
         ImageErrorKind::kTooLarge);
  }

  std::uint64_t Stride() const {
    return (static_cast<std::uint64_t>(h_.width) * static_cast<std::uint64_t>(h_.bpp) + 31) / 32 *
           4;
  }

  std::uint8_t* Out(std::int64_t row) {
    const int y = h_.top_down ? static_cast<int>(row) : height_ - 1 - static_cast<int>(row);
    return image_.pixels.Row(y);
  }

  void DecodeUncompressed() {
    const std::uint64_t stride = Stride();
    const std::uint64_t row_bytes =
        (static_cast<std::uint64_t>(h_.width) * static_cast<std::uint64_t>(h_.bpp) + 7) / 8;
    // The last row's padding may be missing; some writers leave it out.
    const std::uint64_t needed = stride * static_cast<std::uint64_t>(height_ - 1) + row_bytes;
    const std::uint64_t present = d_.size() - bits_;
    // A pixel array without a single whole row has nothing to show, and its picture is not
    // allocated (a header alone would otherwise make a gigabyte of black).
    if (needed > present && (!o_.partial_rows || present < row_bytes)) Truncated();
    if (needed > present) {
      const std::uint64_t with_data = present * 8 / static_cast<std::uint64_t>(h_.bpp);
      CheckFilled(static_cast<std::int64_t>(std::min(with_data, PixelCount())));
    }
    image_.pixels.SetSize(width_, height_);

    const Channel red(h_.masks[0]), green(h_.masks[1]), blue(h_.masks[2]), alpha(h_.masks[3]);
    const std::uint8_t* src_base = d_.data() + bits_;
    std::vector<std::uint8_t> cut_row;  // a row the data lacks (some of), its missing bytes zero
    for (int row = 0; row < height_; ++row) {
      const std::uint64_t at = stride * static_cast<std::uint64_t>(row);
      const std::uint8_t* src = nullptr;
      if (at + row_bytes <= present) {
        src = src_base + at;
      } else {
        const std::size_t have = at < present ? static_cast<std::size_t>(present - at) : 0;
        if (have > 0 || cut_row.empty()) {
          cut_row.assign(static_cast<std::size_t>(row_bytes), 0);
          if (have > 0) std::memcpy(cut_row.data(), src_base + at, have);
        }
        src = cut_row.data();
      }
      std::uint8_t* out = Out(row);
      switch (h_.bpp) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const int bpp = h_.bpp;
          const unsigned index_mask = (1u << bpp) - 1;
          for (int x = 0; x < width_; ++x) {
            const std::uint64_t bit = static_cast<std::uint64_t>(x) * bpp;
            const int shift = 8 - bpp - static_cast<int>(bit % 8);
            const unsigned index = (src[bit / 8] >> shift) & index_mask;
            std::memcpy(out + 4 * static_cast<std::size_t>(x), palette_[index].data(), 4);
          }
          break;
        }
        case 16:
          for (int x = 0; x < width_; ++x, src += 2, out += 4) {
            const std::uint32_t p = LoadU16Le(src);
            out[0] = blue(p);
            out[1] = green(p);
            out[2] = red(p);
            out[3] = keep_alpha_ ? alpha(p) : 0xFF;
          }
          break;
        case 24:
          for (int x = 0; x < width_; ++x, src += 3, out += 4) {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
          }
          break;
        case 32:
          for (int x = 0; x < width_; ++x, src += 4, out += 4) {
            const std::uint32_t p = LoadU32Le(src);
            out[0] = blue(p);
            out[1] = green(p);
            out[2] = red(p);
            out[3] = keep_alpha_ ? alpha(p) : 0xFF;
          }
          break;
        case 64:
          for (int x = 0; x < width_; ++x, src += 8, out += 4) {
            for (int c = 0; c < 3; ++c) out[c] = FromFixedLinear(LoadU16Le(src + 2 * c));
          }
          break;
      }
    }
  }

  // 64-bit pixels hold linear light as signed 2.13 fixed point (8192 is full intensity); turned
  // into the usual gamma-encoded 8-bit values here.
  static std::uint8_t FromFixedLinear(std::uint16_t raw) {
    static const std::array<std::uint8_t, 8193> table = [] {
      std::array<std::uint8_t, 8193> t{};
      for (int i = 0; i <= 8192; ++i) {
        const double l = i / 8192.0;
        const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        t[i] = static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
      }
      return t;
    }();
    const int v = static_cast<std::int16_t>(raw);
    return table[std::clamp(v, 0, 8192)];
  }

  void DecodeRle() {
    if (bits_ == d_.size()) Truncated();
    image_.pixels.SetSize(width_, height_, Fill::kNone);
    // Pixels that deltas and early ends of lines skip keep colour table entry 0 (black for RLE24).
    // Rows are filled as the data reaches them and the rest at its end, so that a stream cut
    // short is refused before the memory of rows it never reached is touched.
    const std::array<std::uint8_t, 4> fill =
        h_.method == Method::kRle24 ? std::array<std::uint8_t, 4>{0, 0, 0, 0xFF} : palette_[0];
    std::int64_t rows_filled = 0;
    std::int64_t pixels_set = 0;
    auto fill_through = [&](std::int64_t last) {
      if (rows_filled <= last) CheckFilled(pixels_set, (last + 1) * width_);
      for (; rows_filled <= last; ++rows_filled) {
        std::uint8_t* out = Out(rows_filled);
        for (int i = 0; i < width_; ++i) {
          std::memcpy(out + 4 * static_cast<std::size_t>(i), fill.data(), 4);
        }
      }
    };

    const std::size_t end = d_.size();
    std::size_t pos = bits_;
    // x and row only grow, by at most 255 for every two bytes read, so they cannot overflow.
    std::int64_t x = 0;
    std::int64_t row = 0;
    auto put = [&](const std::uint8_t* bgr) {
      if (x < width_) {
        if (row >= rows_filled) fill_through(row);
        std::memcpy(Out(row) + 4 * x, bgr, 3);
        ++pixels_set;
      }
      ++x;
    };
    auto put_index = [&](unsigned index) { put(palette_[index].data()); };

    while (row < height_) {
      if (end - pos < 2) Truncated();
      const unsigned count = d_[pos];
      const unsigned code = d_[pos + 1];
      pos += 2;
      if (count > 0) {
        switch (h_.method) {
          case Method::kRle8:
            for (unsigned i = 0; i < count && x < width_; ++i) put_index(code);
            break;
          case Method::kRle4:
            for (unsigned i = 0; i < count && x < width_; ++i) {
              put_index(i % 2 == 0 ? code >> 4 : code & 0x0F);
            }
            break;
          default: {
            // RLE24: the count is followed by a whole blue, green, red triple.
            if (end - pos < 2) Truncated();
            const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(code), d_[pos], d_[pos + 1]};
            pos += 2;
            for (unsigned i = 0; i < count && x < width_; ++i) put(bgr);
            break;
          }
        }
        continue;
      }
      if (code == 0) {  // end of line
        x = 0;
        ++row;
      } else if (code == 1) {  // end of bitmap
        break;
      } else if (code == 2) {  // delta: move right and up
        if (end - pos < 2) Truncated();
        x += d_[pos];
        row += d_[pos + 1];
        pos += 2;
      } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
        std::size_t bytes = 0;
        switch (h_.method) {
          case Method::kRle8:
            bytes = code;
            break;
          case Method::kRle4:
            bytes = (code + 1) / 2;
            break;
          default:
            bytes = 3 * std::size_t{code};
            break;
        }
        if (end - pos < bytes) Truncated();
        const std::uint8_t* src = d_.data() + pos;
        for (unsigned i = 0; i < code && x < width_; ++i) {
          switch (h_.method) {
            case Method::kRle8:
              put_index(src[i]);
              break;
            case Method::kRle4:
              put_index(i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 0x0F);
              break;
            default:
              put(src + 3 * i);
              break;
          }
        }
        pos += bytes + bytes % 2;
        pos = std::min(pos, end);
      }
    }
    fill_through(height_ - 1);
  }

  RasterImage DecodeEmbedded() {
    const std::size_t start = o_.bits_offset.value_or(h_.size);
    if (start >= d_.size()) Truncated();
    std::size_t length = d_.size() - start;
    if (h_.image_size != 0 && h_.image_size < length) length = h_.image_size;
    const Bytes inner = d_.subspan(start, length);
    return h_.method == Method::kJpeg ? DecodeJpeg(inner) : DecodePng(inner);
  }

  void ApplyIconMask() {
    Bitmap& px = image_.pixels;
    if (keep_alpha_) {
      bool any_alpha = false;
      for (int y = 0; y < height_ && !any_alpha; ++y) {
        const std::uint8_t* p = px.Row(y);
        for (int x = 0; x < width_; ++x) {
          if (p[4 * static_cast<std::size_t>(x) + 3] != 0) {
            any_alpha = true;
            break;
          }
        }
      }
      if (any_alpha) {
        image_.alpha = Alpha::kStraight;
        return;
      }
    }
    image_.alpha = Alpha::kKey;
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* p = px.Row(y);
      for (int x = 0; x < width_; ++x) p[4 * static_cast<std::size_t>(x) + 3] = 0xFF;
    }
    const std::uint64_t mask_start = bits_ + Stride() * static_cast<std::uint64_t>(height_);
    const std::uint64_t mask_stride = (static_cast<std::uint64_t>(width_) + 31) / 32 * 4;
    for (int row = 0; row < height_; ++row) {
      const std::uint64_t at = mask_start + mask_stride * static_cast<std::uint64_t>(row);
      if (at > d_.size() || d_.size() - at < mask_stride) break;
      const std::uint8_t* m = d_.data() + at;
      std::uint8_t* out = Out(row);
      for (int x = 0; x < width_; ++x) {
        if (m[x / 8] >> (7 - x % 8) & 1) out[4 * static_cast<std::size_t>(x) + 3] = 0;
      }
    }
  }

  Bytes d_;
  ByteReader r_;  // the same bytes, for the header fields
  const DibOptions& o_;
  Header h_;
  std::size_t bits_ = 0;
  bool keep_alpha_ = false;
  int width_ = 0;
  int height_ = 0;
  std::array<std::array<std::uint8_t, 4>, 256> palette_{};
  RasterImage image_;
};

}  // namespace

RasterImage DecodeDib(Bytes dib, const DibOptions& options) {
  return DibDecoder(dib, options).Decode();
}

void PutLe16(ByteBuffer& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(ByteBuffer& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutDibInfoHeader(ByteBuffer& out, std::uint32_t width, std::uint32_t height,
                      std::uint32_t image_size) {
  PutLe32(out, kDibInfoHeaderSize);
  PutLe32(out, width);
  PutLe32(out, height);
  PutLe16(out, 1);   // planes
  PutLe16(out, 32);  // bits per pixel
  PutLe32(out, kBiRgb);
  PutLe32(out, image_size);
  PutLe32(out, 0);  // horizontal resolution
  PutLe32(out, 0);  // vertical resolution
  PutLe32(out, 0);  // colours used
  PutLe32(out, 0);  // colours important
}

}  // namespace pixtrel::imaging
