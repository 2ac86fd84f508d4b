#pragma once

// The table of photo formats: for each, the file extensions it goes by, its decoder, its encoder
// when it is written, and where the windows offer it. The loader, the output dispatch, the dialogs
// and the fuzz targets all read this table, so a format is added by its codec and one row here.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "imaging/codecs/codec_types.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// Where a format is offered to the user; a row's `offers` is a combination of these bits.
enum Offer : unsigned {
  kOfferedNowhere = 0,
  // The photo open dialog: a filter per extension, and the extensions in its "All" filter. (Its
  // first filter, "All pictures", lists every extension of the table.)
  kOfferedInOpenDialog = 1u << 0,
  // Files of these extensions dropped on the photo list are taken; others are ignored.
  kOfferedForDrop = 1u << 1,
  // The output formats of the Resize Setup dialog, one item per extension (needs an encoder).
  kOfferedAsOutput = 1u << 2,
};

// What a run may set for an encoder; each encoder uses the settings that mean something to it.
struct EncodeSettings {
  int quality = kDefaultEncodeQuality;  // 1 to 100, for the lossy encoders
  // What the output carries beside its pixels, already made fit for it (see MetadataForOutput);
  // null or empty adds nothing, and the bytes are those of an encoder without it. The encoders of
  // formats that hold no metadata leave it aside.
  const PhotoMetadata* metadata = nullptr;
};

struct Format {
  using Decoder = std::unique_ptr<Picture> (*)(Bytes data);
  using Encoder = ByteBuffer (*)(const Bitmap& canvas, const EncodeSettings& settings);
  using ReducedDecoder = std::unique_ptr<Picture> (*)(Bytes data, const PixelNeed& need);
  using MetadataReader = PhotoMetadata (*)(Bytes data);
  using ProfileDecoder = std::unique_ptr<Picture> (*)(Bytes data, const PixelNeed& need, Bytes icc);

  // Lower-case short name: the fuzz target "fuzz_<name>" and its inputs in tests/data/fuzz/<name>/.
  std::string_view name;
  // Lower case, without the dot, in the order the dialogs list them.
  std::span<const std::string_view> extensions;
  // The caption of the open dialog's filter of each extension ("Bitmaps" gives "Bitmaps (*.bmp)").
  std::string_view open_dialog_caption;
  Decoder decode;
  Encoder encode;  // null for a format that is only read
  unsigned offers;
  // Decodes straight to fewer pixels when the drawings need fewer (as JPEG's DCT scaling does);
  // null where the format has no such way.
  ReducedDecoder decode_reduced = nullptr;
  // The encoder reads only the three colour bytes of each pixel, never the fourth: an opaque
  // picture of the canvas's size can be encoded as it is, without drawing a copy of it first.
  bool encodes_colour_only = false;
  // The EXIF, ICC profile and XMP the file holds; null for a format that holds none we carry.
  // Never throws: what is missing or malformed is left empty.
  MetadataReader read_metadata = nullptr;
  // The encoder writes the metadata it is given (EncodeSettings::metadata), the ICC profile with
  // it.
  bool keeps_metadata = false;
  // As decode_reduced (decode where `need` is null), given the photo's ICC profile, for a format
  // whose decoder makes RGB of other colours through it (a CMYK JPEG's inks); null for the others.
  ProfileDecoder decode_with_profile = nullptr;

  bool OfferedIn(Offer where) const { return (offers & where) != 0; }
};

// Every format, in the order the dialogs list them. The rows live as long as the program.
std::span<const Format> Formats();

// The format an extension (without the dot, any letter case) belongs to, or null.
const Format* FindFormat(std::string_view extension);

// The format of the file at `path` by the extension of its file name part (imaging/paths.h), or
// null for a name without one or with one no format has.
const Format* FormatOfFile(const std::string& path);

}  // namespace pixtrel::imaging
