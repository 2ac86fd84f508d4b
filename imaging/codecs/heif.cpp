#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "imaging/codecs/heif.h"
#include "imaging/codecs/heif_items.h"
#include "imaging/codecs/released_by.h"
#include "imaging/metadata.h"
#include "imaging/pixel_budget.h"
#include "imaging/process_limits.h"

// HEIC, HEIF and AVIF through libheif: the primary image (heif_items.h says which image that is
// when the file names none), with grids assembled by libheif, overlays composed here from their
// inputs, and the container's rotation, mirror and crop applied: by libheif to 8-bit pictures, here
// to deeper ones once they are 8 bits. Samples deeper than 8 bits keep their top 8 bits. EXIF
// orientation is not applied: in these files the container's own properties turn the picture.

namespace pixtrel::imaging {

namespace {

using ContextFree = ReleasedBy<heif_context_free>;
using HandleRelease = ReleasedBy<heif_image_handle_release>;
using ImageRelease = ReleasedBy<heif_image_release>;
using OptionsFree = ReleasedBy<heif_decoding_options_free>;

// Throws ImageError("<reason>: <libheif's message>") unless `error` is heif_error_Ok: of the kind
// libheif's code says, or `otherwise` where it says none of ours.
void ThrowOnError(const heif_error& error, const std::string& reason,
                  ImageErrorKind otherwise = ImageErrorKind::kCorrupt) {
  if (error.code == heif_error_Ok) return;
  std::string message = reason;
  if (error.message != nullptr && error.message[0] != '\0') {
    message += std::string(": ") + error.message;
  }
  ImageErrorKind kind = otherwise;
  if (error.code == heif_error_Memory_allocation_error) {
    kind = ImageErrorKind::kOutOfMemory;
  } else if (error.code == heif_error_Unsupported_feature ||
             error.code == heif_error_Unsupported_filetype) {
    kind = ImageErrorKind::kUnsupported;
  } else if (error.subcode == heif_suberror_Security_limit_exceeded) {
    kind = ImageErrorKind::kTooLarge;
  }
  throw ImageError(message, kind);
}

// libheif bounds images by their sides alone and refuses a side equal to its limit. While it reads
// the file's structure the limit is the longest side our pixel limit admits (a picture one pixel
// high); nothing is allocated by size then. Before decoding it becomes the longest side the primary
// image's own size (checked against the pixel limit) may be coded with, so that libheif assembles
// no grid and takes no decoded picture larger.
constexpr int kReadingSideLimit = kMaxPixels >= std::numeric_limits<int>::max()
                                      ? std::numeric_limits<int>::max()
                                      : static_cast<int>(kMaxPixels) + 1;

// 8-bit R, G, B[, A] to our B, G, R, A.
template <int kChannels>
void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width) {
  for (int x = 0; x < width; ++x, in += kChannels, out += 4) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = kChannels == 4 ? in[3] : 0xFF;
  }
}

// Samples of 2 little-endian bytes holding `shift` + 8 significant bits keep their top 8 bits.
void ConvertWideRow(const std::uint8_t* in, std::uint8_t* out, int width, int channels, int shift) {
  for (int x = 0; x < width; ++x, out += 4) {
    std::uint8_t s[4] = {0, 0, 0, 0xFF};
    for (int c = 0; c < channels; ++c, in += 2) {
      s[c] = static_cast<std::uint8_t>(LoadU16Le(in) >> shift);
    }
    out[0] = s[2];
    out[1] = s[1];
    out[2] = s[0];
    out[3] = s[3];
  }
}

// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsWorthASecondThread = std::int64_t{1} << 20;

// Runs work(first_row, end_row) over rows [0, height): for a large picture the lower half on a
// second thread, as most of the time there goes to first touches of the new bitmap's pages.
template <typename Work>
void RunOnRowHalves(int height, std::int64_t pixels, const Work& work) {
  const int half = height / 2;
  std::thread lower;
  if (pixels >= kPixelsWorthASecondThread && UsableCpus() > 1) {
    try {
      lower = std::thread(work, half, height);
    } catch (const std::system_error&) {
    }
  }
  work(0, lower.joinable() ? half : height);
  if (lower.joinable()) lower.join();
}

