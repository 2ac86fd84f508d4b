#include "imaging/formats.h"

#include <algorithm>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/gif.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/ico.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/tiff.h"
#include "imaging/codecs/webp.h"
#include "imaging/metafile/metafile.h"
#include "imaging/paths.h"

namespace pixtrel::imaging {

namespace {

template <RasterImage (*Decode)(Bytes)>
std::unique_ptr<Picture> Raster(Bytes data) {
  return std::make_unique<RasterPicture>(Decode(data));
}

// The table's encoders all take the settings; the formats without any leave them aside.
template <ByteBuffer (*Encode)(const Bitmap&)>
ByteBuffer WithoutSettings(const Bitmap& canvas, const EncodeSettings&) {
  return Encode(canvas);
}

template <ReducedImage (*Decode)(Bytes, const PixelNeed&)>
std::unique_ptr<Picture> Reduced(Bytes data, const PixelNeed& need) {
  ReducedImage reduced = Decode(data, need);
  return std::make_unique<RasterPicture>(std::move(reduced.image), reduced.width, reduced.height);
}

std::unique_ptr<Picture> JpegWithProfile(Bytes data, const PixelNeed& need, Bytes icc) {
  ReducedImage reduced = DecodeJpegReduced(data, need, icc);
  return std::make_unique<RasterPicture>(std::move(reduced.image), reduced.width, reduced.height);
}

ByteBuffer EncodeIcoOfCanvas(const Bitmap& canvas) { return EncodeIco(BitmapToIcon(canvas)); }

// The formats that hold metadata take it; the lossy ones take the quality too.
template <ByteBuffer (*Encode)(const Bitmap&, const PhotoMetadata*)>
ByteBuffer WithMetadata(const Bitmap& canvas, const EncodeSettings& settings) {
  return Encode(canvas, settings.metadata);
}
template <ByteBuffer (*Encode)(const Bitmap&, int quality, const PhotoMetadata*)>
ByteBuffer WithQuality(const Bitmap& canvas, const EncodeSettings& settings) {
  return Encode(canvas, settings.quality, settings.metadata);
}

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
constexpr std::string_view kAvif[] = {"avif"};
constexpr std::string_view kAvifs[] = {"avifs"};
constexpr std::string_view kJxl[] = {"jxl"};

constexpr unsigned kEverywhere = kOfferedInOpenDialog | kOfferedForDrop | kOfferedAsOutput;
constexpr unsigned kDropAndOutput = kOfferedForDrop | kOfferedAsOutput;

// The dialogs list the formats in this order.
// name, extensions, open dialog caption, decoder, encoder, where offered, reduced decoder, encodes
// colour only, metadata reader, keeps metadata, decoder with the profile
constexpr Format kFormats[] = {
    {"png", kPng, "Portable Network Graphics", Raster<DecodePng>, WithMetadata<EncodePng>,
     kEverywhere, nullptr, true, ReadPngMetadata, true},
    {"jpeg", kJpeg, "JPEG Image File", Raster<DecodeJpeg>, WithQuality<EncodeJpeg>, kEverywhere,
     Reduced<DecodeJpegReduced>, true, ReadJpegMetadata, true, JpegWithProfile},
    {"bmp", kBmp, "Bitmaps", Raster<DecodeBmp>, WithoutSettings<EncodeBmp>, kEverywhere},
    {"ico", kIco, "Icons", Raster<DecodeIco>, WithoutSettings<EncodeIcoOfCanvas>,
     kOfferedInOpenDialog | kOfferedForDrop | kOfferedAsOutput},
    {"gif", kGif, "", Raster<DecodeGif>, nullptr, kOfferedForDrop},
    {"tiff", kTiff, "", Raster<DecodeTiff>, nullptr, kOfferedForDrop, nullptr, false,
     ReadTiffMetadata},
    {"wmf", kWmf, "", DecodeWmf, nullptr, kOfferedForDrop},
    {"emf", kEmf, "", DecodeEmf, nullptr, kOfferedForDrop},
    {"webp", kWebp, "", Raster<DecodeWebp>, WithQuality<EncodeWebp>, kDropAndOutput,
     Reduced<DecodeWebpReduced>, false, ReadWebpMetadata, true},
    {"heif", kHeif, "", Raster<DecodeHeif>, nullptr, kOfferedForDrop, nullptr, false,
     ReadHeifMetadata},
    {"avif", kAvif, "", Raster<DecodeHeif>, WithQuality<EncodeAvif>, kDropAndOutput, nullptr, false,
     ReadHeifMetadata, true},
    // AVIF image sequences: their first frame, or the still image beside the frames. Apart from
    // "avif", which is written, so that no sequence is ever offered as an output format.
    {"avifs", kAvifs, "", Raster<DecodeHeif>, nullptr, kOfferedForDrop, nullptr, false,
     ReadHeifMetadata},
    {"jxl", kJxl, "", Raster<DecodeJxl>, nullptr, kOfferedForDrop, nullptr, false, ReadJxlMetadata},
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const Format> Formats() { return kFormats; }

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
  return extension.empty() ? nullptr : FindFormat(std::string_view(extension).substr(1));
}

}  // namespace pixtrel::imaging
