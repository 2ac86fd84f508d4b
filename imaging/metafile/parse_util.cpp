/*
 * Turns raw bytes from metafile records into text, decoded bitmaps and formatted errors. Text
 * passes through UTF-32: a decoder suited to the source encoding produces it, and ToUtf8 encodes
 * the result, which is how the face-name readers work once they have found the end of the name.
 * FromCharset falls back to FromAnsi when iconv has no converter to offer. AddDib joins the header
 * and bits of a bitmap into one block, decodes it and appends it to the metafile's images, whose
 * sizes also serve as the running memory budget. Malformed text turns into U+FFFD, while the two
 * failure helpers throw.
 */
#include "imaging/metafile/parse_util.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include <iconv.h>
#include <vector>

#include "imaging/codecs/dib.h"

namespace pixtrel::imaging::metafile {

namespace {

// Messages longer than 255 characters are cut off, since vsnprintf stops at the buffer size and
// still terminates the text.
std::string Formatted(const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

}  // namespace

// The message is copied into a string first, so va_end can run before the throw leaves the
// function.
void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  throw ImageError(text);
}

void FailTooLarge(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  throw ImageError(text, ImageErrorKind::kTooLarge);
}

// A high surrogate followed by a low one makes a single character: 0xD83D 0xDE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600. A high surrogate without its partner is replaced alone, and the
// unit after it is then decoded on its own.
std::u32string FromUtf16(const ByteReader& record, std::size_t at, std::size_t units) {
  std::u32string text;
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = record.U16(at + 2 * i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      char32_t low = record.U16(at + 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        text.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    text.push_back(unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
  }
  return text;
}

namespace {

// Code points of 0x80-0x9F in the Western code page; the rest of the bytes are Latin-1.
constexpr char16_t kWestern80[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

// Bytes outside 0x80-0x9F equal their code point, so just that range needs the table: 0x80 becomes
// U+20AC, and 0x81, which has no character, becomes U+FFFD.
std::u32string FromAnsi(const ByteReader& record, std::size_t at, std::size_t count) {
  std::u32string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t c = record.U8(at + i);
    text.push_back(c >= 0x80 && c < 0xA0 ? kWestern80[c - 0x80] : c);
  }
  return text;
}

// The name ends at a NUL, at max_units or at the end of the record, whichever comes first, so a
// name that fills its field without a terminator is kept whole.
std::string FaceFromUtf16(const ByteReader& record, std::size_t at, std::size_t max_units) {
  std::size_t n = 0;
  while (n < max_units && record.Fits(at + 2 * n, 2) && record.U16(at + 2 * n) != 0) ++n;
  return ToUtf8(FromUtf16(record, at, n));
}

std::string FaceFromAnsi(const ByteReader& record, std::size_t at, std::size_t max_bytes,
                         std::uint8_t charset) {
  std::size_t n = 0;
  while (n < max_bytes && record.Fits(at + n, 1) && record.U8(at + n) != 0) ++n;
  Bytes raw = record.Sub(at, n);
  return ToUtf8(FromCharset({reinterpret_cast<const char*>(raw.data()), raw.size()}, charset));
}

namespace {

// Maps a font's charset byte to an iconv converter name. A null result, which charset 0 also gets,
// sends FromCharset to the Western table.
const char* CodePageOf(std::uint8_t charset) {
  switch (charset) {
    case 77:
      return "MACINTOSH";
    case 128:
      return "CP932";
    case 129:
      return "CP949";
    case 130:
      return "JOHAB";
    case 134:
      return "CP936";
    case 136:
      return "BIG5";
    case 161:
      return "CP1253";
    case 162:
      return "CP1254";
    case 163:
      return "CP1258";
    case 177:
      return "CP1255";
    case 178:
      return "CP1256";
    case 186:
      return "CP1257";
    case 204:
      return "CP1251";
    case 222:
      return "TIS-620";
    case 238:
      return "CP1250";
    default:
      return nullptr;
  }
}

// Lets a unique_ptr<void> own the converter, so it is closed even if growing the text throws.
struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

std::u32string FromCharset(std::string_view bytes, std::uint8_t charset,
                           std::vector<std::size_t>* bytes_per_char) {
  const char* code_page = CodePageOf(charset);
  iconv_t cd = code_page ? iconv_open("UTF-32LE", code_page) : reinterpret_cast<iconv_t>(-1);
  // iconv_open reports failure as -1, not null. An unlisted charset is given the same value, so it
  // and a code page that iconv does not support share the Western fallback. The owner is created
  // after this test because -1 must not reach iconv_close.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ByteReader reader(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (bytes_per_char) bytes_per_char->assign(bytes.size(), 1);
    return FromAnsi(reader, 0, bytes.size());
  }
  std::unique_ptr<void, IconvCloser> owner(cd);
  std::u32string text;
  if (bytes_per_char) bytes_per_char->clear();
  std::size_t at = 0;
  while (at < bytes.size()) {
    // One character at a time: the shortest prefix that converts.
    bool done = false;
    // A multi-byte character fails at length 1 and converts at its full length: 0x82 0xA0 in CP932
    // is rejected as one byte and gives U+3042 as two, recorded as 2 in bytes_per_char.
    for (std::size_t len = 1; len <= 4 && at + len <= bytes.size() && !done; ++len) {
      char* in = const_cast<char*>(bytes.data() + at);
      std::size_t in_left = len;
      char32_t out[4];
      char* out_ptr = reinterpret_cast<char*>(out);
      std::size_t out_left = sizeof out;
      // Resets the converter, so a failed shorter attempt leaves no state behind for the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
          in_left == 0) {
        std::size_t produced = (sizeof out - out_left) / sizeof(char32_t);
        for (std::size_t i = 0; i < produced; ++i) {
          text.push_back(out[i]);
          // When one sequence yields several characters, the first carries the whole byte length
          // and the rest carry 0, so summing advances by these lengths counts no byte twice.
          if (bytes_per_char) bytes_per_char->push_back(i == 0 ? len : 0);
        }
        at += len;
        done = true;
      }
    }
    // Skips a single byte, not four, so decoding can pick up again at the very next byte.
    if (!done) {
      text.push_back(U'\uFFFD');
      if (bytes_per_char) bytes_per_char->push_back(1);
      ++at;
    }
  }
  return text;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // NUL is replaced too, because a C string API would end the text there. Surrogates and values
    // above 0x10FFFF have no valid UTF-8 form.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// Width and height claimed by an info header, for the memory budget before decoding.
bool DibSize(const ByteReader& bmi, std::int64_t& width, std::int64_t& height) {
  // The 12-byte header stores unsigned 16-bit sizes, the longer ones signed 32-bit sizes. A
  // negative height marks rows stored top-down, so its magnitude is what counts; in 64 bits even
  // the lowest 32-bit value can be negated.
  std::uint32_t header_size = bmi.U32(0);
  if (header_size == 12 && bmi.Fits(0, 12)) {
    width = bmi.U16(4);
    height = bmi.U16(6);
    return true;
  }
  if (header_size < 16 || !bmi.Fits(0, 12)) return false;
  width = bmi.I32(4);
  height = bmi.I32(8);
  if (height < 0) height = -height;
  return width > 0;
}

}  // namespace

int AddDib(Metafile& metafile, Bytes bmi, Bytes bits, std::uint32_t usage, bool packed) {
  ByteReader header(bmi);
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (!DibSize(header, width, height) || height == 0) return -1;
  std::int64_t used = 0;
  for (const RasterImage& image : metafile.images) {
    used += std::int64_t{image.pixels.Width()} * image.pixels.Height();
  }
  // Each side is compared with the limit before the product is formed, which keeps the
  // multiplication small. Going over the budget throws, unlike a bitmap that fails to decode,
  // which returns -1.
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels - used) {
    FailTooLarge("The metafile's bitmaps together exceed %lld pixels",
                 static_cast<long long>(kMaxPixels));
  }

  // The decoder wants the info header followed by the bits; records keep them apart.
  std::vector<std::uint8_t> dib;
  constexpr std::uint32_t kDibPalColors = 1;
  std::uint32_t header_size = header.U32(0);
  std::uint16_t bit_count = header_size == 12 ? header.U16(10) : header.U16(14);
  bool pal_colors = usage == kDibPalColors && bit_count <= 8 && header_size <= bmi.size();
  std::uint32_t used_colors = header_size >= 36 ? header.U32(32) : 0;
  std::size_t table_size = std::size_t{1} << std::min<std::uint16_t>(bit_count, 8);
  // A colour count of 0, or one not below the table size, means a full table: 4 bits per pixel
  // gives 16 entries.
  std::size_t entries = used_colors && used_colors < table_size ? used_colors : table_size;
  if (pal_colors && packed) {
    // The bits follow the table of 16-bit indices.
    std::size_t table_end = std::min<std::size_t>(bmi.size(), header_size + 2 * entries);
    // The bits must be taken before bmi is shortened. With a 40-byte header and 16 entries the
    // split is at 40 + 2 * 16 = 72. Clearing packed makes the decoder receive an explicit offset,
    // needed because the rebuilt table has a different size.
    bits = bmi.subspan(table_end);
    bmi = bmi.first(table_end);
    packed = false;
  }
  if (pal_colors) {
    // The colour table holds 16-bit indices into the playback palette, which a picture on its own
    // does not have: show the indices as grey levels rather than as garbage colours.
    dib.assign(bmi.begin(), bmi.begin() + header_size);
    for (std::size_t i = 0; i < entries; ++i) {
      // Spreads the indices evenly from black to white: of 16 entries, entry 5 becomes 5 * 255 /
      // 15 = 85. Entries take three bytes after a 12-byte header and four after the others.
      std::uint8_t grey = static_cast<std::uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
      dib.insert(dib.end(), {grey, grey, grey});
      if (header_size != 12) dib.push_back(0);
    }
  } else {
    dib.assign(bmi.begin(), bmi.end());
  }
  std::size_t bits_offset = dib.size();
  dib.insert(dib.end(), bits.begin(), bits.end());

  // The image is appended after decoding has succeeded, so a failure leaves the list and the
  // indices already handed out unchanged.
  try {
    DibOptions options;
    if (!packed) options.bits_offset = bits_offset;
    options.format = "Metafile bitmap";
    metafile.images.push_back(DecodeDib(Bytes(dib.data(), dib.size()), options));
  } catch (const ImageError&) {
    return -1;
  }
  return static_cast<int>(metafile.images.size() - 1);
}

}  // namespace pixtrel::imaging::metafile
