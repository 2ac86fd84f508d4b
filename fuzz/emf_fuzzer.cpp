#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixtrel::fuzz::DecodeAndDraw(data, size, pixtrel::imaging::DecodeEmf);
}

// cairo keeps the fonts of drawn text in caches that LeakSanitizer reports as leaked (they stop
// growing at about 1300 blocks, 90 KB, however many fonts are asked for, and
// cairo_debug_reset_static_data does not empty them). Without frame pointers in those libraries
// only their own frames are known, so everything they allocate is left out; the player owns every
// cairo object through CairoPtr, which leaves little of ours to hide there.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcairo.so\n"
         "leak:libfontconfig.so\n";
}
