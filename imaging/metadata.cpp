#include "imaging/metadata.h"

#include <cstring>

namespace pixtrel::imaging {

namespace {

// An ICC profile's header names the colour space of the data it describes at byte 16.
bool IsRgbProfile(const ByteBuffer& icc) {
  constexpr std::size_t kColourSpaceAt = 16;
  constexpr std::size_t kHeaderSize = 128;
  return icc.size() >= kHeaderSize && std::memcmp(icc.data() + kColourSpaceAt, "RGB ", 4) == 0;
}

// Every GPS property of the EXIF schema in XMP is named "GPS…", whatever prefix the packet binds
// to the schema, so a packet without the letters records no GPS position.
bool RecordsGps(const std::string& xmp) { return xmp.find("GPS") != std::string::npos; }

}  // namespace

PhotoMetadata MetadataForOutput(const PhotoMetadata& photo, int width, int height,
                                bool keep_location) {
  PhotoMetadata out;
  if (!photo.exif.empty()) out.exif = ExifForOutput(photo.exif, width, height, keep_location);
  if (IsRgbProfile(photo.icc)) out.icc = photo.icc;
  if (keep_location || !RecordsGps(photo.xmp)) out.xmp = photo.xmp;
  return out;
}

}  // namespace pixtrel::imaging
