#pragma once

#include <stdexcept>
#include <string>

namespace pixtrel::engine {

// Raised for a size text that is not an integer; the message is "'<text>' is not a valid integer
// value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& text);
};

// Leading blanks, an optional sign, then decimal digits or a hexadecimal number introduced by "$",
// "x", "X", "0x" or "0X". Anything else, or a value outside the signed 32-bit range, throws
// ConversionError.
int StrToInt(const std::string& text);

}  // namespace pixtrel::engine
