#include "shell/preview_loader.h"

#include <utility>

namespace pixtrel::shell {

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