// Throws ImageError("HEIF file not supported: <libheif's message>") for what libheif says it cannot
// do, so that no file is called damaged for a limit of the library, and ImageError("HEIF file
// cannot be decoded: <what>: <libheif's message>") for everything else.
void ThrowOnDecodeError(const heif_error& error, const char* what) {
  if (error.code == heif_error_Unsupported_feature ||
      error.code == heif_error_Unsupported_filetype) {
    ThrowOnError(error, "HEIF file not supported");
  }
  ThrowOnError(error, std::string("HEIF file cannot be decoded: ") + what);
}

// libheif's rounding of a clean aperture, so that a crop made here takes the pixels libheif's own
// takes: fractions as libheif keeps them, rounded as it rounds them. Terms of 32-bit fractions
// multiplied out need more than 64 bits.
__extension__ using Wide = __int128;

struct Fraction {
  Wide n = 0;
  Wide d = 1;
  Fraction operator+(const Fraction& b) const {
    return d == b.d ? Fraction{n + b.n, d} : Fraction{n * b.d + b.n * d, d * b.d};
  }
  Fraction operator-(const Fraction& b) const {
    return d == b.d ? Fraction{n - b.n, d} : Fraction{n * b.d - b.n * d, d * b.d};
  }
  Fraction operator+(Wide v) const { return {n + v * d, d}; }
  Fraction operator-(Wide v) const { return {n - v * d, d}; }
  Fraction operator/(Wide v) const { return {n, d * v}; }
  Wide RoundDown() const { return n / d; }
  Wide Round() const { return (n + d / 2) / d; }
};

RasterImage Crop(const RasterImage& image, const HeifTransform& crop) {
  const int w = image.pixels.Width(), h = image.pixels.Height();
  const Fraction width{crop.aperture[0], crop.aperture[1]};
  const Fraction height{crop.aperture[2], crop.aperture[3]};
  const Fraction x_offset{crop.aperture[4], crop.aperture[5]};
  const Fraction y_offset{crop.aperture[6], crop.aperture[7]};
  Wide left = (x_offset + Fraction{w - 1, 2} - (width - 1) / 2).RoundDown();
  Wide right = (width - 1 + left).Round();
  Wide top = (y_offset + Fraction{h - 1, 2} - (height - 1) / 2).Round();
  Wide bottom = (height - 1 + top).Round();
  left = std::max<Wide>(left, 0), top = std::max<Wide>(top, 0);
  right = std::min<Wide>(right, w - 1), bottom = std::min<Wide>(bottom, h - 1);
  if (left > right || top > bottom) {
    throw ImageError("HEIF file cannot be decoded: its crop leaves no pixel");
  }
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  const int cw = static_cast<int>(right) - x0 + 1, ch = static_cast<int>(bottom) - y0 + 1;
  RasterImage out{Bitmap(cw, ch, Fill::kNone), image.alpha};
  for (int y = 0; y < ch; ++y) {
    const std::uint8_t* in = image.pixels.Pixel(x0, y0 + y);
    std::copy(in, in + 4 * static_cast<std::size_t>(cw), out.pixels.Row(y));
  }
  return out;
}

