#pragma once

// Checks on the items of a HEIF file that libheif 1.15 does not make itself before it decodes.

#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

// Throws ImageError for a file whose primary image, followed through its derivations (grid tiles,
// overlay layers, identity sources), reaches an item that is missing, not an image, or itself
// again: libheif looks such an item up without checking and aborts the process. Files whose boxes
// cannot be followed are left to libheif, which reports them. Reads nothing outside `data`.
// Thread-safe.
void CheckHeifItems(Bytes data);

}  // namespace pixtrel::imaging
