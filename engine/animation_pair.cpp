/*
 * Re-encodes an animated photo by streaming its frames from a reader through the drawing code into
 * a writer. The cheap tests on options and formats come before the file is read, and a photo that
 * fails a test leaves with nothing before a writer exists. After that, one frame is drawn while
 * the next waits, so the end of the file is known one step ahead.
 */
#include "engine/animation_pair.h"

#include <utility>

#include "engine/pair_memory.h"
#include "engine/paths.h"
#include "imaging/image_error.h"
#include "imaging/load_picture.h"
#include "imaging/pixel_budget.h"

namespace pixtrel::engine {

std::optional<imaging::ByteBuffer> AnimationOfPhoto(const std::string& photo_path,
                                                    const imaging::Picture& first_frame,
                                                    const PairSettings& settings,
                                                    const imaging::Format& output,
                                                    const Placement& place,
                                                    imaging::Sampling sampling) {
  if (settings.options.frames != FramesKept::kAll || output.write_frames == nullptr) {
    return std::nullopt;
  }
  const imaging::Format* format = imaging::FormatOfFile(photo_path);
  if (format == nullptr || format->read_frames == nullptr) return std::nullopt;
  const imaging::ByteBuffer file = imaging::ReadFileBytes(photo_path);
  // Charges the capacity, since that is what the buffer really occupies, and it can exceed the
  // size.
  const imaging::MemoryCharge file_charge(file.capacity());
  const std::unique_ptr<imaging::FrameReader> reader = format->read_frames(file);
  if (reader->Width() != first_frame.Width() || reader->Height() != first_frame.Height()) {
    return std::nullopt;
  }
  std::optional<imaging::AnimationFrame> frame = reader->Next();
  if (!frame) return std::nullopt;
  // The second frame is read before any encoding, so a one-frame file costs no writer.
  std::optional<imaging::AnimationFrame> next = reader->Next();
  if (!next) return std::nullopt;  // a still picture, as the first frame gives it

  // The two frames held here, the reader's canvas and the one it may restore, the output canvas
  // and what the encoder keeps for it.
  const std::uint64_t screen = std::uint64_t{4} * reader->Width() * reader->Height();
  const std::uint64_t canvas_pixels = std::uint64_t(place.width) * place.height;
  // Four screens at 4 bytes a pixel, then one canvas: a 640 x 480 screen is 1,228,800 bytes, so
  // the first term is 4,915,200.
  const imaging::MemoryCharge frames(4 * screen + 4 * canvas_pixels +
                                     EncodeCost(&output, place.width, place.height));
  imaging::EncodeSettings encode{settings.options.quality};
  const std::unique_ptr<imaging::FrameWriter> writer =
      output.write_frames(place.width, place.height, reader->Loops(), encode);
  std::uint64_t drawn = 0;
  while (frame) {
    drawn += canvas_pixels;
    // The frame is counted before it is drawn, so the one that would cross the limit is not drawn.
    // On a 4000 x 3000 canvas 357 frames pass and the 358th throws.
    if (drawn > kMaxAnimationCanvasPixels) {
      throw imaging::ImageError("the animation's frames would draw more than " +
                                    std::to_string(kMaxAnimationCanvasPixels) + " pixels",
                                imaging::ImageErrorKind::kTooLarge);
    }
    const imaging::RasterPicture picture(std::move(frame->image));
    const imaging::Bitmap canvas = imaging::DrawOnBackground(
        picture, place.width, place.height, place.box, settings.options.background, sampling);
    writer->Add(canvas, frame->delay_ms);
    // An empty next empties frame too and ends the loop; the test below then avoids asking the
    // reader again after its end.
    frame = std::move(next);
    next = frame ? reader->Next() : std::nullopt;
  }
  return writer->Finish();
}

}  // namespace pixtrel::engine
