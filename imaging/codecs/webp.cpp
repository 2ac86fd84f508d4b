#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "imaging/codecs/metadata_blocks.h"
#include "imaging/codecs/released_by.h"
#include "imaging/codecs/webp.h"
#include "imaging/metadata.h"
#include "imaging/pixel_budget.h"

// WebP through libwebp: a still picture (lossy, lossless, with or without alpha) or the first frame
// of an animation as it shows on the animation's canvas.
//
// libwebp allocates the decoded pixels itself, after it has parsed the headers of the coded data:
// a header that claims a canvas near the pixel limit with almost no data behind it fails there,
// before a gigabyte is asked for, which it would not if we sized our bitmap from the header first.
// The pixels are copied into our bitmap once the decode has succeeded.

namespace pixtrel::imaging {

namespace {

struct DecoderConfigFree {
  void operator()(WebPDecoderConfig* config) const { WebPFreeDecBuffer(&config->output); }
};
using AnimDecoderDelete = ReleasedBy<WebPAnimDecoderDelete>;

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "the coded data is damaged";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "it uses a feature this decoder lacks";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the data is truncated";
    default:
      return "unknown error";
  }
}

[[noreturn]] void ThrowWebpError(VP8StatusCode status) {
  const ImageErrorKind kind = status == VP8_STATUS_OUT_OF_MEMORY ? ImageErrorKind::kOutOfMemory
                              : status == VP8_STATUS_UNSUPPORTED_FEATURE
                                  ? ImageErrorKind::kUnsupported
                                  : ImageErrorKind::kCorrupt;
  throw ImageError(std::string("WebP file cannot be decoded: ") + StatusText(status), kind);
}

// The straight-alpha BGRA rows at `bgra` (rows `stride` bytes apart) as a raster image.
RasterImage FromBgra(const std::uint8_t* bgra, int width, int height, std::size_t stride,
                     bool has_alpha) {
  RasterImage image{Bitmap(width, height, Fill::kNone), Alpha::kNone};
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.pixels.Row(y), bgra + stride * static_cast<std::size_t>(y),
                image.pixels.Stride());
  }
  if (has_alpha && AnyTranslucent(image.pixels)) image.alpha = Alpha::kStraight;
  return image;
}

// The file's features, once it is known to be a WebP file whose picture is not too large.
WebPBitstreamFeatures CheckedFeatures(Bytes data) {
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WEBP", 4) != 0) {
    throw ImageError("Not a WebP file: it does not start with RIFF....WEBP");
  }
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) ThrowWebpError(status);
  CheckPictureSize(features.width, features.height, "WebP image");
  return features;
}

// libwebp's decoder of the frames of `data` (which it keeps pointing to), giving BGRA, and what it
// says of them.
std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> NewAnimDecoder(const WebPData& data,
                                                                   WebPAnimInfo& info) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    throw ImageError("WebP decoder could not start", ImageErrorKind::kUnsupported);
  }
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
    throw ImageError("WebP animation cannot be decoded: its structure is damaged");
  }
  return decoder;
}

RasterImage DecodeFirstFrame(Bytes data) {
  WebPData webp_data{data.data(), data.size()};
  WebPAnimInfo info;
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder =
      NewAnimDecoder(webp_data, info);
  // The animation decoder keeps this frame's canvas and the one before it.
  const MemoryCharge canvases(std::uint64_t{8} * info.canvas_width * info.canvas_height);
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (info.frame_count == 0 || !WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) {
    throw ImageError("WebP animation cannot be decoded: its first frame is damaged");
  }
  const int width = static_cast<int>(info.canvas_width);
  const int height = static_cast<int>(info.canvas_height);
  return FromBgra(frame, width, height, std::size_t{4} * static_cast<std::size_t>(width), true);
}

}  // namespace

RasterImage DecodeWebp(Bytes data) { return DecodeWebpReduced(data, nullptr).image; }

ReducedImage DecodeWebpReduced(Bytes data, const PixelNeed& need) {
  const WebPBitstreamFeatures features = CheckedFeatures(data);
  if (features.has_animation) return {DecodeFirstFrame(data), features.width, features.height};

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    throw ImageError("WebP decoder could not start", ImageErrorKind::kUnsupported);
  }
  config.output.colorspace = MODE_BGRA;
  if (need) {
    // The library scales while it decodes, by an area average that leaves more aliasing than
    // the JPEG's DCT scaling: it keeps a wider margin, the smallest that stayed above 50 dB on
    // the bench photos (2 gave 49.3 dB at 1920 x 1080 from 4000 x 3000), in the photo's shape.
    constexpr double kWebpMargin = 2.5;
    static_assert(kWebpMargin >= kShrinkOnLoadMargin);
    const std::pair<int, int> needed = need(features.width, features.height);
    const double factor =
        kWebpMargin * std::max(static_cast<double>(needed.first) / features.width,
                               static_cast<double>(needed.second) / features.height);
    if (factor < 1.0) {
      config.options.use_scaling = 1;
      config.options.scaled_width =
          std::clamp(static_cast<int>(std::ceil(features.width * factor)), 1, features.width);
      config.options.scaled_height =
          std::clamp(static_cast<int>(std::ceil(features.height * factor)), 1, features.height);
    }
  }
  std::unique_ptr<WebPDecoderConfig, DecoderConfigFree> owned(&config);
  // libwebp decodes into a picture of its own, which is then copied.
  const MemoryCharge decoded_picture(std::uint64_t{4} * static_cast<std::uint64_t>(features.width) *
                                     static_cast<std::uint64_t>(features.height));
  const VP8StatusCode decoded = WebPDecode(data.data(), data.size(), &config);
  if (decoded != VP8_STATUS_OK) ThrowWebpError(decoded);
  const WebPRGBABuffer& rgba = config.output.u.RGBA;
  return {FromBgra(rgba.rgba, config.output.width, config.output.height,
                   static_cast<std::size_t>(rgba.stride), features.has_alpha != 0),
          features.width, features.height};
}

