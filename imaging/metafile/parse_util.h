#pragma once

// Helpers shared by the WMF and EMF parsers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/metafile/metafile_data.h"

namespace pixtrel::imaging::metafile {

// printf-style ImageError: of kind kCorrupt, or kTooLarge for a size beyond a limit.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FailTooLarge(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text from UTF-16LE code units (unpaired surrogates become U+FFFD).
std::u32string FromUtf16(const ByteReader& record, std::size_t at, std::size_t units);
// Text from 8-bit characters in the Windows Western code page.
std::u32string FromAnsi(const ByteReader& record, std::size_t at, std::size_t count);
// 8-bit or multi-byte text in the code page of a font character set (SHIFTJIS_CHARSET and so on;
// the Western code page for ANSI, DEFAULT, SYMBOL and anything unknown). `bytes_per_char`, when
// given, receives how many bytes made each character, so per-byte advances can be summed.
std::u32string FromCharset(std::string_view bytes, std::uint8_t charset,
                           std::vector<std::size_t>* bytes_per_char = nullptr);
// A NUL-terminated face name of at most `max_units` UTF-16 units or bytes, as UTF-8.
std::string FaceFromUtf16(const ByteReader& record, std::size_t at, std::size_t max_units);
std::string FaceFromAnsi(const ByteReader& record, std::size_t at, std::size_t max_bytes,
                         std::uint8_t charset = 0);

// Decodes a device-independent bitmap whose info header is `bmi` and whose pixel bits are `bits`
// (both inside one record) and adds it to metafile.images. Returns its index, or -1 when the bitmap
// cannot be decoded (a drawing without it is still worth showing) or when the file's bitmaps would
// together exceed kMaxPixels (a file of many huge compressed bitmaps must not exhaust memory).
// `usage` is the DIB_* colour usage; palette-index colour tables are read as a grey ramp. When
// `packed`, `bmi` holds the whole bitmap with the bits after the colour table and `bits` is empty.
int AddDib(Metafile& metafile, Bytes bmi, Bytes bits, std::uint32_t usage, bool packed = false);

// Converts text to UTF-8 for the text API.
std::string ToUtf8(std::u32string_view text);

}  // namespace pixtrel::imaging::metafile
