#pragma once

// Decoding of a device-independent bitmap (DIB): a Windows bitmap from its info header on, as it
// sits in a .bmp file after the 14-byte file header and in every bitmap entry of an .ico or .cur
// file.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

struct DibOptions {
  // Where the pixel bits start, counted from the first byte of the info header (for a .bmp file,
  // the file header's bits offset less 14). Without it the bits follow the colour table directly.
  // When it is given, a colour table cut short by it is accepted (old writers store fewer entries).
  std::optional<std::size_t> bits_offset;
  // The offset is a .bmp file header's, which some writers fill with the size of the headers
  // alone: an offset into the info header or colour masks, or to the start of the colour table of
  // a paletted picture, then means the bits follow the colour table. Otherwise such an offset is
  // an error.
  bool offset_of_file_header = false;

  // The DIB is an icon or cursor entry: the height field counts the colour rows and the AND-mask
  // rows together, the bits follow the colour table, and a 1-bit AND mask (rows padded to 4 bytes,
  // in the same row order) follows the colour bits. The result's alpha is then:
  //  - kStraight, when the entry's pixels carry alpha (32 bits without bit fields, or an alpha mask
  //    in the bit fields) and any of those alpha values is non-zero; the AND mask is not used;
  //  - kKey otherwise: the fourth byte is 0 where the mask bit is set and 0xFF elsewhere. Masked
  //    pixels keep their decoded colour, so a caller can find "inverted screen" pixels (mask set
  //    over a non-black colour) if it wants to.
  // Rows of a mask that is missing or cut short count as opaque. Compressed entries (RLE, embedded
  // JPEG or PNG) are refused in this mode.
  bool icon = false;

  // The pixel array may end early (an interrupted copy or download): the rows it holds are
  // decoded, and its missing bytes read as zero (colour table entry 0, or black). It must still
  // hold one whole row. Otherwise a pixel array cut short is an error. Uncompressed bits only.
  bool partial_rows = false;

  // Starts every error message ("BMP pixel data is truncated"); the size check calls the picture
  // "<format> image".
  const char* format = "BMP";
};

// Decodes `dib`, which starts at the info header: any header from the 12-byte core header through
// the OS/2 2.x sizes (16 to 64 bytes), 40, 52, 56, 108 and 124; 1, 2, 4, 8, 16, 24, 32 and 64 bits
// per pixel; uncompressed, RLE4, RLE8, RLE24, bit fields (any mask width scaled to 8 bits) and
// alpha bit fields; bottom-up and top-down rows. Embedded JPEG and PNG bits are handed to
// DecodeJpeg and DecodePng.
//
// Outside the icon mode the result has alpha kNone and every fourth byte is 0xFF (embedded JPEG
// and PNG bits give what their decoder gives). Pixels that RLE deltas or an early end leave unset
// take colour table entry 0. Colour indices past the end of the colour table give black.
//
// Never reads outside `dib`; checks the size with CheckPictureSize before allocating. Throws
// ImageError with a readable reason for anything it cannot decode. Thread-safe (no shared state).
RasterImage DecodeDib(Bytes dib, const DibOptions& options);

// Writing: little-endian fields and the info header the BMP and icon encoders store.
void PutLe16(ByteBuffer& out, std::uint32_t v);
void PutLe32(ByteBuffer& out, std::uint32_t v);

inline constexpr std::uint32_t kDibInfoHeaderSize = 40;

// Appends a 40-byte info header: 1 plane, 32 bits per pixel, uncompressed, no resolution and no
// colour table. `height` is the stored height: positive for bottom-up rows, twice the image height
// inside an icon.
void PutDibInfoHeader(ByteBuffer& out, std::uint32_t width, std::uint32_t height,
                      std::uint32_t image_size);

}  // namespace pixtrel::imaging
