#pragma once

// GIF (.gif), read only. The contract every codec keeps is in imaging/codecs/codec_types.h.

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The first frame on the logical screen, white elsewhere (within UnfilledWithinLimit); its
// transparent colour as kKey.
RasterImage DecodeGif(Bytes data);

}  // namespace pixtrel::imaging
