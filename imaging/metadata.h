#pragma once

// What a photo records about itself beside its pixels (EXIF, colour profile, XMP), and what of it
// an output carries when its entry keeps the metadata.

#include <span>
#include <string>
#include <string_view>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

struct PhotoMetadata {
  // The EXIF block as a TIFF stream: "II" or "MM", 42, the offset of IFD0, the directories. Without
  // the "Exif\0\0" a JPEG puts before it.
  ByteBuffer exif;
  // An ICC profile that describes the decoded pixels (for a photo that states its colours by
  // code points instead, one built to match them; none for sRGB).
  ByteBuffer icc;
  // An XMP packet (UTF-8 XML).
  std::string xmp;

  bool Empty() const { return exif.empty() && icc.empty() && xmp.empty(); }
  bool operator==(const PhotoMetadata&) const = default;
};

// The EXIF of a photo made fit for a width x height output whose pixels are upright: Orientation
// 1, the pixel dimensions the output's, no thumbnail (IFD1 and what it points at), no GeoTIFF
// tags (they place the photo's own pixel grid on the earth), and without the GPS directory and the
// maker note unless `keep_location` (several makers' notes record the position or place names
// too, in layouts of their own). The result is a new, well-formed TIFF stream in the source's byte
// order built from the entries that could be read, small enough for a JPEG APP1 segment (65527
// bytes after "Exif\0\0"): the maker note keeps its offset when it can and is left out when the
// block would be too large with it. Empty when `tiff` holds nothing usable or is too large even so.
// Never throws for any input, reads nothing outside it, and its work is bounded by its size.
ByteBuffer ExifForOutput(Bytes tiff, int width, int height, bool keep_location);

// The EXIF worth carrying of a whole TIFF file: the descriptive entries of its first directory
// and the Exif, GPS and interoperability directories below it, without what describes the TIFF's
// own pixels (sizes, samples, compression, strips, tiles, sub-files, GeoTIFF georeferencing), as a
// compact TIFF stream for ExifForOutput. Empty when there is none. Never throws; bounded as
// ExifForOutput is.
ByteBuffer ExifOfTiffFile(Bytes tiff);

// The XMP packet made fit for a width x height output whose pixels are upright, as ExifForOutput
// does for EXIF: the properties Orientation (1), PixelXDimension and ImageWidth (width),
// PixelYDimension and ImageLength (height), whatever prefix names their schema, in attribute or
// element form. Without `keep_location`, every property that XmpLocationRules() names is left out
// with all it holds, whichever prefix the packet binds to its namespace (a prefix it binds to none
// is taken as the usual one). Empty when the packet is not well-formed enough to edit (a tag or
// comment that does not end, an attribute that is not name="value", an end tag that closes
// another element or none, an element left open), or, without `keep_location`, when a location
// mention is left that the edit could not remove: in any case, a name a rule matches in any
// namespace or another rule's name under its usual prefix ("photoshop:City"), in text, an
// attribute value, a comment, CDATA or a processing instruction, but for long runs of base64
// (encoded data holds any short word somewhere).
std::string XmpForOutput(const std::string& xmp, int width, int height, bool keep_location);

// How an XmpLocationRule matches a property's local name.
enum class XmpNameMatch {
  kExact,     // the name itself (case as written)
  kContains,  // holds the name, in any case
  kEndsWith,  // ends with the name, in any case
  kAll,       // every property of the namespace
};

// One kind of XMP property that records where a photo was taken or what place it shows.
struct XmpLocationRule {
  // The namespace URI; empty for every namespace, and one ending in '*' stands for every URI that
  // starts with what comes before it (the schema's versions).
  std::string_view namespace_uri;
  // The prefix writers bind to the namespace, used for a prefix the packet leaves unbound and in
  // the words a packet must not mention; empty for every namespace.
  std::string_view usual_prefix;
  XmpNameMatch match;
  std::string_view name;   // empty for kAll
  std::string_view holds;  // what these properties hold, for a person
};

// Every kind of XMP property an output without location leaves out, in a fixed order.
std::span<const XmpLocationRule> XmpLocationRules();

// What an output of width x height carries of a photo's metadata: its EXIF through ExifForOutput,
// its ICC profile when the profile is an RGB one (a CMYK or grey profile does not describe the RGB
// pixels we write), and its XMP through XmpForOutput.
PhotoMetadata MetadataForOutput(const PhotoMetadata& photo, int width, int height,
                                bool keep_location);

}  // namespace pixtrel::imaging
