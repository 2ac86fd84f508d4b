#include "imaging/formats.h"

#include <algorithm>

namespace pixtrel::imaging {

namespace {

template <RasterImage (*Decode)(Bytes)>
std::unique_ptr<Picture> Raster(Bytes data) {
  return std::make_unique<RasterPicture>(Decode(data));
}

ByteBuffer EncodeIcoOfCanvas(const Bitmap& canvas) { return EncodeIco(BitmapToIcon(canvas)); }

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
constexpr std::string_view kJxl[] = {"jxl"};

constexpr unsigned kEverywhere = kOfferedInOpenDialog | kOfferedForDrop | kOfferedAsOutput;
constexpr unsigned kDropAndOutput = kOfferedForDrop | kOfferedAsOutput;

// The dialogs list the formats in this order.
// name, extensions, open dialog caption, decoder, encoder, where offered
constexpr Format kFormats[] = {
    {"png", kPng, "Portable Network Graphics", Raster<DecodePng>, EncodePng, kEverywhere},
    {"jpeg", kJpeg, "JPEG Image File", Raster<DecodeJpeg>, EncodeJpeg, kEverywhere},
    {"bmp", kBmp, "Bitmaps", Raster<DecodeBmp>, EncodeBmp, kEverywhere},
    {"ico", kIco, "Icons", Raster<DecodeIco>, EncodeIcoOfCanvas,
     kOfferedInOpenDialog | kOfferedForDrop | kOfferedAsOutput},
    {"gif", kGif, "", Raster<DecodeGif>, nullptr, kOfferedForDrop},
    {"tiff", kTiff, "", Raster<DecodeTiff>, nullptr, kOfferedForDrop},
    {"wmf", kWmf, "", DecodeWmf, nullptr, kOfferedForDrop},
    {"emf", kEmf, "", DecodeEmf, nullptr, kOfferedForDrop},
    {"webp", kWebp, "", Raster<DecodeWebp>, EncodeWebp, kDropAndOutput},
    {"heif", kHeif, "", Raster<DecodeHeif>, nullptr, kOfferedForDrop},
    {"avif", kAvif, "", Raster<DecodeHeif>, EncodeAvif, kDropAndOutput},
    {"jxl", kJxl, "", Raster<DecodeJxl>, nullptr, kOfferedForDrop},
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

}  // namespace pixtrel::imaging
