/*
 * Parses a text strictly into an int: StrToInt settles the sign and the base first, then adds up
 * the digits through DigitValue, and throws ConversionError on whatever does not fit.
 */
#include "engine/int_conversion.h"

#include <cstdint>
#include <limits>

namespace pixtrel::engine {

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  // A hexadecimal letter in a decimal number is refused here: 'a' is 10, which is not below base
  // 10.
  return v < base ? v : -1;
}

}  // namespace

int StrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Blanks, a sign or "0x" with no digit after them end here.
  if (i == text.size()) throw ConversionError(text);

  // The magnitude may reach 2^31 for the most negative value; anything larger is out of range.
  const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) throw ConversionError(text);
    value = value * base + d;
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) throw ConversionError(text);
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace pixtrel::engine
