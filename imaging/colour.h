#pragma once

// Colours of photos described by an ICC profile (or by code points, for which the metadata readers
// build one), turned into sRGB with lcms2: the colours every pixel inside the engine is in.
//
// Every conversion is relative colorimetric with black point compensation. For the matrix profiles
// cameras and editors embed (Adobe RGB, Display P3, ProPhoto), which have no perceptual tables,
// lcms2 gives the same colours under either intent; for the table profiles of presses and of some
// displays, perceptual applies each profile maker's own gamut mapping, while relative colorimetric
// keeps every colour sRGB can show where it is and maps the profile's black onto sRGB's black.
//
// Profiles come from files and may be hostile. Each conversion has its own lcms2 context, whose
// memory is bounded by kMaxProfileMemory and whose errors go nowhere; a profile that is refused,
// truncated, too large or of another colour space than the pixels gives no conversion, never a
// wrong one.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "imaging/byte_reader.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// The most memory lcms2 may take for one profile and its transform. A large press profile's tables
// take a few MiB once read; a hostile one that claims tables of gigabytes is refused when lcms2
// asks for them.
inline constexpr std::size_t kMaxProfileMemory = std::size_t{64} << 20;

// The colour space an ICC profile's header names ("RGB ", "GRAY", "CMYK", "Lab "...), or an empty
// view when `icc` is too short to be a profile. The view points into `icc`.
std::string_view ProfileColourSpace(Bytes icc);

// Conversion of RGB or grey pixels described by a profile to sRGB.
class SrgbConversion {
 public:
  // The conversion of pixels described by `icc`, or null when they need none or can have none: no
  // profile; a profile that moves no colour by more than one step (sRGB, under whatever name and in
  // whatever bytes); a profile lcms2 refuses, larger than kMaxMetadataBytes, or of a colour space
  // other than RGB and grey. Throws nothing but std::bad_alloc.
  static std::unique_ptr<const SrgbConversion> For(Bytes icc);

  ~SrgbConversion();
  SrgbConversion(const SrgbConversion&) = delete;
  SrgbConversion& operator=(const SrgbConversion&) = delete;

  // True when `image` holds the pixels the profile describes: any for an RGB profile; for a grey
  // one, only pixels whose three colour bytes are equal everywhere (a grey profile beside colour
  // pixels describes something else).
  bool Fits(const RasterImage& image) const;

  // Converts the colours of `image`, which Fits, in place. The fourth byte is kept as it is, and
  // premultiplied colours are converted as the colours they stand for. Safe to call from several
  // threads at once, on different images.
  void Apply(RasterImage& image) const;

  struct Transform;  // lcms2's context and transform, kept out of this header

 private:
  SrgbConversion(std::unique_ptr<Transform> transform, std::vector<std::uint8_t> grey_table);
  std::unique_ptr<Transform> transform_;  // for an RGB profile
  std::vector<std::uint8_t> grey_table_;  // for a grey one: each level's colour, as BGRX
};

// Conversion of the four inks of a CMYK picture to sRGB through its profile.
class InkConversion {
 public:
  // Null unless `icc` is a CMYK profile lcms2 takes (within kMaxMetadataBytes). `inverted` says the
  // samples are stored with 255 for no ink, as files with an Adobe marker store them. Throws
  // nothing but std::bad_alloc.
  static std::unique_ptr<const InkConversion> For(Bytes icc, bool inverted);

  ~InkConversion();
  InkConversion(const InkConversion&) = delete;
  InkConversion& operator=(const InkConversion&) = delete;

  // Fills `bgrx` with `width` pixels in blue-green-red order and a fourth byte of 0xFF from the
  // `width` four-sample pixels at `cmyk`. Never throws (it runs between a decoder's longjmp
  // points); safe to call from several threads at once.
  void Row(const std::uint8_t* cmyk, int width, std::uint8_t* bgrx) const noexcept;

 private:
  explicit InkConversion(std::unique_ptr<SrgbConversion::Transform> transform);
  std::unique_ptr<SrgbConversion::Transform> transform_;
};

// A compact sRGB profile, undated so that the same input always gives the same file: what an output
// carries in place of the photo's own profile when its pixels were converted to sRGB.
const ByteBuffer& SrgbProfile();

}  // namespace pixtrel::imaging
