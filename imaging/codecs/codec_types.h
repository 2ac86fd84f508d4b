#pragma once

// What every codec shares. Each format has its own header beside this one (png.h, jpeg.h, ...)
// with its decoder, its metadata reader where the format holds metadata, and its encoder where it
// is written; the table of formats (imaging/formats.h) joins them.
//
// Every decoder takes the whole file in memory, never reads outside it, checks every size against
// kMaxPixels before allocating, and throws ImageError with a readable reason for anything it
// cannot decode. Beyond the picture itself, what a decoder takes before it has seen the data
// (rows, chunks, strips, tiles, working memory) is bounded by what that data can fill, so a small
// hostile file costs little memory. Every encoder builds the whole file in memory and touches no
// disk. All are safe to call from several threads at once.

#include <cstdint>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

using ByteBuffer = std::vector<std::uint8_t>;

struct PhotoMetadata;  // imaging/metadata.h

// The quality (1 to 100) of the lossy encoders unless told otherwise.
inline constexpr int kDefaultEncodeQuality = 90;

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

// A photo decoded with fewer pixels than it has: the pixels, and the photo's own upright size.
struct ReducedImage {
  RasterImage image;
  int width = 0;
  int height = 0;
};

}  // namespace pixtrel::imaging
