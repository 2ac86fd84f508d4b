#pragma once

// One decoder per photo format, and one encoder per format that is written. Each decoder takes the
// whole file in memory, never reads outside it, checks every size against kMaxPixels before
// allocating, and throws ImageError with a readable reason for anything it cannot decode. Beyond
// the picture itself, what a decoder takes before it has seen the data (rows, chunks, strips,
// tiles, working memory) is bounded by what that data can fill, so a small hostile file costs
// little memory. Each encoder builds the whole file in memory and touches no disk. All are safe to
// call from several threads at once.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

using ByteBuffer = std::vector<std::uint8_t>;

struct PhotoMetadata;  // imaging/metadata.h

// The eight bytes every PNG stream starts with (also inside icon files).
inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1A, '\n'};

// Pixels a decoder sets without data for them (a GIF's screen around its image, the rows a bitmap
// cut short lacks, what RLE codes skip) cost memory that nothing in the file pays for. Up to
// kMaxUnfilledPixels of them are taken as the format says, and more where the data fills at least
// one pixel in kFilledShare of the picture, as a copy broken off part way does; beyond that, a
// file of a few bytes would cost a GiB, and its decoder refuses it before touching that memory.
inline constexpr std::int64_t kMaxUnfilledPixels = kMaxPixels / 16;
inline constexpr std::int64_t kFilledShare = 16;
// Whether a picture of `pixels` pixels, `filled` of them from its data, is within that rule.
inline bool UnfilledWithinLimit(std::int64_t pixels, std::int64_t filled) {
  return pixels - filled <= kMaxUnfilledPixels || filled >= pixels / kFilledShare;
}

// Windows bitmap: every header up to V5, 1/4/8/16/24/32 bits, RLE4, RLE8, bit fields, top-down
// rows. The fourth byte of 32-bit pixels is ignored (alpha kNone). A pixel array cut short keeps
// the rows it holds; the rest are colour table entry 0, or black (within UnfilledWithinLimit). A
// pixel data offset into the headers, or to the start of a paletted picture's colour table, is
// taken to mean the pixels follow the colour table.
RasterImage DecodeBmp(Bytes data);

// JPEG at full size: float IDCT, fancy upsampling, block smoothing; CMYK and YCCK converted to RGB;
// greyscale quantised to 236 levels with Floyd-Steinberg; turned upright by an EXIF orientation
// 2-8.
RasterImage DecodeJpeg(Bytes data);

// A photo decoded with fewer pixels than it has: the pixels, and the photo's own upright size.
struct ReducedImage {
  RasterImage image;
  int width = 0;
  int height = 0;
};
// JPEG as DecodeJpeg, but decoded by the library's DCT scaling at 1/8, 2/8, 3/8 or 4/8 of its
// size: the smallest that still keeps kShrinkOnLoadMargin above what `need` asks in each
// direction (full size when none does, or when `need` is null).
ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need);
// As DecodeJpegReduced(data, need), given the photo's ICC profile: a CMYK or YCCK file whose
// profile is a CMYK one lcms2 takes has its inks converted through it to sRGB (imaging/colour.h),
// in place of the fixed inversion. Any other profile changes nothing.
ReducedImage DecodeJpegReduced(Bytes data, const PixelNeed& need, Bytes icc);

// PNG: 16-bit samples reduced to 8; gAMA mapping; tRNS as kKey, kPalette or kStraight.
RasterImage DecodePng(Bytes data);

// GIF: the first frame on the logical screen, white elsewhere (within UnfilledWithinLimit); its
// transparent colour as kKey.
RasterImage DecodeGif(Bytes data);

// Windows icon: the image closest to 32 x 32.
RasterImage DecodeIco(Bytes data);

// TIFF: the first directory, upright, alpha as kPremultiplied.
RasterImage DecodeTiff(Bytes data);

// WebP: lossy or lossless, alpha as kStraight; an animation gives its first frame on its canvas.
RasterImage DecodeWebp(Bytes data);
// WebP as DecodeWebp, but scaled by the library while decoding to the smallest size that keeps
// 2.5 times what `need` asks in each direction (full size when that is no
// smaller, when `need` is null, or for an animation's first frame).
ReducedImage DecodeWebpReduced(Bytes data, const PixelNeed& need);

// HEIC, HEIF and AVIF: the primary image with grids and overlays assembled and the container's
// rotation, mirror and crop applied; of an image sequence, its still image, or its first frame when
// it has none libheif reads; samples above 8 bits reduced to their top 8 bits; alpha as kStraight
// (or kPremultiplied where the file says so). What libheif cannot decode is refused as "not
// supported", what is broken as "cannot be decoded".
RasterImage DecodeHeif(Bytes data);

// JPEG XL: the first frame, turned upright by the file's orientation, in sRGB where the image is
// stored in absolute colours (else in its own colour space); alpha as kStraight (or kPremultiplied
// where the file says so).
RasterImage DecodeJxl(Bytes data);

// Metafiles held as vectors; Width and Height are the frame at 96 pixels per inch.
std::unique_ptr<Picture> DecodeWmf(Bytes data);
std::unique_ptr<Picture> DecodeEmf(Bytes data);

