// Rebuilds the input as EXIF, for an output and as the EXIF of a TIFF file, and checks what the
// rebuilt blocks promise: each fits a JPEG APP1 segment, reads back without a skipped entry, says
// what an output must say (without location: no GPS directory, no maker note), and rebuilds to
// itself. Also reads the orientation of the input as an APP1 payload.

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "imaging/codecs/exif.h"
#include "imaging/metadata.h"

namespace {

using pixtrel::imaging::ByteBuffer;
using pixtrel::imaging::Bytes;
using pixtrel::imaging::ExifTree;

constexpr int kWidth = 1234;
constexpr int kHeight = 567;
constexpr std::size_t kApp1Room = 65527;
constexpr std::uint16_t kMakerNoteTag = 0x927C;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

ExifTree CheckWellFormed(const ByteBuffer& block) {
  if (block.size() > kApp1Room) Fail("larger than an APP1 segment holds");
  const std::optional<ExifTree> tree = pixtrel::imaging::ReadExifTree(block);
  if (!tree) Fail("unreadable");
  if (tree->skipped != 0) Fail("an entry of the rebuilt block is skipped");
  return *tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, size);
  for (bool keep_location : {false, true}) {
    const ByteBuffer out = pixtrel::imaging::ExifForOutput(input, kWidth, kHeight, keep_location);
    if (out.empty()) continue;
    const ExifTree tree = CheckWellFormed(out);
    if (tree.Number(ExifTree::kIfd0, 0x0112) != 1u) Fail("orientation is not 1");
    if (tree.present[ExifTree::kExifIfd] &&
        (tree.Number(ExifTree::kExifIfd, 0xA002) != std::uint32_t{kWidth} ||
         tree.Number(ExifTree::kExifIfd, 0xA003) != std::uint32_t{kHeight})) {
      Fail("pixel dimensions are not the output's");
    }
    if (!keep_location && tree.present[ExifTree::kGpsIfd]) Fail("GPS kept");
    if (!keep_location && (tree.Find(ExifTree::kIfd0, kMakerNoteTag) != nullptr ||
                           tree.Find(ExifTree::kExifIfd, kMakerNoteTag) != nullptr)) {
      Fail("maker note kept");
    }
    if (pixtrel::imaging::ExifForOutput(out, kWidth, kHeight, keep_location) != out) {
      Fail("a rebuilt block rebuilds differently");
    }
  }
  const ByteBuffer of_tiff = pixtrel::imaging::ExifOfTiffFile(input);
  if (!of_tiff.empty()) {
    CheckWellFormed(of_tiff);
    if (pixtrel::imaging::ExifOfTiffFile(of_tiff) != of_tiff) {
      Fail("a rebuilt block rebuilds differently");
    }
  }

  ByteBuffer app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), input.begin(), input.end());
  const int orientation = pixtrel::imaging::ReadExifOrientation(app1);
  if (orientation < 1 || orientation > 8) Fail("orientation out of range");
  return 0;
}
