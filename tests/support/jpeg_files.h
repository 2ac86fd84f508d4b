#pragma once

// JPEG fixtures written sample by sample with libjpeg: grey, RGB or CMYK, with the markers and
// scans a test asks for.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace pixtrel::testing {

struct EncodeOptions {
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  int quality = 95;
  bool adobe_marker = true;        // CMYK only
  bool ycck = false;               // CMYK coded as YCCK
  std::vector<std::uint8_t> app1;  // written as an APP1 marker when not empty
  std::vector<std::uint8_t> icc;   // written as APP2 profile chunks when not empty
  std::vector<jpeg_scan_info> scans;
};

// Encodes `w` x `h` samples from `fill(x, y, samples)`. Fixtures are well formed, so the
// library's default error handling (which ends the program) is good enough here.
inline std::vector<std::uint8_t> EncodeJpeg(
    int w, int h, const EncodeOptions& opt,
    const std::function<void(int, int, std::uint8_t*)>& fill) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = opt.components;
  c.in_color_space = opt.components == 1 ? JCS_GRAYSCALE : opt.components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  if (opt.components == 4 && opt.ycck) jpeg_set_colorspace(&c, JCS_YCCK);
  jpeg_set_quality(&c, opt.quality, TRUE);
  if (opt.components == 4) c.write_Adobe_marker = opt.adobe_marker;
  if (!opt.scans.empty()) {
    c.scan_info = opt.scans.data();
    c.num_scans = static_cast<int>(opt.scans.size());
  }
  jpeg_start_compress(&c, TRUE);
  if (!opt.app1.empty()) {
    jpeg_write_marker(&c, JPEG_APP0 + 1, opt.app1.data(), static_cast<unsigned>(opt.app1.size()));
  }
  if (!opt.icc.empty()) {
    jpeg_write_icc_profile(&c, opt.icc.data(), static_cast<unsigned>(opt.icc.size()));
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * opt.components);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) fill(x, y, &row[static_cast<std::size_t>(x) * opt.components]);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + out_size);
  std::free(out);
  return bytes;
}

}  // namespace pixtrel::testing
