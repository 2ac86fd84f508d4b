#pragma once

// PNG (.png). The contract every codec keeps is in imaging/codecs/codec_types.h.

#include <array>
#include <cstdint>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The eight bytes every PNG stream starts with (also inside icon files).
inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1A, '\n'};

// 16-bit samples reduced to 8; gAMA mapping; tRNS as kKey, kPalette or kStraight.
RasterImage DecodePng(Bytes data);

// The EXIF, ICC profile and XMP, found without decoding the pixels: eXIf, iCCP (inflated), the
// iTXt "XML:com.adobe.xmp" (compressed or not); chunks whose CRC does not match are left out.
// Never throws and never reads outside the data; a part that is missing, malformed or larger than
// a few MiB is left empty. Memory and work are bounded by the size of the data.
PhotoMetadata ReadPngMetadata(Bytes data);

// IHDR (8-bit RGB), IDAT chunks of exactly 65535 bytes but the last, IEND; Sub filter on every
// row; zlib level 7, window 15, memory level 8. Throws ImageError on an empty canvas. With
// metadata that is not empty, an iCCP, an eXIf and an iTXt XMP chunk follow IHDR, each where the
// metadata has that part.
ByteBuffer EncodePng(const Bitmap& canvas, const PhotoMetadata* metadata = nullptr);

// As EncodePng without metadata, with 8-bit RGBA (colour type 6): the fourth byte of each pixel as
// its straight alpha.
ByteBuffer EncodePngRgba(const Bitmap& canvas);

}  // namespace pixtrel::imaging
