#pragma once

// Loads the photo preview on a thread of its own, so that a large photo never holds the window.

#include <QImage>
#include <functional>
#include <string>
#include <utility>

#include "imaging/bitmap.h"
#include "shell/latest_request.h"

namespace pixtrel::shell {

// `bitmap` as an image that keeps its memory (no copy), opaque.
QImage ImageOfBitmap(imaging::Bitmap bitmap);

// The picture of the photo file `path` as the preview shows it: drawn on white at its own size,
// the way a run sees it, at most kPreviewSide pixels a side (its proportions kept). A picture made
// from a description (a metafile) is drawn at that size; one made of pixels is drawn at its own
// size and then reduced. Throws what loading the picture throws.
inline constexpr int kPreviewSide = 4096;
QImage LoadPreview(const std::string& path);

// The preview's loads, the newest only (see LatestRequest).
class PreviewLoader : public LatestRequest<QImage> {
 public:
  using Load = std::function<QImage(const std::string& path)>;
  using Shown = Done;

  // `load` runs on the loader's thread; `shown` and `failed` on the thread that owns the loader
  // (the UI thread), and only for the newest request.
  PreviewLoader(Load load, Shown shown, Failed failed, QObject* parent = nullptr)
      : LatestRequest(std::move(shown), std::move(failed), parent), load_(std::move(load)) {}

  // Loads `path` once the load in progress, if any, has ended, superseding every earlier request.
  void Request(std::string path) {
    LatestRequest::Request([load = load_, path = std::move(path)] { return load(path); });
  }

 private:
  const Load load_;
};

}  // namespace pixtrel::shell
