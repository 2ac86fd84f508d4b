// pixtrel_codec_file: one codec stage on one file, as a whole process, so that it can be timed
// against the command-line tools of the codec libraries (process start included for both).
//
// Usage: pixtrel_codec_file decode PHOTO                    decodes the photo, writes nothing
//        pixtrel_codec_file encode PHOTO OUT.EXT [QUALITY]  decodes the photo and writes it as
//                                                            OUT.EXT's format at its own size, at
//                                                            the quality given (default 90)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "engine/output.h"
#include "imaging/load_picture.h"

int main(int argc, char** argv) {
  using namespace pixtrel;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "decode" && argc == 3) || (mode == "encode" && (argc == 4 || argc == 5)))) {
    std::fprintf(stderr, "usage: %s decode PHOTO | encode PHOTO OUT.EXT [QUALITY]\n", argv[0]);
    return 2;
  }
  try {
    const auto picture = imaging::LoadPicture(argv[2]);
    if (mode == "decode") return 0;
    const int w = picture->Width();
    const int h = picture->Height();
    const imaging::Bitmap canvas = imaging::DrawOnWhite(*picture, w, h, {0, 0, w, h});
    const std::string out = argv[3];
    const auto dot = out.rfind('.');
    imaging::ByteBuffer bytes;
    imaging::EncodeSettings settings;
    if (argc == 5) settings.quality = std::atoi(argv[4]);
    if (dot == std::string::npos ||
        !engine::EncodeForExtension(canvas, out.substr(dot), settings, bytes)) {
      std::fprintf(stderr, "no encoder for %s\n", out.c_str());
      return 2;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