RasterImage Turn(const RasterImage& image, const HeifTransform& turn) {
  const int w = image.pixels.Width(), h = image.pixels.Height();
  const bool mirror = turn.kind == HeifTransform::Kind::kMirror;
  const int quarters = mirror ? 0 : turn.value & 3;
  if (!mirror && quarters == 0) return image;
  const bool swap = quarters % 2 == 1;
  RasterImage out{Bitmap(swap ? h : w, swap ? w : h, Fill::kNone), image.alpha};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = image.pixels.Row(y);
    for (int x = 0; x < w; ++x, in += 4) {
      int ox = x, oy = y;
      if (mirror) {
        (turn.value == 1 ? ox : oy) = turn.value == 1 ? w - 1 - x : h - 1 - y;
      } else if (quarters == 1) {
        ox = y, oy = w - 1 - x;
      } else if (quarters == 2) {
        ox = w - 1 - x, oy = h - 1 - y;
      } else {
        ox = h - 1 - y, oy = x;
      }
      std::copy(in, in + 4, out.pixels.Pixel(ox, oy));
    }
  }
  return out;
}

RasterImage Transformed(RasterImage image, const std::vector<HeifTransform>& transforms) {
  for (const HeifTransform& transform : transforms) {
    image = transform.kind == HeifTransform::Kind::kCleanAperture ? Crop(image, transform)
                                                                  : Turn(image, transform);
  }
  return image;
}

// Decodes the image of `handle`. libheif 1.15 mirrors no picture deeper than 8 bits, so those are
// decoded untransformed and turned here once they are 8 bits.
RasterImage DecodeHandle(heif_context* context, const heif_image_handle* handle,
                         const std::vector<HeifTransform>& transforms) {
  const int stated_width = heif_image_handle_get_ispe_width(handle);
  const int stated_height = heif_image_handle_get_ispe_height(handle);
  CheckPictureSize(stated_width, stated_height, "HEIF image");
  CheckPictureSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                   "HEIF image");
  heif_context_set_maximum_image_size_limit(
      context,
      static_cast<int>(std::min<std::int64_t>(
          LongestCodedSide(std::max(stated_width, stated_height)) + 1, kReadingSideLimit)));

  const bool has_alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
  // Without a stated depth (no pixi and no parameter sets libheif can read) libheif still hands the
  // stream to the decoder, which has then been seen to take gigabytes and half a minute.
  if (bits < 1 || bits > 16) {
    throw ImageError("HEIF file cannot be decoded: its bit depth is not stated");
  }
  const bool wide = bits > 8;
  const heif_chroma chroma =
      wide ? (has_alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (has_alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);

  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw ImageError("HEIF decoder could not start", ImageErrorKind::kOutOfMemory);
  options->convert_hdr_to_8bit = 0;
  options->ignore_transformations = wide ? 1 : 0;
  // libheif decodes into planes of its own and converts them into an interleaved image before we
  // copy it: about five bytes a pixel at 8 bits (measured: 3.9 on a 6000 x 4000 AVIF), twice at
  // more.
  const MemoryCharge library_image(std::uint64_t{wide ? 10u : 5u} *
                                   static_cast<std::uint64_t>(stated_width) *
                                   static_cast<std::uint64_t>(stated_height));
  heif_image* raw_image = nullptr;
  ThrowOnDecodeError(
      heif_decode_image(handle, &raw_image, heif_colorspace_RGB, chroma, options.get()),
      "its image data is damaged");
  std::unique_ptr<heif_image, ImageRelease> image(raw_image);

  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  CheckPictureSize(width, height, "HEIF image");
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr || stride <= 0) {
    throw ImageError("HEIF file cannot be decoded: the decoder gave no pixels");
  }

  const int channels = has_alpha ? 4 : 3;
  const int range = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  const int shift = wide && range > 8 && range <= 16 ? range - 8 : 0;
  RasterImage result{Bitmap(width, height, Fill::kNone), Alpha::kNone};
  const auto convert_rows = [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* in = plane + static_cast<std::size_t>(stride) * y;
      std::uint8_t* out = result.pixels.Row(y);
      if (wide) {
        ConvertWideRow(in, out, width, channels, shift);
      } else if (has_alpha) {
        ConvertRow<4>(in, out, width);
      } else {
        ConvertRow<3>(in, out, width);
      }
    }
  };
  RunOnRowHalves(height, static_cast<std::int64_t>(width) * height, convert_rows);
  image.reset();
  if (has_alpha && AnyTranslucent(result.pixels)) {
    result.alpha =
        heif_image_handle_is_premultiplied_alpha(handle) ? Alpha::kPremultiplied : Alpha::kStraight;
  }
  return wide ? Transformed(std::move(result), transforms) : result;
}

