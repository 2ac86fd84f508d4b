/*
 * Tests whether a flag text means yes, ignoring ASCII case.
 */
#include "engine/entries.h"

#include "engine/paths.h"

namespace pixtrel::engine {

bool IsFlagSet(const std::string& text) { return ToLowerAscii(text) == "yes"; }

}  // namespace pixtrel::engine
