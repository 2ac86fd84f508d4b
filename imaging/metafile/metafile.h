#pragma once

// Windows metafiles (.wmf, .emf), read only and held as vectors. The contract every codec keeps is
// in imaging/codecs/codec_types.h.

#include <memory>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// Width and Height are the frame at 96 pixels per inch.
std::unique_ptr<Picture> DecodeWmf(Bytes data);
std::unique_ptr<Picture> DecodeEmf(Bytes data);

}  // namespace pixtrel::imaging
