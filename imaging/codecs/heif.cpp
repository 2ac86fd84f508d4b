#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/heif_items.h"
#include "imaging/codecs/released_by.h"
#include "imaging/metadata.h"

// HEIC, HEIF and AVIF through libheif: the primary image, with grids assembled and the container's
// rotation, mirror and crop applied by libheif. Samples deeper than 8 bits keep their top 8 bits.
// EXIF orientation is not applied: in these files the container's own properties turn the picture.

namespace pixtrel::imaging {

namespace {

using ContextFree = ReleasedBy<heif_context_free>;
using HandleRelease = ReleasedBy<heif_image_handle_release>;
using ImageRelease = ReleasedBy<heif_image_release>;
using OptionsFree = ReleasedBy<heif_decoding_options_free>;

// Throws ImageError("<reason>: <libheif's message>") unless `error` is heif_error_Ok.
void ThrowOnError(const heif_error& error, const std::string& reason) {
  if (error.code == heif_error_Ok) return;
  std::string message = reason;
  if (error.message != nullptr && error.message[0] != '\0') {
    message += std::string(": ") + error.message;
  }
  throw ImageError(message);
}

void ThrowOnDecodeError(const heif_error& error, const char* what) {
  ThrowOnError(error, std::string("HEIF file cannot be decoded: ") + what);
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
  if (pixels >= kPixelsWorthASecondThread && std::thread::hardware_concurrency() > 1) {
    try {
      lower = std::thread(work, half, height);
    } catch (const std::system_error&) {
    }
  }
  work(0, lower.joinable() ? half : height);
  if (lower.joinable()) lower.join();
}

}  // namespace

RasterImage DecodeHeif(Bytes data) {
  if (data.size() < 12 ||
      heif_check_filetype(data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 64))) ==
          heif_filetype_no) {
    throw ImageError("Not a HEIF file: it has no ftyp box");
  }
  CheckHeifItems(data);
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw ImageError("HEIF decoder could not start");
  heif_context_set_maximum_image_size_limit(context.get(), kReadingSideLimit);
  ThrowOnDecodeError(
      heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr),
      "its structure is damaged");

  heif_image_handle* raw_handle = nullptr;
  ThrowOnDecodeError(heif_context_get_primary_image_handle(context.get(), &raw_handle),
                     "it has no primary image");
  std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  const int stated_width = heif_image_handle_get_ispe_width(handle.get());
  const int stated_height = heif_image_handle_get_ispe_height(handle.get());
  CheckPictureSize(stated_width, stated_height, "HEIF image");
  CheckPictureSize(heif_image_handle_get_width(handle.get()),
                   heif_image_handle_get_height(handle.get()), "HEIF image");
  heif_context_set_maximum_image_size_limit(
      context.get(),
      static_cast<int>(std::min<std::int64_t>(
          LongestCodedSide(std::max(stated_width, stated_height)) + 1, kReadingSideLimit)));

  const bool has_alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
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
  if (!options) throw ImageError("HEIF decoder could not start");
  options->convert_hdr_to_8bit = 0;
  heif_image* raw_image = nullptr;
  ThrowOnDecodeError(
      heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma, options.get()),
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
  if (has_alpha && AnyTranslucent(result.pixels)) {
    result.alpha = heif_image_handle_is_premultiplied_alpha(handle.get()) ? Alpha::kPremultiplied
                                                                          : Alpha::kStraight;
  }
  return result;
}

namespace {

using EncoderRelease = ReleasedBy<heif_encoder_release>;

heif_error AppendToBuffer(heif_context*, const void* data, std::size_t size, void* buffer) {
  auto* out = static_cast<ByteBuffer*>(buffer);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void ThrowOnEncodeError(const heif_error& error) { ThrowOnError(error, "AVIF encoder failed"); }

}  // namespace

ByteBuffer EncodeAvif(const Bitmap& canvas, int quality, const PhotoMetadata* metadata) {
  if (canvas.Empty()) throw ImageError("Cannot write an empty AVIF picture");
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw ImageError("AVIF encoder could not start");
  heif_encoder* raw_encoder = nullptr;
  ThrowOnEncodeError(
      heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &raw_encoder));
  std::unique_ptr<heif_encoder, EncoderRelease> encoder(raw_encoder);
  ThrowOnEncodeError(heif_encoder_set_lossy_quality(encoder.get(), quality));
  ThrowOnEncodeError(heif_encoder_set_parameter_integer(encoder.get(), "speed", kAvifSpeed));

  heif_image* raw_image = nullptr;
  ThrowOnEncodeError(heif_image_create(canvas.Width(), canvas.Height(), heif_colorspace_RGB,
                                       heif_chroma_interleaved_RGB, &raw_image));
  std::unique_ptr<heif_image, ImageRelease> image(raw_image);
  ThrowOnEncodeError(heif_image_add_plane(image.get(), heif_channel_interleaved, canvas.Width(),
                                          canvas.Height(), 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) throw ImageError("AVIF encoder: out of memory");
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
    ThrowOnEncodeError(heif_image_set_raw_color_profile(image.get(), "prof", metadata->icc.data(),
                                                        metadata->icc.size()));
  }
  heif_image_handle* raw_handle = nullptr;
  ThrowOnEncodeError(
      heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &raw_handle));
  std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  // libheif takes sizes as int; a part beyond that cannot be written and is left out.
  const auto fits = [](std::size_t size) { return size != 0 && size <= INT_MAX; };
  // libheif puts the item's offset field before the EXIF block itself.
  if (metadata != nullptr && fits(metadata->exif.size())) {
    ThrowOnEncodeError(heif_context_add_exif_metadata(context.get(), handle.get(),
                                                      metadata->exif.data(),
                                                      static_cast<int>(metadata->exif.size())));
  }
  if (metadata != nullptr && fits(metadata->xmp.size())) {
    ThrowOnEncodeError(heif_context_add_XMP_metadata(
        context.get(), handle.get(), metadata->xmp.data(), static_cast<int>(metadata->xmp.size())));
  }
  ByteBuffer bytes;
  heif_writer writer{1, AppendToBuffer};
  ThrowOnEncodeError(heif_context_write(context.get(), &writer, &bytes));
  return bytes;
}

}  // namespace pixtrel::imaging
