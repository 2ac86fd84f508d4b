#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/codecs/codecs.h"

// JPEG XL through libjxl: the first frame as displayed (an animation's frames are blended onto its
// canvas by libjxl), turned upright by the file's orientation, as 8-bit samples.

namespace pixtrel::imaging {

namespace {

struct DecoderDestroy {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDestroy {
  void operator()(void* runner) const { JxlResizableParallelRunnerDestroy(runner); }
};

[[noreturn]] void ThrowJxlError(const char* reason) {
  throw ImageError(std::string("JPEG XL file cannot be decoded: ") + reason);
}

}  // namespace

RasterImage DecodeJxl(Bytes data) {
  const JxlSignature signature = JxlSignatureCheck(data.data(), data.size());
  if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) {
    if (signature == JXL_SIG_NOT_ENOUGH_BYTES) ThrowJxlError("the data is truncated");
    throw ImageError("Not a JPEG XL file: it has no JPEG XL signature");
  }
  std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) throw ImageError("JPEG XL decoder could not start");
  JxlDecoder* dec = decoder.get();
  // The runner works on the calling thread until it is given threads, which only a picture large
  // enough to gain from them gets.
  std::unique_ptr<void, RunnerDestroy> runner(JxlResizableParallelRunnerCreate(nullptr));
  if (!runner ||
      JxlDecoderSetParallelRunner(dec, JxlResizableParallelRunner, runner.get()) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS) {
    throw ImageError("JPEG XL decoder could not start");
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
            JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize),
            std::max(1u, std::thread::hardware_concurrency()));
        if (threads > 1) JxlResizableParallelRunnerSetThreads(runner.get(), threads);
        have_info = true;
        break;
      }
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

}  // namespace pixtrel::imaging
