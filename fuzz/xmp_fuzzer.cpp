// Edits the input as an XMP packet for an output, with and without the location, and checks what
// the edit promises: an edited packet edits to itself, and leaving the location out of a packet
// whose location was kept gives what leaving it out at once does.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "imaging/metadata.h"

namespace {

constexpr int kWidth = 1234;
constexpr int kHeight = 567;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pixtrel::imaging::XmpForOutput;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string kept = XmpForOutput(input, kWidth, kHeight, true);
  const std::string without = XmpForOutput(input, kWidth, kHeight, false);
  if (XmpForOutput(kept, kWidth, kHeight, true) != kept) Fail("an edited packet edits differently");
  if (XmpForOutput(without, kWidth, kHeight, false) != without) {
    Fail("a packet without location still loses something");
  }
  if (XmpForOutput(kept, kWidth, kHeight, false) != without) {
    Fail("the location left out after the edit differs");
  }
  return 0;
}
