#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "engine/writers.h"

namespace pixtrel::engine {

namespace {

// libjpeg's own ceiling on either side (JPEG_MAX_DIMENSION); checked up front so that such a canvas
// fails with a plain message before the encoder is started.
constexpr int kMaxJpegSide = 65500;
constexpr int kQuality = 90;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings go nowhere: the encoder's warnings do not change the stream it writes.
void IgnoreJpegMessage(j_common_ptr) {}

// The compressor and the stream memory jpeg_mem_dest allocates; both are released however the
// compression ends.
struct Compressor {
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  // Safe on a struct jpeg_create_compress never finished: it frees only what was allocated.
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(stream);
  }

  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* stream = nullptr;
  unsigned long stream_size = 0;
};

// Runs the whole compression. libjpeg reports errors by longjmp back into this frame, which holds
// nothing with a destructor; false means err.message says why.
bool Compress(Compressor& c, const Bitmap& canvas) {
  jpeg_compress_struct* cinfo = &c.cinfo;
  cinfo->err = jpeg_std_error(&c.err.pub);
  c.err.pub.error_exit = OnJpegError;
  c.err.pub.output_message = IgnoreJpegMessage;
  if (setjmp(c.err.jump) != 0) return false;

  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &c.stream, &c.stream_size);
  cinfo->image_width = static_cast<JDIMENSION>(canvas.Width());
  cinfo->image_height = static_cast<JDIMENSION>(canvas.Height());
  // The canvas rows go in as they are; libjpeg's BGRX conversion yields the same YCbCr as RGB.
  cinfo->input_components = 4;
  cinfo->in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, kQuality, TRUE);
  cinfo->dct_method = JDCT_FLOAT;
  cinfo->optimize_coding = FALSE;
  cinfo->smoothing_factor = 0;
  cinfo->restart_interval = 0;
  cinfo->restart_in_rows = 0;
  cinfo->comp_info[0].h_samp_factor = 2;
  cinfo->comp_info[0].v_samp_factor = 2;
  for (int ci = 1; ci < 3; ++ci) {
    cinfo->comp_info[ci].h_samp_factor = 1;
    cinfo->comp_info[ci].v_samp_factor = 1;
  }
  cinfo->write_JFIF_header = TRUE;
  cinfo->JFIF_major_version = 1;
  cinfo->JFIF_minor_version = 1;
  cinfo->density_unit = 0;
  cinfo->X_density = 1;
  cinfo->Y_density = 1;
  cinfo->write_Adobe_marker = FALSE;

  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(canvas.Row(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

ByteBuffer EncodeJpeg(const Bitmap& canvas) {
  if (canvas.Empty()) return {};
  if (canvas.Width() > kMaxJpegSide || canvas.Height() > kMaxJpegSide) {
    throw imaging::ImageError("JPEG: a canvas of " + std::to_string(canvas.Width()) + " x " +
                              std::to_string(canvas.Height()) +
                              " is too large (at most " + std::to_string(kMaxJpegSide) +
                              " pixels a side)");
  }
  Compressor c;
  if (!Compress(c, canvas)) throw imaging::ImageError(std::string("JPEG: ") + c.err.message);
  return ByteBuffer(c.stream, c.stream + c.stream_size);
}

}  // namespace pixtrel::engine
