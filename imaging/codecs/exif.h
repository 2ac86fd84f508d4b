#pragma once

// EXIF orientation: reading the tag from a JPEG's APP1 block and turning a decoded bitmap upright.

#include "imaging/codecs/codecs.h"

namespace pixtrel::imaging {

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
