#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <cmath>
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
// canvas by libjxl), turned upright by the file's orientation, as 8-bit samples; and the encoder,
// from pixels or from a JPEG's own coefficients.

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

float JxlDistanceOfQuality(int quality) {
  if (quality >= 100) return 0.0f;
  const double q = std::max(quality, 1);
  const double distance =
      q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25;
  return static_cast<float>(std::min(distance, 25.0));
}

namespace {

using EncoderDestroy = ReleasedBy<JxlEncoderDestroy>;

[[noreturn]] void ThrowEncodeError(JxlEncoder* enc, const char* step) {
  std::string message = std::string("JPEG XL encoder failed: ") + step;
  ImageErrorKind kind = ImageErrorKind::kUnsupported;
  switch (JxlEncoderGetError(enc)) {
    case JXL_ENC_ERR_OOM:
      message += ": out of memory";
      kind = ImageErrorKind::kOutOfMemory;
      break;
    case JXL_ENC_ERR_JBRD:
      message += ": the JPEG cannot be kept for reconstruction";
      break;
    case JXL_ENC_ERR_BAD_INPUT:
      message += ": the input is not valid";
      break;
    case JXL_ENC_ERR_NOT_SUPPORTED:
      message += ": not supported";
      break;
    default:
      break;
  }
  throw ImageError(message, kind);
}

// An encoder with a thread runner sized for a width x height picture, as the decoder has.
struct JxlEncoderWithRunner {
  std::unique_ptr<JxlEncoder, EncoderDestroy> encoder;
  std::unique_ptr<void, RunnerDestroy> runner;

  JxlEncoderWithRunner(std::uint64_t width, std::uint64_t height)
      : encoder(JxlEncoderCreate(nullptr)), runner(JxlResizableParallelRunnerCreate(nullptr)) {
    if (!encoder || !runner ||
        JxlEncoderSetParallelRunner(encoder.get(), JxlResizableParallelRunner, runner.get()) !=
            JXL_ENC_SUCCESS) {
      throw ImageError("JPEG XL encoder could not start", ImageErrorKind::kOutOfMemory);
    }
    const std::uint32_t threads = std::min<std::uint32_t>(
        JxlResizableParallelRunnerSuggestThreads(width, height), UsableCpus());
    if (threads > 1) JxlResizableParallelRunnerSetThreads(runner.get(), threads);
  }
};

ByteBuffer EncodedOutput(JxlEncoder* enc) {
  ByteBuffer out(std::size_t{1} << 16);
  std::size_t used = 0;
  for (;;) {
    std::uint8_t* next = out.data() + used;
    std::size_t avail = out.size() - used;
    const JxlEncoderStatus status = JxlEncoderProcessOutput(enc, &next, &avail);
    used = static_cast<std::size_t>(next - out.data());
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) ThrowEncodeError(enc, "the picture cannot be coded");
    out.resize(out.size() * 2);
  }
  out.resize(used);
  return out;
}

}  // namespace

namespace {

// The picture's size and samples, and the colours they are in: the profile, or else sRGB. Lossless
// keeps the samples as they are, so in their own colour space; lossy goes through libjxl's
// absolute colours.
void DescribePicture(JxlEncoder* enc, const Bitmap& canvas, bool alpha, bool lossless,
                     const PhotoMetadata* metadata) {
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(canvas.Width());
  info.ysize = static_cast<std::uint32_t>(canvas.Height());
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  if (alpha) {
    info.alpha_bits = 8;
    info.num_extra_channels = 1;
  }
  if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the picture's size or layout is refused");
  }
  if (metadata != nullptr && !metadata->icc.empty()) {
    if (JxlEncoderSetICCProfile(enc, metadata->icc.data(), metadata->icc.size()) !=
        JXL_ENC_SUCCESS) {
      ThrowEncodeError(enc, "the colour profile is refused");
    }
    return;
  }
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  if (JxlEncoderSetColorEncoding(enc, &srgb) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the colour space is refused");
  }
}

// The canvas's pixels as libjxl takes them: R, G, B and, with `alpha`, A.
std::vector<std::uint8_t> InterleavedSamples(const Bitmap& canvas, bool alpha) {
  const std::size_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(canvas.Width()) * canvas.Height() *
                                   channels);
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint8_t* in = canvas.Row(y);
    for (int x = 0; x < canvas.Width(); ++x, in += 4, out += channels) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (alpha) out[3] = in[3];
    }
  }
  return pixels;
}

// The EXIF and XMP boxes; the Exif box starts with the offset of the TIFF header in it.
void AddMetadataBoxes(JxlEncoder* enc, const PhotoMetadata& metadata) {
  if (!metadata.exif.empty()) {
    ByteBuffer box(4, 0);
    box.insert(box.end(), metadata.exif.begin(), metadata.exif.end());
    if (JxlEncoderAddBox(enc, "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS) {
      ThrowEncodeError(enc, "the EXIF box is refused");
    }
  }
  if (!metadata.xmp.empty() &&
      JxlEncoderAddBox(enc, "xml ", reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()),
                       metadata.xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the XMP box is refused");
  }
}

}  // namespace

ByteBuffer EncodeJxl(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  if (canvas.Empty())
    throw ImageError("Cannot write an empty JPEG XL picture", ImageErrorKind::kUnsupported);
  const bool lossless = quality >= 100;
  const bool alpha = AnyTranslucent(canvas);
  JxlEncoderWithRunner coder(canvas.Width(), canvas.Height());
  JxlEncoder* enc = coder.encoder.get();
  DescribePicture(enc, canvas, alpha, lossless, metadata);
  const bool with_boxes =
      metadata != nullptr && (!metadata->exif.empty() || !metadata->xmp.empty());
  if (with_boxes && JxlEncoderUseBoxes(enc) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "metadata boxes are refused");
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
  if (settings == nullptr ||
      JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT,
                                       lossless ? kJxlLosslessEffort : kJxlLossyEffort) !=
          JXL_ENC_SUCCESS ||
      (lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE)
                : JxlEncoderSetFrameDistance(settings, JxlDistanceOfQuality(quality))) !=
          JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the settings are refused");
  }
  const std::vector<std::uint8_t> pixels = InterleavedSamples(canvas, alpha);
  const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the picture is refused");
  }
  if (with_boxes) AddMetadataBoxes(enc, *metadata);
  JxlEncoderCloseInput(enc);
  return EncodedOutput(enc);
}

ByteBuffer TranscodeJpegToJxl(Bytes jpeg, int width, int height) {
  JxlEncoderWithRunner coder(static_cast<std::uint64_t>(std::max(width, 1)),
                             static_cast<std::uint64_t>(std::max(height, 1)));
  JxlEncoder* enc = coder.encoder.get();
  if (JxlEncoderStoreJPEGMetadata(enc, JXL_TRUE) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the JPEG cannot be kept for reconstruction");
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
  if (settings == nullptr ||
      JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kJxlLossyEffort) !=
          JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the settings are refused");
  }
  if (JxlEncoderAddJPEGFrame(settings, jpeg.data(), jpeg.size()) != JXL_ENC_SUCCESS) {
    ThrowEncodeError(enc, "the JPEG is refused");
  }
  JxlEncoderCloseInput(enc);
  return EncodedOutput(enc);
}

}  // namespace pixtrel::imaging
