#pragma once

// Animated GIF fixtures written with giflib image by image, each with the rectangle, disposal,
// transparent index and delay a test asks for (our writer gives whole opaque frames only).

#include <gif_lib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pixtrel::testing {

struct GifFixtureImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int disposal = DISPOSE_DO_NOT;
  int transparent = NO_TRANSPARENT_COLOR;
  int delay_cs = 0;
  std::vector<std::uint8_t> indices;  // width x height, rows top-down
};

// A GIF89a of a width x height screen with `colours` (RGB, a power of two of them) as its global
// table, a NETSCAPE2.0 loop block where `loops` has a count, and `images` in order.
inline std::vector<std::uint8_t> GifFixture(int width, int height,
                                            const std::vector<GifColorType>& colours,
                                            std::optional<int> loops,
                                            const std::vector<GifFixtureImage>& images) {
  std::vector<std::uint8_t> out;
  const auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  const auto check = [&](int result) {
    if (result == GIF_ERROR) throw std::runtime_error("giflib refused the fixture");
  };
  EGifSetGifVersion(gif, true);
  ColorMapObject* map =
      GifMakeMapObject(static_cast<int>(colours.size()), const_cast<GifColorType*>(colours.data()));
  int bits = 1;
  while ((1u << bits) < colours.size()) ++bits;
  check(EGifPutScreenDesc(gif, width, height, bits, 0, map));
  GifFreeMapObject(map);
  if (loops) {
    const GifByteType loop[3] = {1, static_cast<GifByteType>(*loops & 0xFF),
                                 static_cast<GifByteType>(*loops >> 8)};
    check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
    check(EGifPutExtensionBlock(gif, 3, loop));
    check(EGifPutExtensionTrailer(gif));
  }
  for (const GifFixtureImage& image : images) {
    const GraphicsControlBlock control{image.disposal, false, image.delay_cs, image.transparent};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block));
    check(EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false, nullptr));
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        row[static_cast<std::size_t>(x)] =
            image.indices[static_cast<std::size_t>(y) * image.width + x];
      }
      check(EGifPutLine(gif, row.data(), image.width));
    }
  }
  check(EGifCloseFile(gif, &error));
  return out;
}

}  // namespace pixtrel::testing
