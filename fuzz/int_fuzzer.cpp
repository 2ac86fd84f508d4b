// Converts the input with StrToInt and checks plain decimal numbers against std::from_chars.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/int_conversion.h"
#include "fuzz/fuzz_support.h"

namespace {

// Blanks, an optional sign and one or more decimal digits: the form std::from_chars can check.
bool IsPlainDecimal(const std::string& text, std::size_t& number_start) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  number_start = i;
  if (text[i] == '+')
    number_start = ++i;  // from_chars takes "-" but not "+"
  else if (text[i] == '-')
    ++i;
  return i < text.size() && text.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  bool converted = false;
  int value = 0;
  try {
    value = pixtrel::engine::StrToInt(text);
    converted = true;
  } catch (const pixtrel::engine::ConversionError&) {
  }

  std::size_t start = 0;
  if (IsPlainDecimal(text, start)) {
    int expected = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), expected);
    const bool fits = result.ec == std::errc();
    if (fits != converted || (fits && expected != value)) {
      std::fprintf(stderr, "StrToInt(\"%s\") disagrees with from_chars\n", text.c_str());
      std::abort();
    }
  }
  return 0;
}
