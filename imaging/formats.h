#pragma once

// The table of photo formats: for each, the file extensions it goes by, its name for a person, its
// decoder and metadata reader, its encoder when it is written with what that encoder takes, and
// where the windows offer it. The loader, the output dispatch, the dialogs, pixtrel-batch, the
// manual pages, the shell completion and the fuzz targets all read this table. A new format is its
// codec (codecs/<name>.cpp and .h), its row in formats.cpp, and its cases in the tests (fuzz inputs
// in tests/data/fuzz/<name>/ and, when it is written, its round-trip case).

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/animation.h"
#include "imaging/codecs/codec_types.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"

namespace pixtrel::imaging {

// Where a format is offered to the user; a row's `offers` is a combination of these bits.
enum Offer : unsigned {
  // The photo open dialog: a filter per extension, and the extensions in its "All" filter. (Its
  // first filter, "All pictures", lists every extension of the table.)
  kOfferedInOpenDialog = 1u << 0,
  // Files of these extensions dropped on the photo list are taken; others are ignored.
  kOfferedForDrop = 1u << 1,
  // The output formats of the Resize Setup dialog, one item per extension (needs an encoder).
  kOfferedAsOutput = 1u << 2,
  // "Same file format" writes a photo of this format in its own format (needs an encoder). A photo
  // of a format without it gets "Unsupport File Format" under that choice, even where the format
  // could be written when an entry names it.
  kOfferedForSameFormat = 1u << 3,
};

// The parts of a photo's metadata (PhotoMetadata) that a written file can carry; a row's
// `metadata_kept` is a combination of these bits.
enum MetadataPart : unsigned {
  kExifPart = 1u << 0,
  kIccProfilePart = 1u << 1,
  kXmpPart = 1u << 2,
};

// The settings of EncodeSettings, other than the metadata, that an encoder may take.
enum class EncodeSetting {
  kQuality,  // EncodeSettings::quality
};

// One setting a format's encoder takes: the values it takes and the one it uses unless told.
struct SettingRange {
  EncodeSetting setting = EncodeSetting::kQuality;
  int min = 0;
  int max = 0;
  int default_value = 0;
};

// What a run may set for an encoder; each encoder uses the settings its row lists.
struct EncodeSettings {
  int quality = kDefaultEncodeQuality;  // 1 to 100, for the lossy encoders
  // What the output carries beside its pixels, already made fit for it (see MetadataForOutput);
  // null or empty adds nothing, and the bytes are those of an encoder without it. An encoder
  // carries the parts its row's `metadata_kept` has, and leaves the others aside.
  const PhotoMetadata* metadata = nullptr;
  // The sides of the images of an icon (see EncodeIcoSizes), drawn with `sampling`; empty for one
  // image of the canvas itself.
  std::span<const int> icon_sizes;
  Sampling sampling = Sampling::kNearest;
};

struct Format {
  using Decoder = std::unique_ptr<Picture> (*)(Bytes data);
  using Encoder = ByteBuffer (*)(const Bitmap& canvas, const EncodeSettings& settings);
  using ReducedDecoder = std::unique_ptr<Picture> (*)(Bytes data, const PixelNeed& need);
  using MetadataReader = PhotoMetadata (*)(Bytes data);
  using ProfileDecoder = std::unique_ptr<Picture> (*)(Bytes data, const PixelNeed& need, Bytes icc);
  using PreviewDecoder = std::unique_ptr<Picture> (*)(Bytes data, const PixelNeed& need,
                                                      const PixelNeed& reduce);
  using FramesReader = std::unique_ptr<FrameReader> (*)(Bytes data);
  using FramesWriter = std::unique_ptr<FrameWriter> (*)(int width, int height, LoopCount loops,
                                                        const EncodeSettings& settings);

