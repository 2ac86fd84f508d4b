#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codecs/jxl.h"
#include "imaging/codecs/metadata_blocks.h"
#include "imaging/codecs/released_by.h"
#include "imaging/metadata.h"
#include "imaging/process_limits.h"

// JPEG XL through libjxl: the first frame as displayed (an animation's frames are blended onto its
// canvas by libjxl), turned upright by the file's orientation, as 8-bit samples.

namespace pixtrel::imaging {

namespace {

using DecoderDestroy = ReleasedBy<JxlDecoderDestroy>;
using RunnerDestroy = ReleasedBy<JxlResizableParallelRunnerDestroy>;

[[noreturn]] void ThrowJxlError(const char* reason) {
  throw ImageError(std::string("JPEG XL file cannot be decoded: ") + reason);
}

// An image stored in absolute colours (XYB) with a profile of its own is handed out as linear sRGB
// unless asked otherwise, which 8-bit samples shown as sRGB would make far too dark: ask for sRGB.
// Images kept in their own colour space are handed out in it whatever is asked. Called at the
// colour encoding event, by the decoder and by the metadata reader alike, so that the profile the
// reader gives describes the pixels the decoder gives.
void PreferSrgb(JxlDecoder* dec) {
  JxlBasicInfo info{};
  if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS || info.uses_original_profile) return;
  JxlColorEncoding srgb{};
  srgb.color_space = info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
  srgb.white_point = JXL_WHITE_POINT_D65;
  srgb.primaries = JXL_PRIMARIES_SRGB;
  srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
  srgb.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
  JxlDecoderSetPreferredColorProfile(dec, &srgb);
}

}  // namespace

RasterImage DecodeJxl(Bytes data) {
  const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) {
    if (signature == JXL_SIG_NOT_ENOUGH_BYTES) ThrowJxlError("the data is truncated");
    throw ImageError("Not a JPEG XL file: it has no JPEG XL signature");
  }
  std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) throw ImageError("JPEG XL decoder could not start", ImageErrorKind::kOutOfMemory);
  JxlDecoder* dec = decoder.get();
  // The runner works on the calling thread until it is given threads, which only a picture large
  // enough to gain from them gets.
  std::unique_ptr<void, RunnerDestroy> runner(JxlResizableParallelRunnerCreate(nullptr));
  if (!runner ||
      JxlDecoderSetParallelRunner(dec, JxlResizableParallelRunner, runner.get()) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS) {
    throw ImageError("JPEG XL decoder could not start", ImageErrorKind::kOutOfMemory);
  }
  JxlDecoderCloseInput(dec);

  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  JxlBasicInfo info{};
  RasterImage result;
  bool have_info = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) ThrowJxlError("bad header");
        CheckPictureSize(info.xsize, info.ysize, "JPEG XL image");
        const std::uint32_t threads = std::min<std::uint32_t>(
            JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize), UsableCpus());
        if (threads > 1) JxlResizableParallelRunnerSetThreads(runner.get(), threads);
        have_info = true;
        break;
      }
      case JXL_DEC_COLOR_ENCODING:
        PreferSrgb(dec);
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        if (!have_info) ThrowJxlError("the image comes before its header");
        // Orientations 5-8 swap the sides of what libjxl hands back.
        const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
        const int width = static_cast<int>(transposed ? info.ysize : info.xsize);
        const int height = static_cast<int>(transposed ? info.xsize : info.ysize);
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS) {
          ThrowJxlError("bad image size");
        }
        result.pixels.SetSize(width, height, Fill::kNone);
        if (size != result.pixels.Stride() * static_cast<std::size_t>(height) ||
            JxlDecoderSetImageOutBuffer(dec, &format, result.pixels.Data(), size) !=
                JXL_DEC_SUCCESS) {
          ThrowJxlError("bad image size");
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE: {
        if (result.pixels.Empty()) ThrowJxlError("no image was decoded");
        // libjxl gives R, G, B, A; ours are B, G, R, A.
        std::uint8_t* p = result.pixels.Data();
        const std::size_t count =
            static_cast<std::size_t>(result.pixels.Width()) * result.pixels.Height();
        for (std::size_t i = 0; i < count; ++i, p += 4) std::swap(p[0], p[2]);
        if (info.alpha_bits > 0 && AnyTranslucent(result.pixels)) {
          result.alpha = info.alpha_premultiplied ? Alpha::kPremultiplied : Alpha::kStraight;
        }
        return result;
      }
      case JXL_DEC_NEED_MORE_INPUT:
        ThrowJxlError("the data is truncated");
      case JXL_DEC_SUCCESS:
        ThrowJxlError("it holds no image");
      case JXL_DEC_ERROR:
        ThrowJxlError("the coded data is damaged");
      default:
        ThrowJxlError("unexpected decoder state");
    }
  }
}

