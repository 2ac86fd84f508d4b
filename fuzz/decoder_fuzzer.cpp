// The fuzz target of one photo format: fuzz_<name> decodes with the decoder the table of formats
// has under <name> (PIXTREL_FUZZ_FORMAT, set by the build) and draws what it decoded. Where the
// format's row has a metadata reader, the same input is read for its metadata too, and that is made
// fit for an output as a run keeping it would; a profile found there is used as a run uses it:
// given to the decoder that takes one, and the decoded pixels converted to sRGB through it. Where
// the row has a preview decoder, the preview is decoded and drawn too; where it reads animations,
// the input's frames are read too, each drawn as a run draws them.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "imaging/colour.h"
#include "imaging/formats.h"

#ifndef PIXTREL_FUZZ_FORMAT
#error "PIXTREL_FUZZ_FORMAT names the format this target decodes"
#endif

namespace {

const pixtrel::imaging::Format& FindFormat() {
  for (const pixtrel::imaging::Format& format : pixtrel::imaging::Formats()) {
    if (format.name == PIXTREL_FUZZ_FORMAT) return format;
  }
  std::fprintf(stderr, "no format named '%s' in the table of formats\n", PIXTREL_FUZZ_FORMAT);
  std::abort();
}

const pixtrel::imaging::Format& kFormat = FindFormat();

}  // namespace

// The picture decoded with `icc` where the decoder takes it, converted through it where it fits.
std::unique_ptr<pixtrel::imaging::Picture> DecodeInSrgb(pixtrel::imaging::Bytes data,
                                                        const pixtrel::imaging::ByteBuffer& icc) {
  using namespace pixtrel::imaging;
  std::unique_ptr<Picture> picture = kFormat.decode_with_profile != nullptr
                                         ? kFormat.decode_with_profile(data, nullptr, icc)
                                         : kFormat.decode(data);
  auto* raster = dynamic_cast<RasterPicture*>(picture.get());
  const std::unique_ptr<const SrgbConversion> conversion = SrgbConversion::For(icc);
  if (raster == nullptr || !conversion || !conversion->Fits(raster->Image())) return picture;
  RasterImage image = raster->TakeImage();
  conversion->Apply(image);
  return std::make_unique<RasterPicture>(std::move(image));
}

// Every frame of the input as an animation, each drawn; ImageError is an expected outcome.
void ReadFrames(pixtrel::imaging::Bytes data) {
  using namespace pixtrel::imaging;
  try {
    const std::unique_ptr<FrameReader> reader = kFormat.read_frames(data);
    while (std::optional<AnimationFrame> frame = reader->Next()) {
      pixtrel::fuzz::DrawOnCanvas(RasterPicture(std::move(frame->image)));
    }
  } catch (const ImageError&) {
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (kFormat.read_frames != nullptr) ReadFrames(pixtrel::imaging::Bytes(data, size));
  if (kFormat.decode_preview != nullptr) {
    // The rendering the file holds of itself, as a run with small boxes takes it: whole, and
    // reduced for smooth drawing.
    const pixtrel::imaging::PixelNeed any = [](int, int) { return std::pair{1, 1}; };
    for (const pixtrel::imaging::PixelNeed& reduce : {pixtrel::imaging::PixelNeed(), any}) {
      try {
        const auto preview =
            kFormat.decode_preview(pixtrel::imaging::Bytes(data, size), any, reduce);
        if (preview) pixtrel::fuzz::DrawOnCanvas(*preview);
      } catch (const pixtrel::imaging::ImageError&) {
      }
    }
  }
  if (kFormat.read_metadata != nullptr) {
    const pixtrel::imaging::PhotoMetadata metadata =
        kFormat.read_metadata(pixtrel::imaging::Bytes(data, size));
    for (const bool keep_location : {false, true}) {
      pixtrel::imaging::MetadataForOutput(metadata, 64, 48, keep_location);
    }
    if (!metadata.icc.empty()) {
      return pixtrel::fuzz::DecodeAndDraw(data, size, [&](pixtrel::imaging::Bytes bytes) {
        return DecodeInSrgb(bytes, metadata.icc);
      });
    }
  }
  return pixtrel::fuzz::DecodeAndDraw(data, size, kFormat.decode);
}

// cairo keeps the fonts of drawn text in caches that LeakSanitizer reports as leaked (they stop
// growing at about 1300 blocks, 90 KB, however many fonts are asked for, and
// cairo_debug_reset_static_data does not empty them). Without frame pointers in those libraries
// only their own frames are known, so everything they allocate is left out; the metafile player
// owns every cairo object through CairoPtr, which leaves little of ours to hide there.
//
// libdav1d 1.0 (the AV1 decoder under libheif) leaks a 40-byte block of its own on some damaged
// AV1 data (dav1d_leaks_on_damaged_av1_data.avif); nothing of ours is on that path. LibRaw 0.20
// leaves libjpeg's decompressor behind when the JPEG-coded data of a lossy DNG or a Kodak raw
// breaks off, which shows as libjpeg's blocks alone: left out of the raw target only, so that the
// JPEG target still reports our own.
extern "C" const char* __lsan_default_suppressions() {
  constexpr bool kRaw = std::string_view(PIXTREL_FUZZ_FORMAT) == "raw";
  return kRaw ? "leak:libcairo.so\n"
                "leak:libfontconfig.so\n"
                "leak:libdav1d.so\n"
                "leak:libjpeg.so\n"
              : "leak:libcairo.so\n"
                "leak:libfontconfig.so\n"
                "leak:libdav1d.so\n";
}
