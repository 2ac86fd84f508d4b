#include "imaging/codecs/metadata_blocks.h"

#include <cstring>

#include "imaging/codecs/exif.h"

namespace pixtrel::imaging {

namespace {

bool StartsWithTiffHeader(Bytes block) {
  if (block.size() < 8) return false;
  return (block[0] == 'I' && block[1] == 'I' && block[2] == 42 && block[3] == 0) ||
         (block[0] == 'M' && block[1] == 'M' && block[2] == 0 && block[3] == 42);
}

}  // namespace

ByteBuffer KeptBlock(Bytes block) {
  if (block.size() > kMaxMetadataBytes) return {};
  return ByteBuffer(block.begin(), block.end());
}

std::string KeptText(Bytes block) {
  if (block.size() > kMaxMetadataBytes) return {};
  return std::string(block.begin(), block.end());
}

Bytes TiffOfExifBlock(Bytes block) {
  // The identifier is "Exif" and two zero bytes.
  if (IsExif(block)) block = block.subspan(6);
  return StartsWithTiffHeader(block) ? block : Bytes();
}

Bytes TiffOfExifItem(Bytes item) {
  const ByteReader r(item, ByteReader::Order::kBigEndian);
  if (!r.Fits(0, 4)) return {};
  const std::uint32_t skip = r.U32(0);
  if (skip > item.size() - 4) return {};
  // Some writers count the "Exif\0\0" identifier in, others put it after the skipped bytes.
  return TiffOfExifBlock(item.subspan(4 + std::size_t{skip}));
}

}  // namespace pixtrel::imaging