namespace {

// sRGB as it is stated in the codestream (the colours our pixels are taken to be in anyway); a
// grey image of sRGB's white and curve is decoded to the same RGB.
bool IsSrgb(const JxlColorEncoding& c) {
  const bool rgb = c.color_space == JXL_COLOR_SPACE_RGB && c.primaries == JXL_PRIMARIES_SRGB;
  return (rgb || c.color_space == JXL_COLOR_SPACE_GRAY) && c.white_point == JXL_WHITE_POINT_D65 &&
         c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// DecodeJxl's pixels are sRGB where libjxl has a choice (see PreferSrgb), else in the image's own
// colour space: the profile of the decoded data.
ByteBuffer IccOfDecodedPixels(const JxlDecoder* dec) {
  JxlColorEncoding encoding{};
  if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
          JXL_DEC_SUCCESS &&
      IsSrgb(encoding)) {
    return {};
  }
  std::size_t size = 0;
  if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
          JXL_DEC_SUCCESS ||
      size == 0 || size > kMaxMetadataBytes) {
    return {};
  }
  ByteBuffer icc(size);
  if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(),
                                     size) != JXL_DEC_SUCCESS) {
    return {};
  }
  return icc;
}

// A box being read into memory: libjxl fills `bytes` and asks for more room while the box (once
// decompressed, for a "brob" box) goes on.
struct BoxReader {
  enum class Kind { kNone, kExif, kXmp } kind = Kind::kNone;
  ByteBuffer bytes;

  bool Start(JxlDecoder* dec, Kind what, std::size_t raw_size) {
    kind = what;
    bytes.resize(std::min<std::size_t>(std::max<std::size_t>(raw_size, 4096), kMaxMetadataBytes));
    return JxlDecoderSetBoxBuffer(dec, bytes.data(), bytes.size()) == JXL_DEC_SUCCESS;
  }

  // Doubles the room, up to kMaxMetadataBytes. Beyond that the box is dropped and no buffer is
  // set, so libjxl skips the rest of it and goes on to the next box. False when there was no box
  // being read or libjxl refuses the buffer.
  bool Grow(JxlDecoder* dec) {
    if (kind == Kind::kNone) return false;
    const std::size_t left = JxlDecoderReleaseBoxBuffer(dec);
    const std::size_t filled = bytes.size() - left;
    if (bytes.size() >= kMaxMetadataBytes) {
      kind = Kind::kNone;
      bytes.clear();
      return true;
    }
    bytes.resize(std::min(bytes.size() * 2, kMaxMetadataBytes));
    return JxlDecoderSetBoxBuffer(dec, bytes.data() + filled, bytes.size() - filled) ==
           JXL_DEC_SUCCESS;
  }

  // Takes what the finished box holds into `metadata`.
  void Finish(JxlDecoder* dec, PhotoMetadata& metadata) {
    if (kind == Kind::kNone) return;
    const std::size_t left = JxlDecoderReleaseBoxBuffer(dec);
    const Bytes box = Bytes(bytes).first(bytes.size() - left);
    if (kind == Kind::kExif) {
      metadata.exif = KeptBlock(TiffOfExifItem(box));
    } else {
      metadata.xmp = KeptText(box);
    }
    kind = Kind::kNone;
    bytes.clear();
  }
};

}  // namespace

PhotoMetadata ReadJxlMetadata(Bytes data) {
  PhotoMetadata metadata;
  const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) return metadata;
  std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) return metadata;
  JxlDecoder* dec = decoder.get();
  // No frame is asked for, so libjxl reads the headers and then skips over the image data to the
  // boxes after it.
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
      JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS) {
    return metadata;
  }
  JxlDecoderCloseInput(dec);
  BoxReader box;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (status == JXL_DEC_COLOR_ENCODING) {
      PreferSrgb(dec);
      metadata.icc = IccOfDecodedPixels(dec);
    } else if (status == JXL_DEC_BOX) {
      box.Finish(dec, metadata);
      JxlBoxType type = {};
      std::uint64_t raw_size = 0;
      if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) != JXL_DEC_SUCCESS ||
          JxlDecoderGetBoxSizeRaw(dec, &raw_size) != JXL_DEC_SUCCESS) {
        break;
      }
      using Kind = BoxReader::Kind;
      Kind kind = Kind::kNone;
      if (std::memcmp(type, "Exif", 4) == 0 && metadata.exif.empty()) kind = Kind::kExif;
      if (std::memcmp(type, "xml ", 4) == 0 && metadata.xmp.empty()) kind = Kind::kXmp;
      if (kind != Kind::kNone && raw_size <= kMaxMetadataBytes &&
          !box.Start(dec, kind, static_cast<std::size_t>(raw_size))) {
        break;
      }
    } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
      if (!box.Grow(dec)) break;
    } else {
      // Done, or damaged or cut short: what was read so far stands.
      if (status == JXL_DEC_SUCCESS) box.Finish(dec, metadata);
      break;
    }
  }
  return metadata;
}

}  // namespace pixtrel::imaging