namespace {

using DemuxDelete = ReleasedBy<WebPDemuxDelete>;
using ChunkIteratorRelease = ReleasedBy<WebPDemuxReleaseChunkIterator>;

// The first chunk of `fourcc`, or nothing.
Bytes FirstChunk(WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator iter;
  if (!WebPDemuxGetChunk(demux, fourcc, 1, &iter)) return {};
  std::unique_ptr<WebPChunkIterator, ChunkIteratorRelease> owned(&iter);
  return Bytes(iter.chunk.bytes, iter.chunk.size);
}

}  // namespace

PhotoMetadata ReadWebpMetadata(Bytes data) {
  PhotoMetadata metadata;
  const WebPData webp_data{data.data(), data.size()};
  // The demuxer checks the chunk structure and keeps only where each chunk lies.
  std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&webp_data));
  if (!demux) return metadata;
  metadata.exif = KeptBlock(TiffOfExifBlock(FirstChunk(demux.get(), "EXIF")));
  metadata.icc = KeptBlock(FirstChunk(demux.get(), "ICCP"));
  metadata.xmp = KeptText(FirstChunk(demux.get(), "XMP "));
  return metadata;
}

namespace {

using PictureFree = ReleasedBy<WebPPictureFree>;
using MemoryWriterClear = ReleasedBy<WebPMemoryWriterClear>;
using MuxDelete = ReleasedBy<WebPMuxDelete>;
using DataClear = ReleasedBy<WebPDataClear>;

// The simple file `image` made an extended one that holds the parts of `metadata`; the mux sets
// the VP8X flags of the chunks it adds.
ByteBuffer WithMetadataChunks(const WebPMemoryWriter& image, const PhotoMetadata& metadata) {
  std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
  if (!mux) throw ImageError("WebP encoder: out of memory", ImageErrorKind::kOutOfMemory);
  const WebPData bitstream{image.mem, image.size};
  bool added = WebPMuxSetImage(mux.get(), &bitstream, 1) == WEBP_MUX_OK;
  const auto set = [&](const char* fourcc, const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return;
    const WebPData chunk{bytes, size};
    added = added && WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) == WEBP_MUX_OK;
  };
  set("ICCP", metadata.icc.data(), metadata.icc.size());
  set("EXIF", metadata.exif.data(), metadata.exif.size());
  set("XMP ", reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()), metadata.xmp.size());
  WebPData assembled{nullptr, 0};
  std::unique_ptr<WebPData, DataClear> owned(&assembled);
  if (!added || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
    throw ImageError("WebP encoder could not add the metadata", ImageErrorKind::kUnsupported);
  }
  return ByteBuffer(assembled.bytes, assembled.bytes + assembled.size);
}

}  // namespace