// Straight 8-bit B, G, R, A of `pixel` as `alpha` holds it.
void StraightOf(const std::uint8_t* pixel, Alpha alpha, unsigned out[4]) {
  out[3] = alpha == Alpha::kNone ? 255u : pixel[3];
  for (int c = 0; c < 3; ++c) {
    out[c] = alpha == Alpha::kPremultiplied && out[3] != 0
                 ? std::min(255u, (pixel[c] * 255u + out[3] / 2) / out[3])
                 : pixel[c];
  }
}

// `layer` drawn over `canvas` (straight alpha) with its top left corner at x, y; what lies outside
// the canvas is left out.
void DrawOver(const RasterImage& layer, std::int64_t x, std::int64_t y, Bitmap& canvas) {
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(x + layer.pixels.Width(), canvas.Width());
  const std::int64_t y1 = std::min<std::int64_t>(y + layer.pixels.Height(), canvas.Height());
  for (std::int64_t cy = y0; cy < y1; ++cy) {
    for (std::int64_t cx = x0; cx < x1; ++cx) {
      unsigned s[4];
      StraightOf(layer.pixels.Pixel(static_cast<int>(cx - x), static_cast<int>(cy - y)),
                 layer.alpha, s);
      std::uint8_t* d = canvas.Pixel(static_cast<int>(cx), static_cast<int>(cy));
      if (s[3] == 255) {
        for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(s[c]);
        continue;
      }
      // Porter-Duff over in premultiplied values scaled by 255.
      const unsigned below = d[3] * (255u - s[3]);  // the canvas's share, times 255
      const unsigned a = s[3] * 255u + below;
      for (int c = 0; c < 3; ++c) {
        const unsigned v = s[c] * s[3] * 255u + d[c] * below;
        d[c] = static_cast<std::uint8_t>(a == 0 ? 0 : (v + a / 2) / a);
      }
      d[3] = static_cast<std::uint8_t>((a + 127) / 255);
    }
  }
}

// Each layer of an overlay is decoded and drawn over the canvas; a small file can list the same
// large input many times over, or nest overlays of overlays. Real overlays have a handful of
// layers: these bound the work a hostile one costs.
constexpr int kMaxOverlayDepth = 8;
constexpr int kMaxOverlayLayers = 256;  // in all the overlays of one picture together

RasterImage DecodeItem(heif_context* context, const HeifFile& file, std::uint32_t id, int depth,
                       int& layers_left);

// An overlay composed here: libheif 1.15 copies an input reaching past the canvas's top with the
// wrong rows, one past its left or bottom edge across the whole canvas, one deeper than 8 bits as
// bytes, and ignores an input's alpha.
RasterImage ComposeOverlay(heif_context* context, const HeifFile& file, std::uint32_t id,
                           const HeifOverlay& overlay, int depth, int& layers_left) {
  CheckPictureSize(overlay.width, overlay.height, "HEIF overlay");
  layers_left -= static_cast<int>(std::min<std::size_t>(overlay.layers.size(), INT_MAX / 2));
  if (layers_left < 0) {
    throw ImageError("HEIF file not supported: its overlays have more than " +
                         std::to_string(kMaxOverlayLayers) + " layers",
                     ImageErrorKind::kUnsupported);
  }
  RasterImage result{
      Bitmap(static_cast<int>(overlay.width), static_cast<int>(overlay.height), Fill::kNone),
      Alpha::kNone};
  const std::uint8_t fill[4] = {static_cast<std::uint8_t>(overlay.fill[2] >> 8),
                                static_cast<std::uint8_t>(overlay.fill[1] >> 8),
                                static_cast<std::uint8_t>(overlay.fill[0] >> 8),
                                static_cast<std::uint8_t>(overlay.fill[3] >> 8)};
  for (int y = 0; y < result.pixels.Height(); ++y) {
    std::uint8_t* row = result.pixels.Row(y);
    for (int x = 0; x < result.pixels.Width(); ++x) std::copy(fill, fill + 4, row + 4 * x);
  }
  // An input listed again in a row is decoded once.
  std::uint32_t decoded_item = 0;
  RasterImage decoded;
  for (const HeifOverlay::Layer& layer : overlay.layers) {
    if (decoded_item != layer.item) {
      decoded = DecodeItem(context, file, layer.item, depth + 1, layers_left);
      decoded_item = layer.item;
    }
    DrawOver(decoded, layer.x, layer.y, result.pixels);
  }
  if (AnyTranslucent(result.pixels)) result.alpha = Alpha::kStraight;
  return Transformed(std::move(result), file.Transforms(id));
}

