/*
 * Runs each input through the PNG decoder and draws the result.
 */
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixtrel::fuzz::DecodeAndDraw(data, size, pixtrel::imaging::DecodePng);
}