// The metadata readers: the EXIF, ICC profile and XMP a file holds, found without decoding its
// pixels. They never throw and never read outside the data; a part that is missing, malformed or
// larger than a few MiB is left empty. Their memory and work are bounded by the size of the data.
//
// JPEG: the first APP1 "Exif" block, the APP2 "ICC_PROFILE" chunks (none unless every chunk is
// there once and all agree on their count, and none but a CMYK one for a four-component file),
// the first APP1 XMP packet.
PhotoMetadata ReadJpegMetadata(Bytes data);
// PNG: eXIf, iCCP (inflated), the iTXt "XML:com.adobe.xmp" (compressed or not); chunks whose CRC
// does not match are left out.
PhotoMetadata ReadPngMetadata(Bytes data);
// TIFF: the EXIF of the first directory (see ExifOfTiffFile), its ICC profile and XMP tags.
PhotoMetadata ReadTiffMetadata(Bytes data);
// WebP: the EXIF, ICCP and XMP chunks.
PhotoMetadata ReadWebpMetadata(Bytes data);
// HEIC, HEIF and AVIF: the primary image's Exif item, its ICC profile (for colours stated by code
// points instead, a profile built to match them unless they are sRGB's) and its XMP item.
PhotoMetadata ReadHeifMetadata(Bytes data);
// JPEG XL: the Exif and XMP boxes (compressed ones too), and the ICC profile of the pixels
// DecodeJxl gives, unless they are sRGB.
PhotoMetadata ReadJxlMetadata(Bytes data);

// Windows bitmap: 14 + 40 byte headers, 32 bits per pixel, bottom-up rows, no colour table.
// Throws ImageError on an empty canvas.
ByteBuffer EncodeBmp(const Bitmap& canvas);

// PNG: IHDR (8-bit RGB), IDAT chunks of exactly 65535 bytes but the last, IEND; Sub filter on every
// row; zlib level 7, window 15, memory level 8. Throws ImageError on an empty canvas.
// With metadata that is not empty, an iCCP, an eXIf and an iTXt XMP chunk follow IHDR, each where
// the metadata has that part.
ByteBuffer EncodePng(const Bitmap& canvas, const PhotoMetadata* metadata = nullptr);

// What a run may set for an encoder; each encoder uses the settings that mean something to it.
struct EncodeSettings {
  int quality = 90;  // 1 to 100, for the lossy encoders
  // What the output carries beside its pixels, already made fit for it (see MetadataForOutput);
  // null or empty adds nothing, and the bytes are those of an encoder without it. The encoders of
  // formats that hold no metadata leave it aside.
  const PhotoMetadata* metadata = nullptr;
};

// Baseline JFIF 1.01, 4:2:0, float DCT, standard Huffman tables, no other markers; quality 1 to 100
// (clamped by libjpeg), 90 unless told. Throws ImageError for a side above 65500 pixels; an empty
// canvas gives no bytes. With metadata, an APP1 EXIF block, the APP2 ICC profile chunks and an APP1
// XMP packet follow the JFIF marker; an EXIF block or XMP packet too large for one segment is left
// out.
ByteBuffer EncodeJpeg(const Bitmap& canvas, int quality = EncodeSettings{}.quality,
                      const PhotoMetadata* metadata = nullptr);

// Lossy WebP at `quality` (1 to 100), libwebp's default method (4), no alpha and no other chunks
// unless metadata is given: then an extended file with its ICCP, EXIF and XMP chunks.
// Throws ImageError on an empty canvas or a side above 16383 pixels.
ByteBuffer EncodeWebp(const Bitmap& canvas, int quality = EncodeSettings{}.quality,
                      const PhotoMetadata* metadata = nullptr);

// AVIF (AV1 in HEIF) through libheif's AV1 encoder at `quality` (1 to 100), 4:2:0, at encoder speed
// kAvifSpeed (0-9). At 8 a 12-megapixel photo takes under 3 seconds on two cores; the encoder's
// default, 6, takes twice as long for a file 7% smaller, and 9 saves another second for a file 13%
// larger. With metadata, the ICC profile goes into a colr box, the EXIF and XMP into items of their
// own. Throws ImageError on an empty canvas or when the encoder refuses the picture.
inline constexpr int kAvifSpeed = 8;
ByteBuffer EncodeAvif(const Bitmap& canvas, int quality = EncodeSettings{}.quality,
                      const PhotoMetadata* metadata = nullptr);

// The two images an icon is made of: the colour image, with key-coloured pixels black, and the
// mask, 1 where the canvas had the key colour (the colour of its bottom-left pixel).
struct IconImage {
  Bitmap color;                    // fourth byte 0xFF where opaque, 0 where transparent
  std::vector<std::uint8_t> mask;  // one byte per pixel, row-major top-down, 1 = transparent
};
// Throws ImageError on an empty canvas.
IconImage BitmapToIcon(const Bitmap& canvas);

// The one-image .ico file of an icon. Throws ImageError for an empty icon, a mask that does not
// match the colour image, or sizes the file's 32-bit fields cannot hold.
ByteBuffer EncodeIco(const IconImage& icon);

}  // namespace pixtrel::imaging
