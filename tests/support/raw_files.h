#pragma once

// Camera raw files made for the tests and the raw benchmark: TIFF streams of any directories, and
// DNG files of a known picture, with or without an embedded preview.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/bitmap.h"

namespace pixtrel::testing {

// A little-endian TIFF stream of directories laid out one after the other, their values and data
// after them. Directory 0 is IFD0; entries are sorted by tag when the stream is built.
class TiffBuilder {
 public:
  explicit TiffBuilder(std::uint16_t version = 42) : version_(version) {}

  // A new directory's index.
  std::size_t AddDirectory();
  void Shorts(std::size_t dir, std::uint16_t tag, const std::vector<std::uint16_t>& values);
  void Longs(std::size_t dir, std::uint16_t tag, const std::vector<std::uint32_t>& values);
  void Ascii(std::size_t dir, std::uint16_t tag, const std::string& text);
  // BYTE (1) or UNDEFINED (7) values.
  void Bytes(std::size_t dir, std::uint16_t tag, std::uint16_t type,
             const std::vector<std::uint8_t>& values);
  // RATIONAL (5) or SRATIONAL (10) values, as numerator and denominator.
  void Rationals(std::size_t dir, std::uint16_t tag, std::uint16_t type,
                 const std::vector<std::pair<std::int32_t, std::uint32_t>>& values);
  // A LONG holding the offset of directory `target` (the Exif pointer, SubIFDs).
  void PointTo(std::size_t dir, std::uint16_t tag, std::size_t target);
  // `data` as the directory's one strip: StripOffsets and StripByteCounts. With `stated_bytes`,
  // StripByteCounts says that many bytes (more than `data` holds, for a cut file).
  void Strip(std::size_t dir, std::vector<std::uint8_t> data, std::uint32_t stated_bytes = 0);

  std::vector<std::uint8_t> Build() const;

 private:
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;  // little-endian
    int points_to = -1;               // directory index
    int strip = -1;                   // index into strips_
  };
  void Add(std::size_t dir, Entry entry);

  std::uint16_t version_;
  std::vector<std::vector<Entry>> dirs_;
  std::vector<std::vector<std::uint8_t>> strips_;
};

// A DNG of a colour filter array (RGGB, 12 bits in 16, uncompressed) holding `scene` (sRGB pixels
// as the sensor saw them, before the orientation turns them) under a matrix that makes the camera
// space linear sRGB and a neutral white balance, so that it develops to about the scene.
struct DngLayout {
  imaging::Bitmap scene;
  int orientation = 1;  // the raw's TIFF Orientation
  // The embedded preview, in a sub-directory of IFD0: a JPEG of preview_width x preview_height.
  std::vector<std::uint8_t> preview_jpeg;
  int preview_width = 0;
  int preview_height = 0;
  std::string make = "Pixtrel";
  std::string model = "Test DNG";
  std::string date_time_original;  // in an Exif directory, when not empty
  std::string xmp;                 // IFD0's XMP tag, when not empty
  // The size IFD0 states, when not 0 (for files that claim more than they hold).
  std::uint32_t stated_width = 0;
  std::uint32_t stated_height = 0;
  // Of the CFA data, only the first `kept_data_bytes` are written, when not 0.
  std::size_t kept_data_bytes = 0;
};
std::vector<std::uint8_t> MakeDng(const DngLayout& layout);

// A picture to develop: a grey ground with a red block at its top left, a blue one at its bottom
// right and a green band along its top, so that every turn and mirror of it differs, and smooth
// gradients elsewhere.
imaging::Bitmap MarkedScene(int width, int height);

}  // namespace pixtrel::testing
