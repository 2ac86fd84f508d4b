/*
 * Holds the constant table of formats and answers questions about it by walking its rows. Small
 * adapters give codecs of differing signatures the function types that a row stores, so callers
 * can use any format through the same pointers. A path leads to an extension and then to a row,
 * while the output lists filter the rows by their offer bits and sort them by rank. The pointers
 * and spans handed out refer to the table itself, so nobody frees them. A capability that a row
 * leaves out stays null, zero or empty, and callers have to test for it first.
 */
#include "imaging/formats.h"

#include <algorithm>
#include <vector>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/gif.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/raw.h"
#include "imaging/codecs/tiff.h"
#include "imaging/codecs/webp.h"
#include "imaging/metafile/metafile.h"
#include "imaging/paths.h"

namespace pixtrel::imaging {

namespace {

// The codec is a template argument rather than a captured value, so each instance is an ordinary
// function whose address fits Format::Decoder.
template <RasterImage (*Decode)(Bytes)>
std::unique_ptr<Picture> Raster(Bytes data) {
  return std::make_unique<RasterPicture>(Decode(data));
}

// The table's encoders all take the settings; the formats without any leave them aside.
template <ByteBuffer (*Encode)(const Bitmap&)>
ByteBuffer WithoutSettings(const Bitmap& canvas, const EncodeSettings&) {
  return Encode(canvas);
}

// Passes on the width and height reported beside the reduced image as well as the image, since the
// image itself may have fewer pixels than they say.
template <ReducedImage (*Decode)(Bytes, const PixelNeed&)>
std::unique_ptr<Picture> Reduced(Bytes data, const PixelNeed& need) {
  ReducedImage reduced = Decode(data, need);
  return std::make_unique<RasterPicture>(std::move(reduced.image), reduced.width, reduced.height);
}

// Uses the form of DecodeJpegReduced that takes a profile, whose signature doesn't fit the Reduced
// template. `need` is handed on as it comes, null included.
std::unique_ptr<Picture> JpegWithProfile(Bytes data, const PixelNeed& need, Bytes icc) {
  ReducedImage reduced = DecodeJpegReduced(data, need, icc);
  return std::make_unique<RasterPicture>(std::move(reduced.image), reduced.width, reduced.height);
}

// The icon sizes are not an EncodeSetting, so Format::Setting doesn't report them for this format.
// `sampling` matters only when sizes are given; without them the canvas becomes the icon's one
// image.
ByteBuffer EncodeIcoOfCanvas(const Bitmap& canvas, const EncodeSettings& settings) {
  if (!settings.icon_sizes.empty()) {
    return EncodeIcoSizes(canvas, settings.icon_sizes, settings.sampling);
  }
  return EncodeIco(BitmapToIcon(canvas));
}

// The formats that hold metadata take it; the lossy ones take the quality too (as their rows'
// settings and metadata_kept say).
template <ByteBuffer (*Encode)(const Bitmap&, const PhotoMetadata*)>
ByteBuffer WithMetadata(const Bitmap& canvas, const EncodeSettings& settings) {
  return Encode(canvas, settings.metadata);
}
// The quality is handed on as given, without clamping; the range that callers should keep to is in
// kLossy.
template <ByteBuffer (*Encode)(const Bitmap&, int quality, const PhotoMetadata*)>
ByteBuffer WithQuality(const Bitmap& canvas, const EncodeSettings& settings) {
  return Encode(canvas, settings.quality, settings.metadata);
}

// The settings go unused here, but the parameter has to stay for the function to fit
// Format::FramesWriter.
std::unique_ptr<FrameWriter> GifFrames(int width, int height, LoopCount loops,
                                       const EncodeSettings&) {
  return WriteGifFrames(width, height, loops);
}
std::unique_ptr<FrameWriter> WebpFrames(int width, int height, LoopCount loops,
                                        const EncodeSettings& settings) {
  return WriteWebpFrames(width, height, loops, settings.quality);
}

// The rows hold spans over these arrays, so they need static storage. FindFormat returns the first
// row that lists an extension, so an extension put in two rows' `extensions` would reach just the
// earlier one.
constexpr std::string_view kPng[] = {"png"};
constexpr std::string_view kJpeg[] = {"jpg", "jpeg"};
constexpr std::string_view kBmp[] = {"bmp"};
constexpr std::string_view kIco[] = {"ico"};
constexpr std::string_view kGif[] = {"gif"};
constexpr std::string_view kTiff[] = {"tif", "tiff"};
constexpr std::string_view kWmf[] = {"wmf"};
constexpr std::string_view kEmf[] = {"emf"};
constexpr std::string_view kWebp[] = {"webp"};
constexpr std::string_view kHeif[] = {"heic", "heif", "hif"};
// Repeats an entry of kHeif without a clash, because this array serves as output_extensions, which
// FindFormat doesn't search.
constexpr std::string_view kHeic[] = {"heic"};
constexpr std::string_view kAvif[] = {"avif"};
constexpr std::string_view kAvifs[] = {"avifs"};
constexpr std::string_view kJxl[] = {"jxl"};
// What LibRaw 0.20 reads: DNG, then by maker (Canon, Nikon, Sony, Olympus, Panasonic and Leica,
// Fujifilm, Pentax, Samsung, Hasselblad, Epson, Phase One, Kodak, Mamiya, Leaf, Minolta, Apple).
constexpr std::string_view kRaw[] = {"dng", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2",
                                     "orf", "rw2", "rwl", "raf", "pef", "srw", "3fr", "fff", "erf",
                                     "iiq", "kdc", "dcr", "k25", "mef", "mos", "mrw", "qtk"};

// The four bits together make 15; kDropAndOutput is 14, the same without the open dialog.
constexpr unsigned kEverywhere =
    kOfferedInOpenDialog | kOfferedForDrop | kOfferedAsOutput | kOfferedForSameFormat;
constexpr unsigned kDropAndOutput = kOfferedForDrop | kOfferedAsOutput | kOfferedForSameFormat;
constexpr unsigned kAllMetadata = kExifPart | kIccProfilePart | kXmpPart;
// The formats written since the first ones are offered where they can be, after those.
constexpr unsigned kLaterOutput = kDropAndOutput;
// Sorts after the default rank of 0. A new writer given this rank is listed behind the existing
// ones of rank 0, wherever its row stands in the table.
constexpr int kLaterWriter = 1;

// Shared by the rows whose encoders take a quality. Changing it changes the range and default of
// them all.
constexpr SettingRange kLossy[] = {{EncodeSetting::kQuality, 1, 100, kDefaultEncodeQuality}};

// The medians of twelve photographs drawn to fit 1600 pixels (bench/byte_budget.cpp --curve).
constexpr double kJpegSizes[] = {-1.77, -1.62, -1.50, -1.41, -1.31, -1.23, -1.16,
                                 -1.11, -1.05, -0.99, -0.92, -0.85, -0.77, -0.68,
                                 -0.58, -0.45, -0.28, 0.00,  0.46,  1.38};
// Entry k stands for quality 5 * (k + 1), so quality 90 is entry 17, the 0.00. A value v means a
// file e^v times as large as at 90: the last entry, 1.05, makes quality 100 about 2.9 times as
// large. The values rise throughout, and a new curve should keep the twenty entries and the zero
// in its place.
constexpr double kWebpSizes[] = {-1.93, -1.81, -1.69, -1.55, -1.43, -1.34, -1.27,
                                 -1.20, -1.13, -1.08, -1.02, -0.96, -0.92, -0.86,
                                 -0.79, -0.62, -0.37, 0.00,  0.59,  1.05};
// Much steeper at the low end than the other two: -3.54 puts quality 5 at about 3% of the size at
// 90, where WebP's -1.93 gives about 15%.
constexpr double kAvifSizes[] = {-3.54, -3.32, -3.13, -2.90, -2.71, -2.42, -2.11,
                                 -1.95, -1.80, -1.65, -1.44, -1.26, -1.10, -0.95,
                                 -0.82, -0.66, -0.37, 0.00,  0.63,  1.66};

// The dialogs list the formats in this order.
constexpr Format kFormats[] = {
    {.name = "png",
     .extensions = kPng,
     .display_name = "PNG",
     .open_dialog_caption = "Portable Network Graphics",
     .decode = Raster<DecodePng>,
     .encode = WithMetadata<EncodePng>,
     .offers = kEverywhere,
     .encodes_colour_only = true,
     .read_metadata = ReadPngMetadata,
     .metadata_kept = kAllMetadata},
    {.name = "jpeg",
     .extensions = kJpeg,
     .display_name = "JPEG",
     .open_dialog_caption = "JPEG Image File",
     .decode = Raster<DecodeJpeg>,
     .encode = WithQuality<EncodeJpeg>,
     .offers = kEverywhere,
     .decode_reduced = Reduced<DecodeJpegReduced>,
     .encodes_colour_only = true,
     .read_metadata = ReadJpegMetadata,
     .decode_with_profile = JpegWithProfile,
     .settings = kLossy,
     .metadata_kept = kAllMetadata,
     .quality_size_curve = kJpegSizes},
    {.name = "bmp",
     .extensions = kBmp,
     .display_name = "BMP",
     .open_dialog_caption = "Bitmaps",
     .decode = Raster<DecodeBmp>,
     .encode = WithoutSettings<EncodeBmp>,
     .offers = kEverywhere},
    {.name = "ico",
     .extensions = kIco,
     .display_name = "ICO",
     .open_dialog_caption = "Icons",
     .decode = Raster<DecodeIco>,
     .encode = EncodeIcoOfCanvas,
     .offers = kEverywhere},
    {.name = "gif",
     .extensions = kGif,
     .display_name = "GIF",
     .decode = Raster<DecodeGif>,
     .encode = WithoutSettings<EncodeGif>,
     .offers = kLaterOutput,
     // The palette's indices, its histogram and the dithering's error rows: about 5.0 bytes.
     .encoder_bytes_per_pixel = 6,
     .output_rank = kLaterWriter,
     .read_frames = ReadGifFrames,
     .write_frames = GifFrames},
    {.name = "tiff",
     .extensions = kTiff,
     .display_name = "TIFF",
     .decode = Raster<DecodeTiff>,
     .encode = WithMetadata<EncodeTiff>,
     .offers = kLaterOutput,
     .read_metadata = ReadTiffMetadata,
     .metadata_kept = kAllMetadata,
     // The predicted strips and their compressed copies, on several threads: about 7.5 bytes.
     .encoder_bytes_per_pixel = 8,
     .output_rank = kLaterWriter},
    {.name = "wmf",
     .extensions = kWmf,
     .display_name = "WMF",
     .decode = DecodeWmf,
     .offers = kOfferedForDrop},
    {.name = "emf",
     .extensions = kEmf,
     .display_name = "EMF",
     .decode = DecodeEmf,
     .offers = kOfferedForDrop},
    {.name = "webp",
     .extensions = kWebp,
     .display_name = "WebP",
     .decode = Raster<DecodeWebp>,
     .encode = WithQuality<EncodeWebp>,
     .offers = kDropAndOutput,
     .decode_reduced = Reduced<DecodeWebpReduced>,
     .read_metadata = ReadWebpMetadata,
     .settings = kLossy,
     .metadata_kept = kAllMetadata,
     // Its ARGB and YUV copies, the analysis and the growing file: about 9.3 bytes.
     .encoder_bytes_per_pixel = 10,
     .quality_size_curve = kWebpSizes,
     .read_frames = ReadWebpFrames,
     .write_frames = WebpFrames},
    // HEIC is offered by its usual extension; a .heif or .hif photo kept in its format is
    // written as HEIC under its own.
    {.name = "heif",
     .extensions = kHeif,
     .display_name = "HEIF",
     .decode = Raster<DecodeHeif>,
     .encode = WithQuality<EncodeHeic>,
     .offers = kLaterOutput,
     .read_metadata = ReadHeifMetadata,
     .settings = kLossy,
     .metadata_kept = kAllMetadata,
     // The interleaved plane, libheif's YUV planes and x265's frames: about 23.0 bytes.
     .encoder_bytes_per_pixel = 25,
     .output_rank = kLaterWriter,
     .output_extensions = kHeic},
    {.name = "avif",
     .extensions = kAvif,
     .display_name = "AVIF",
     .decode = Raster<DecodeHeif>,
     .encode = WithQuality<EncodeAvif>,
     .offers = kDropAndOutput,
     .read_metadata = ReadHeifMetadata,
     .settings = kLossy,
     .metadata_kept = kAllMetadata,
     // The interleaved plane, libheif's YUV planes and the AV1 encoder's frames: about 25.7 bytes.
     .encoder_bytes_per_pixel = 28,
     .quality_size_curve = kAvifSizes},
    // AVIF image sequences: their first frame, or the still image beside the frames. Apart from
    // "avif", which is written, so that no sequence is ever offered as an output format.
    {.name = "avifs",
     .extensions = kAvifs,
     .display_name = "AVIF image sequence",
     .decode = Raster<DecodeHeif>,
     .offers = kOfferedForDrop,
     .read_metadata = ReadHeifMetadata},
    {.name = "jxl",
     .extensions = kJxl,
     .display_name = "JPEG XL",
     .decode = Raster<DecodeJxl>,
     .encode = WithQuality<EncodeJxl>,
     .offers = kLaterOutput,
     .read_metadata = ReadJxlMetadata,
     .settings = kLossy,
     .metadata_kept = kAllMetadata,
     // libjxl's float planes and their analysis: about 49.8 bytes lossy, 69.8 lossless.
     .encoder_bytes_per_pixel = 72,
     .output_rank = kLaterWriter},
    {.name = "raw",
     .extensions = kRaw,
     .display_name = "camera raw",
     .decode = Raster<DecodeRaw>,
     .offers = kOfferedForDrop,
     .read_metadata = ReadRawMetadata,
     .decode_preview = DecodeRawPreview},
};

// Folds A to Z alone, by adding 32 ('J' is 74, 'j' is 106), so the result doesn't depend on the
// locale and other bytes must match exactly. Passing both ends to std::equal makes the lengths
// count: "jp" doesn't match "jpg".
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool Picks(const Format& format, Written which) {
  // Rows without an encoder have to go first. They keep no metadata either, so kKeepingNoMetadata
  // would otherwise pick read-only formats such as WMF.
  if (format.encode == nullptr) return false;
  switch (which) {
    case Written::kAll:
      return true;
    case Written::kTakingQuality:
      return format.Takes(EncodeSetting::kQuality);
    case Written::kKeepingMetadata:
      return format.metadata_kept != 0;
    case Written::kKeepingNoMetadata:
      return format.metadata_kept == 0;
  }
  // Reached just for a value outside the enumeration, as the switch returns for each of its
  // members.
  return false;
}

}  // namespace

// The result points into the array behind `settings`, so for a row of the table it stays valid
// throughout the run. Takes relies on null meaning that the setting isn't listed.
const SettingRange* Format::Setting(EncodeSetting setting) const {
  for (const SettingRange& range : settings) {
    if (range.setting == setting) return &range;
  }
  return nullptr;
}

std::span<const Format> Formats() { return kFormats; }

std::vector<const Format*> OutputFormats() {
  std::vector<const Format*> formats;
  for (const Format& format : kFormats) {
    if (format.OfferedIn(kOfferedAsOutput)) formats.push_back(&format);
  }
  // The sort must be stable to keep table order within a rank. Rank 0 gives PNG, JPEG, BMP, ICO,
  // WebP and AVIF, then rank 1 gives GIF, TIFF, HEIF and JPEG XL, although GIF and TIFF stand
  // before WebP in the table.
  std::stable_sort(formats.begin(), formats.end(), [](const Format* a, const Format* b) {
    return a->output_rank < b->output_rank;
  });
  return formats;
}

// "JPG" finds the jpeg row and "hif" the heif row. An extension with its dot still on, or an empty
// one, matches no row.
const Format* FindFormat(std::string_view extension) {
  for (const Format& format : kFormats) {
    for (const std::string_view known : format.extensions) {
      if (EqualIgnoringAsciiCase(extension, known)) return &format;
    }
  }
  return nullptr;
}

const Format* FormatOfFile(const std::string& path) {
  const std::string extension = ExtractFileExt(path);
  // The extension comes with its dot, which substr(1) drops. The test for empty has to come first,
  // since substr(1) of an empty view throws. The view looks into the local string, which outlives
  // the search; the returned row doesn't depend on it.
  return extension.empty() ? nullptr : FindFormat(std::string_view(extension).substr(1));
}

// The separator is chosen before each item after the first: for a, b and c, item 1 gets ", " and
// item 2, being the last, gets " and ". One item comes back alone, and no items give an empty
// string.
std::string SentenceList(std::span<const std::string> items, std::string_view last) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && i + 1 == items.size()) {
      list.append(" ").append(last).append(" ");
    } else if (i > 0) {
      list.append(", ");
    }
    list.append(items[i]);
  }
  return list;
}

// Starts from OutputFormats, so a format with an encoder that isn't offered as output would be
// left out. With kKeepingNoMetadata the result is "BMP, ICO and GIF". If nothing is picked, the
// string is empty.
std::string WrittenFormatNames(Written which, std::string_view last) {
  std::vector<std::string> names;
  for (const Format* format : OutputFormats()) {
    if (Picks(*format, which)) names.emplace_back(format->display_name);
  }
  return SentenceList(names, last);
}

}  // namespace pixtrel::imaging
