#pragma once

// EXIF: reading the directories of a TIFF-structured EXIF block, the orientation tag of a JPEG's
// APP1 block, and turning a decoded bitmap upright. Rebuilding a block for an output is in
// imaging/metadata.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// One directory entry as it was read. `value` holds the count values in the block's byte order
// (from the entry itself when they fit in its four bytes, else from where its offset points); it
// is empty when the entry cannot be carried: a type outside 1-12, a count of zero, or a value
// that does not lie wholly inside the block. `value_at` is where the value starts in the block.
struct ExifEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes value;
  std::size_t value_at = 0;
};

// The directories an EXIF block is rebuilt from, indexed by ExifTree's constants. IFD1 (the
// thumbnail) and any further directory are never read.
struct ExifTree {
  static constexpr std::size_t kIfd0 = 0;
  static constexpr std::size_t kExifIfd = 1;  // from tag 0x8769 in IFD0
  static constexpr std::size_t kGpsIfd = 2;   // from tag 0x8825 in IFD0
  static constexpr std::size_t kInterop = 3;  // from tag 0xA005 in the Exif IFD

  bool big_endian = false;
  // Whether each directory was found and read, and its entries in stored order without the
  // pointer tags above (which the directories themselves stand for).
  std::array<bool, 4> present{};
  std::array<std::vector<ExifEntry>, 4> entries;
  // Entries that could not be carried: unreadable values (as above), and pointer tags that are
  // malformed, out of place, lead outside the block or to a directory already read.
  std::size_t skipped = 0;
  // The first entry of directory `dir` with `tag`, or null.
  const ExifEntry* Find(std::size_t dir, std::uint16_t tag) const;
  // The value of that entry when it is a single SHORT or LONG.
  std::optional<std::uint32_t> Number(std::size_t dir, std::uint16_t tag) const;
};

// The directories of `tiff`, a TIFF stream ("II" or "MM", 42, the offset of IFD0). The entries'
// values view `tiff`, which must outlive the result. Empty when the header or IFD0 cannot be read.
// Reads nothing outside `tiff`; each directory is read at most once and only its entries that lie
// wholly inside the block are looked at, so the work is bounded by its size. Thread-safe.
// With `camera_raw`, the header may also hold the version number of ORF or RW2 (see ExifOfRawFile).
std::optional<ExifTree> ReadExifTree(Bytes tiff, bool camera_raw = false);

// The EXIF worth carrying of a camera raw built as a TIFF file (DNG, CR2, NEF, ARW, PEF, ORF, RW2
// and others), as ExifOfTiffFile gives it (imaging/metadata.h), from a header that may also hold
// the version number ORF ("RO", "RS") or RW2 (0x55) has in place of 42, and without what raws keep
// in IFD0 beside the descriptive tags (their private tags below 0x00FE, 0x7000-0x7FFF and the DNG
// tags from 0xC612). Never throws; bounded as ExifOfTiffFile is.
ByteBuffer ExifOfRawFile(Bytes file);

// As ExifOfRawFile, for a file that keeps its directories apart, each the first directory of a
// TIFF stream of its own (CR3's CMT1, CMT2 and CMT4 boxes): `ifd0` gives IFD0, `exif_ifd` the Exif
// directory and `gps_ifd` the GPS directory. A missing part is empty; a part in another byte order
// than `ifd0` is left out. Empty when `ifd0` cannot be read.
ByteBuffer ExifOfDirectories(Bytes ifd0, Bytes exif_ifd, Bytes gps_ifd);

// The orientation (1-8) recorded in an APP1 payload ("Exif\0\0", then a TIFF header in either byte
// order, then IFD0 with tag 0x0112). Returns 1 (as stored) when the payload is not EXIF, is
// malformed or truncated, has no orientation tag, or has a value outside 1-8. Reads nothing outside
// `app1`; the work is bounded by its size. Thread-safe.
int ReadExifOrientation(Bytes app1);

// True when an APP1 payload is EXIF: it starts with "Exif\0\0".
bool IsExif(Bytes app1);

// The bitmap as it is meant to be seen when stored with EXIF orientation `orientation`: 2 mirrored
// left-right, 3 turned 180 degrees, 4 mirrored top-bottom, 5 mirrored along the main diagonal,
// 6 turned 90 degrees clockwise, 7 mirrored along the other diagonal, 8 turned 90 degrees
// counter-clockwise. 1 and any other value return it unchanged. Orientations 5-8 swap width and
// height and need a second bitmap of the same size while they run. TIFF's Orientation tag numbers
// the same eight cases.
Bitmap OrientUpright(Bitmap bitmap, int orientation);

}  // namespace pixtrel::imaging