RasterImage DecodeItem(heif_context* context, const HeifFile& file, std::uint32_t id, int depth,
                       int& layers_left) {
  if (depth > kMaxOverlayDepth) {
    throw ImageError("HEIF file not supported: its overlays nest more than " +
                         std::to_string(kMaxOverlayDepth) + " deep",
                     ImageErrorKind::kUnsupported);
  }
  if (const std::unique_ptr<HeifOverlay> overlay = file.Overlay(id)) {
    return ComposeOverlay(context, file, id, *overlay, depth, layers_left);
  }
  heif_image_handle* raw_handle = nullptr;
  ThrowOnDecodeError(depth == 0 ? heif_context_get_primary_image_handle(context, &raw_handle)
                                : heif_context_get_image_handle(context, id, &raw_handle),
                     depth == 0 ? "it has no primary image" : "an overlay input is not an image");
  std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  return DecodeHandle(context, handle.get(), file.Transforms(id));
}

RasterImage DecodeFile(const HeifFile& file) {
  const Bytes input = file.Data();
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw ImageError("HEIF decoder could not start", ImageErrorKind::kOutOfMemory);
  heif_context_set_maximum_image_size_limit(context.get(), kReadingSideLimit);
  ThrowOnDecodeError(heif_context_read_from_memory_without_copy(context.get(), input.data(),
                                                                input.size(), nullptr),
                     "its structure is damaged");
  int layers_left = kMaxOverlayLayers;
  return DecodeItem(context.get(), file, file.Shown(), 0, layers_left);
}

}  // namespace

RasterImage DecodeHeif(Bytes data) {
  if (data.size() < 12 ||
      heif_check_filetype(data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 64))) ==
          heif_filetype_no) {
    throw ImageError("Not a HEIF file: it has no ftyp box");
  }
  std::optional<HeifFile> file;
  try {
    file.emplace(data);
    return DecodeFile(*file);
  } catch (const ImageError&) {
    if (file && file->FirstFrame()) throw;
    // Writers of image sequences add a still image for readers without tracks, which libheif
    // cannot always read (brands it does not take, references it refuses); the first frame is
    // the picture then.
    HeifFile frame(data, HeifFile::Source::kFirstFrame);
    if (frame.Shown() == 0) throw;
    return DecodeFile(frame);
  }
}