  // Lower-case short name: the fuzz target "fuzz_<name>" and its inputs in tests/data/fuzz/<name>/.
  std::string_view name = {};
  // Lower case, without the dot, in the order the dialogs list them.
  std::span<const std::string_view> extensions = {};
  // What texts for a person call the format ("JPEG", "WebP"), in lists of formats such as "JPEG,
  // WebP and AVIF files".
  std::string_view display_name = {};
  // The caption of the open dialog's filter of each extension ("Bitmaps" gives "Bitmaps (*.bmp)").
  std::string_view open_dialog_caption = {};
  Decoder decode = nullptr;
  Encoder encode = nullptr;  // null for a format that is only read
  unsigned offers = 0;
  // Decodes straight to fewer pixels when the drawings need fewer (as JPEG's DCT scaling does);
  // null where the format has no such way.
  ReducedDecoder decode_reduced = nullptr;
  // The encoder reads only the three colour bytes of each pixel, never the fourth: an opaque
  // picture of the canvas's size can be encoded as it is, without drawing a copy of it first.
  bool encodes_colour_only = false;
  // The EXIF, ICC profile and XMP the file holds; null for a format that holds none we carry.
  // Never throws: what is missing or malformed is left empty.
  MetadataReader read_metadata = nullptr;
  // As decode_reduced (decode where `need` is null), given the photo's ICC profile, for a format
  // whose decoder makes RGB of other colours through it (a CMYK JPEG's inks); null for the others.
  ProfileDecoder decode_with_profile = nullptr;
  // The settings the encoder takes, each once; empty for an encoder that takes none (and for a
  // format that is only read).
  std::span<const SettingRange> settings = {};
  // The MetadataPart bits of what the encoder writes into the file when it is given them.
  unsigned metadata_kept = 0;
  // What the encoder's library takes per canvas pixel while it encodes (copies of the canvas in
  // its own layouts, its analysis), beyond a few rows; 0 for an encoder that works row by row.
  // Measured as the peak resident size of a 6000 x 4000 photo written at its own size, less the
  // photo and the file, for a run's memory budget.
  unsigned encoder_bytes_per_pixel = 0;
  // How a photo's file grows with the quality, for the byte budget's first guesses
  // (imaging/quality_search.h): the natural logarithm of a typical file's size at qualities 5, 10,
  // ..., 100, less that at 90. Empty for an encoder without a quality; a lossy one without a
  // measured curve gets the lossy formats' common one.
  std::span<const double> quality_size_curve = {};
  // The picture of a rendering the file holds of its photo beside the photo's own data (a camera
  // raw's embedded preview) where that rendering is at least `need` of the photo's upright size;
  // kept with fewer pixels where `reduce` is set, as decode_reduced would. Null when there is no
  // such rendering; null for a format that holds none.
  PreviewDecoder decode_preview = nullptr;
  // Where the format comes in the lists of output formats (OutputFormats): by this rank, then in
  // table order. The formats written first have rank 0 and keep their places; later writers
  // come after them.
  int output_rank = 0;
  // The extensions offered as output formats, where not all of `extensions` are.
  std::span<const std::string_view> output_extensions = {};
  // The extension (without the dot) a photo of this format is written with when its entry keeps
  // the photo's format, for a format that is read but not written back; empty for the photo's
  // own extension.
  std::string_view same_format_extension = {};
  // The frames of an animation of this format, read one at a time (the file's first frame being
  // what `decode` gives); null for a format whose animations are not read.
  FramesReader read_frames = nullptr;
  // An animation of this format written a frame at a time, with what the encoder takes of
  // `settings` (its quality; no metadata); null for a format whose animations are not written.
  FramesWriter write_frames = nullptr;

  bool OfferedIn(Offer where) const { return (offers & where) != 0; }
  // The range of `setting` for this format's encoder, or null where it does not take it.
  const SettingRange* Setting(EncodeSetting setting) const;
  bool Takes(EncodeSetting setting) const { return Setting(setting) != nullptr; }
  // The extensions offered as output formats: output_extensions, or else all.
  std::span<const std::string_view> OutputExtensions() const {
    return output_extensions.empty() ? extensions : output_extensions;
  }
};

// Every format, in the order the dialogs list them. The rows live as long as the program.
std::span<const Format> Formats();

// The formats offered as output formats, in the order the lists show them (see output_rank).
std::vector<const Format*> OutputFormats();

// The format an extension (without the dot, any letter case) belongs to, or null.
const Format* FindFormat(std::string_view extension);

// The format of the file at `path` by the extension of its file name part (imaging/paths.h), or
// null for a name without one or with one no format has.
const Format* FormatOfFile(const std::string& path);

// Which of the written formats a list names.
enum class Written {
  kAll,
  kTakingQuality,     // their encoders take EncodeSetting::kQuality
  kKeepingMetadata,   // their files carry some part of the metadata
  kKeepingNoMetadata  // their files carry none of it
};

// The display names of the written formats `which` picks, in the order of OutputFormats, as a
// sentence lists them: "JPEG, WebP and AVIF" (`last` joins the last two: "and", "or").
std::string WrittenFormatNames(Written which, std::string_view last = "and");

// `items` as a sentence lists them: "a", "a and b", "a, b and c" (`last` joining the last two).
std::string SentenceList(std::span<const std::string> items, std::string_view last = "and");

}  // namespace pixtrel::imaging
