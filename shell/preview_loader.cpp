#include "shell/preview_loader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "imaging/load_picture.h"

namespace pixtrel::shell {

QImage LoadPreview(const std::string& path) {
  bool reduce = false;
  auto* canvas = [&] {
    const std::unique_ptr<imaging::Picture> picture = imaging::LoadPicture(path);
    int width = picture->Width();
    int height = picture->Height();
    if (width > kPreviewSide || height > kPreviewSide) {
      if (!picture->Scalable()) {
        reduce = true;
      } else {
        // A metafile of a large frame is played at the size shown, never at its own first.
        const double scale = std::min(static_cast<double>(kPreviewSide) / width,
                                      static_cast<double>(kPreviewSide) / height);
        width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kPreviewSide);
        height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, kPreviewSide);
      }
    }
    return new imaging::Bitmap(
        imaging::DrawOnWhite(*picture, width, height, {0, 0, width, height}));
  }();
  // The image keeps the bitmap's memory instead of copying it, which matters for large photos.
  QImage image(
      canvas->Data(), canvas->Width(), canvas->Height(), static_cast<qsizetype>(canvas->Stride()),
      QImage::Format_RGB32, [](void* bitmap) { delete static_cast<imaging::Bitmap*>(bitmap); },
      canvas);
  // A photo larger than any screen is reduced here, on the loader's thread, so that the window's
  // own scaling of it stays quick.
  if (!reduce) return image;
  return image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

PreviewLoader::PreviewLoader(Load load, Shown shown, Failed failed, QObject* parent)
    : QObject(parent),
      load_(std::move(load)),
      shown_(std::move(shown)),
      failed_(std::move(failed)),
      thread_([this] { Work(); }) {}

PreviewLoader::~PreviewLoader() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PreviewLoader::Request(std::string path) {
  {
    const std::lock_guard lock(mutex_);
    ++generation_;
    pending_ = std::move(path);
  }
  busy_ = true;
  wake_.notify_one();
}

void PreviewLoader::Cancel() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  pending_.reset();
  busy_ = false;
}

void PreviewLoader::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || pending_; });
    if (quit_) return;
    const std::string path = std::move(*pending_);
    pending_.reset();
    const std::uint64_t generation = generation_;
    lock.unlock();
    QImage image;
    std::exception_ptr error;
    try {
      image = load_(path);
    } catch (...) {
      error = std::current_exception();
    }
    // Queued to the loader's own thread of ownership; a call still queued when the loader is
    // destroyed is dropped by Qt with it.
    QMetaObject::invokeMethod(
        this,
        [this, generation, image = std::move(image), error]() mutable {
          Deliver(generation, std::move(image), error);
        },
        Qt::QueuedConnection);
    lock.lock();
  }
}

void PreviewLoader::Deliver(std::uint64_t generation, QImage image, std::exception_ptr error) {
  {
    const std::lock_guard lock(mutex_);
    if (generation != generation_) return;
  }
  busy_ = false;
  if (error) {
    failed_(error);
  } else {
    shown_(std::move(image));
  }
}

}  // namespace pixtrel::shell