namespace {

using EncoderRelease = ReleasedBy<heif_encoder_release>;

heif_error AppendToBuffer(heif_context*, const void* data, std::size_t size, void* buffer) {
  auto* out = static_cast<ByteBuffer*>(buffer);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// One still picture in a HEIF container through libheif's encoder for `compression`, which
// `tune` sets up; `name` ("AVIF", "HEIC") names the format in messages.
ByteBuffer EncodeHeifStill(const Bitmap& canvas, heif_compression_format compression,
                           const char* name, const PhotoMetadata* metadata,
                           void (*tune)(heif_encoder* encoder), int quality) {
  const std::string failed = std::string(name) + " encoder failed";
  const auto check = [&](const heif_error& error) {
    ThrowOnError(error, failed, ImageErrorKind::kUnsupported);
  };
  if (canvas.Empty()) {
    throw ImageError(std::string("Cannot write an empty ") + name + " picture",
                     ImageErrorKind::kUnsupported);
  }
  if (canvas.Width() > kMaxHeifSide || canvas.Height() > kMaxHeifSide) {
    throw ImageError(std::string(name) + " cannot hold a picture of " +
                         std::to_string(canvas.Width()) + " x " + std::to_string(canvas.Height()) +
                         ": libheif reads none above " + std::to_string(kMaxHeifSide) +
                         " pixels a side",
                     ImageErrorKind::kTooLarge);
  }
  if (!heif_have_encoder_for_format(compression)) {
    throw ImageError(std::string(name) + " cannot be written: libheif has no encoder for it here",
                     ImageErrorKind::kUnsupported);
  }
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) {
    throw ImageError(std::string(name) + " encoder could not start", ImageErrorKind::kOutOfMemory);
  }
  heif_encoder* raw_encoder = nullptr;
  check(heif_context_get_encoder_for_format(context.get(), compression, &raw_encoder));
  std::unique_ptr<heif_encoder, EncoderRelease> encoder(raw_encoder);
  check(heif_encoder_set_lossy_quality(encoder.get(), quality));
  tune(encoder.get());

  heif_image* raw_image = nullptr;
  check(heif_image_create(canvas.Width(), canvas.Height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &raw_image));
  std::unique_ptr<heif_image, ImageRelease> image(raw_image);
  check(heif_image_add_plane(image.get(), heif_channel_interleaved, canvas.Width(), canvas.Height(),
                             8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) {
    throw ImageError(std::string(name) + " encoder: out of memory", ImageErrorKind::kOutOfMemory);
  }
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint8_t* in = canvas.Row(y);
    std::uint8_t* out = plane + static_cast<std::size_t>(stride) * y;
    for (int x = 0; x < canvas.Width(); ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  if (metadata != nullptr && !metadata->icc.empty()) {
    check(heif_image_set_raw_color_profile(image.get(), "prof", metadata->icc.data(),
                                           metadata->icc.size()));
  }
  heif_image_handle* raw_handle = nullptr;
  check(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &raw_handle));
  std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  // libheif takes sizes as int; a part beyond that cannot be written and is left out.
  const auto fits = [](std::size_t size) { return size != 0 && size <= INT_MAX; };
  // libheif puts the item's offset field before the EXIF block itself.
  if (metadata != nullptr && fits(metadata->exif.size())) {
    check(heif_context_add_exif_metadata(context.get(), handle.get(), metadata->exif.data(),
                                         static_cast<int>(metadata->exif.size())));
  }
  if (metadata != nullptr && fits(metadata->xmp.size())) {
    check(heif_context_add_XMP_metadata(context.get(), handle.get(), metadata->xmp.data(),
                                        static_cast<int>(metadata->xmp.size())));
  }
  ByteBuffer bytes;
  heif_writer writer{1, AppendToBuffer};
  check(heif_context_write(context.get(), &writer, &bytes));
  return bytes;
}

}  // namespace

ByteBuffer EncodeAvif(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  return EncodeHeifStill(
      canvas, heif_compression_AV1, "AVIF", metadata,
      [](heif_encoder* encoder) {
        ThrowOnError(heif_encoder_set_parameter_integer(encoder, "speed", kAvifSpeed),
                     "AVIF encoder failed", ImageErrorKind::kUnsupported);
      },
      quality);
}

ByteBuffer EncodeHeic(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  return EncodeHeifStill(
      canvas, heif_compression_HEVC, "HEIC", metadata,
      [](heif_encoder* encoder) {
        ThrowOnError(heif_encoder_set_parameter_string(encoder, "preset", kHeicPreset),
                     "HEIC encoder failed", ImageErrorKind::kUnsupported);
      },
      quality);
}

}  // namespace pixtrel::imaging