ByteBuffer EncodeWebp(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  if (canvas.Empty()) {
    throw ImageError("Cannot write an empty WebP picture", ImageErrorKind::kUnsupported);
  }
  if (canvas.Width() > WEBP_MAX_DIMENSION || canvas.Height() > WEBP_MAX_DIMENSION) {
    throw ImageError("WebP pictures cannot be wider or higher than 16383 pixels",
                     ImageErrorKind::kTooLarge);
  }
  WebPConfig config;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality))) {
    throw ImageError("WebP encoder could not start", ImageErrorKind::kUnsupported);
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    throw ImageError("WebP encoder could not start", ImageErrorKind::kUnsupported);
  }
  std::unique_ptr<WebPPicture, PictureFree> owned_picture(&picture);
  picture.width = canvas.Width();
  picture.height = canvas.Height();
  // The canvas is opaque: its fourth byte is not alpha, so no alpha plane is written.
  if (!WebPPictureImportBGRX(&picture, canvas.Data(), static_cast<int>(canvas.Stride()))) {
    throw ImageError("WebP encoder: out of memory", ImageErrorKind::kOutOfMemory);
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  std::unique_ptr<WebPMemoryWriter, MemoryWriterClear> owned_writer(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (!WebPEncode(&config, &picture)) {
    throw ImageError("WebP encoder failed (error " + std::to_string(picture.error_code) + ")",
                     picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY
                         ? ImageErrorKind::kOutOfMemory
                         : ImageErrorKind::kUnsupported);
  }
  if (metadata != nullptr && !metadata->Empty()) return WithMetadataChunks(writer, *metadata);
  return ByteBuffer(writer.mem, writer.mem + writer.size);
}

namespace {

class WebpFrames final : public FrameReader {
 public:
  explicit WebpFrames(Bytes data) : data_{data.data(), data.size()} {
    CheckedFeatures(data);
    WebPAnimInfo info;
    decoder_ = NewAnimDecoder(data_, info);
    if (info.frame_count > static_cast<std::uint32_t>(kMaxAnimationFrames)) {
      throw ImageError("WebP animation has " + std::to_string(info.frame_count) +
                           " frames, more than " + std::to_string(kMaxAnimationFrames),
                       ImageErrorKind::kTooLarge);
    }
    width_ = static_cast<int>(info.canvas_width);
    height_ = static_cast<int>(info.canvas_height);
    loops_ = static_cast<int>(info.loop_count);
    // The decoder keeps this frame's canvas and the one before it.
    canvases_.Set(std::uint64_t{8} * info.canvas_width * info.canvas_height);
  }

  std::optional<AnimationFrame> Next() override {
    if (!WebPAnimDecoderHasMoreFrames(decoder_.get())) return std::nullopt;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_.get(), &frame, &timestamp)) {
      throw ImageError("WebP animation cannot be decoded: a frame is damaged");
    }
    // A frame's timestamp is when it ends.
    const int delay = std::max(0, timestamp - timestamp_);
    timestamp_ = timestamp;
    RasterImage image = FromBgra(frame, width_, height_, std::size_t{4} * width_, true);
    image.alpha = Alpha::kStraight;
    return AnimationFrame{std::move(image), delay};
  }

 private:
  WebPData data_;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder_;
  MemoryCharge canvases_;
  int timestamp_ = 0;
};

using AnimEncoderDelete = ReleasedBy<WebPAnimEncoderDelete>;
using WebpDataClear = ReleasedBy<WebPDataClear>;

class WebpFrameWriter final : public FrameWriter {
 public:
  WebpFrameWriter(int width, int height, LoopCount loops, int quality)
      : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
      throw ImageError("Cannot write an empty WebP picture", ImageErrorKind::kUnsupported);
    }
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
      throw ImageError("WebP pictures cannot be wider or higher than 16383 pixels",
                       ImageErrorKind::kTooLarge);
    }
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) ||
        !WebPConfigPreset(&config_, WEBP_PRESET_DEFAULT, static_cast<float>(quality))) {
      throw ImageError("WebP encoder could not start", ImageErrorKind::kUnsupported);
    }
    options.anim_params.loop_count = std::max(0, loops.value_or(1));
    encoder_.reset(WebPAnimEncoderNew(width, height, &options));
    if (!encoder_) throw ImageError("WebP encoder: out of memory", ImageErrorKind::kOutOfMemory);
  }

  void Add(const Bitmap& canvas, int delay_ms) override {
    if (canvas.Width() != width_ || canvas.Height() != height_) {
      throw ImageError("WebP frame of another size than its animation",
                       ImageErrorKind::kUnsupported);
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
      throw ImageError("WebP encoder could not start", ImageErrorKind::kUnsupported);
    }
    std::unique_ptr<WebPPicture, PictureFree> owned(&picture);
    picture.width = width_;
    picture.height = height_;
    picture.use_argb = 1;
    if (!WebPPictureImportBGRX(&picture, canvas.Data(), static_cast<int>(canvas.Stride()))) {
      throw ImageError("WebP encoder: out of memory", ImageErrorKind::kOutOfMemory);
    }
    if (!WebPAnimEncoderAdd(encoder_.get(), &picture, timestamp_, &config_)) {
      Fail();
    }
    timestamp_ += std::max(0, delay_ms);
    ++frames_;
  }

  ByteBuffer Finish() override {
    if (frames_ == 0)
      throw ImageError("WebP animation without frames", ImageErrorKind::kUnsupported);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestamp_, nullptr)) Fail();
    const bool assembled = WebPAnimEncoderAssemble(encoder_.get(), &data) != 0;
    std::unique_ptr<WebPData, WebpDataClear> owned(&data);
    if (!assembled) Fail();
    return ByteBuffer(data.bytes, data.bytes + data.size);
  }

 private:
  [[noreturn]] void Fail() {
    const char* why = WebPAnimEncoderGetError(encoder_.get());
    throw ImageError(std::string("WebP encoder failed: ") + (why != nullptr ? why : "unknown"),
                     ImageErrorKind::kUnsupported);
  }

  int width_;
  int height_;
  WebPConfig config_;
  std::unique_ptr<WebPAnimEncoder, AnimEncoderDelete> encoder_;
  int timestamp_ = 0;
  int frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameReader> ReadWebpFrames(Bytes data) {
  return std::make_unique<WebpFrames>(data);
}

std::unique_ptr<FrameWriter> WriteWebpFrames(int width, int height, LoopCount loops, int quality) {
  return std::make_unique<WebpFrameWriter>(width, height, loops, quality);
}

}  // namespace pixtrel::imaging
