#include "shell/thumbnail_loader.h"

#include <QFileInfo>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "imaging/bitmap.h"
#include "imaging/load_picture.h"

namespace pixtrel::shell {

namespace {

// Two readers: a photo that decodes slowly (a large HEIC or PNG has no reduced decode) does not
// hold up the rows after it, while at most two full-size photos are in memory at once.
constexpr int kReaders = 2;
// The facts of this many photos are kept: a few megabytes of thumbnails, and a list scrolled back
// over a few thousand rows shows them at once.
constexpr int kCachedPhotos = 4096;
// Requests beyond these many (rows scrolled past quickly) are dropped, the oldest first; a row
// shown again asks again.
constexpr std::size_t kPendingLimit = 256;

QSize ThumbnailBox(int width, int height, int side) {
  const QSize photo(width, height);
  if (photo.width() <= side && photo.height() <= side) return photo;
  return photo.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

imaging::PixelNeed ThumbnailNeed(int side) {
  return [side](int width, int height) {
    const QSize box = ThumbnailBox(width, height, side);
    return std::pair<int, int>(box.width(), box.height());
  };
}

PhotoFacts ReadPhotoFacts(const std::string& path, int side) {
  PhotoFacts facts;
  const QFileInfo file(QString::fromStdString(path));
  if (!file.isFile()) {
    facts.problem = ThumbnailLoader::tr("No such file");
    return facts;
  }
  facts.bytes = file.size();
  try {
    const std::unique_ptr<imaging::Picture> picture =
        imaging::LoadPicture(path, ThumbnailNeed(side));
    facts.width = picture->Width();
    facts.height = picture->Height();
    const QSize box = ThumbnailBox(facts.width, facts.height, side);
    const imaging::Bitmap canvas = imaging::DrawOnBackground(*picture, box.width(), box.height(),
                                                             {0, 0, box.width(), box.height()},
                                                             0xFFFFFF, imaging::Sampling::kSmooth);
    facts.thumbnail = QImage(canvas.Data(), canvas.Width(), canvas.Height(),
                             static_cast<qsizetype>(canvas.Stride()), QImage::Format_RGB32)
                          .copy();
  } catch (const std::exception& error) {
    facts.problem = QString::fromUtf8(error.what());
  }
  return facts;
}

ThumbnailLoader::ThumbnailLoader(int side, qreal pixel_ratio, Read read, QObject* parent)
    : QObject(parent),
      side_(side),
      pixel_ratio_(pixel_ratio),
      read_(std::move(read)),
      cache_(kCachedPhotos) {
  for (int i = 0; i < kReaders; ++i) threads_.emplace_back([this] { Work(); });
}

ThumbnailLoader::~ThumbnailLoader() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

const PhotoFacts* ThumbnailLoader::Find(const QString& path) {
  if (const PhotoFacts* facts = cache_.object(path)) return facts;
  if (asked_.contains(path)) return nullptr;
  asked_.insert(path);
  {
    const std::lock_guard lock(mutex_);
    pending_.push_back(path);
    while (pending_.size() > kPendingLimit) {
      asked_.remove(pending_.front());
      pending_.pop_front();
    }
  }
  wake_.notify_one();
  return nullptr;
}

void ThumbnailLoader::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !pending_.empty(); });
    if (quit_) return;
    const QString path = std::move(pending_.back());
    pending_.pop_back();
    lock.unlock();
    const int side = static_cast<int>(std::lround(side_ * pixel_ratio_));
    PhotoFacts facts = read_(path.toStdString(), side);
    facts.thumbnail.setDevicePixelRatio(pixel_ratio_);
    // Queued to the loader's own thread; a call still queued when the loader goes is dropped by Qt
    // with it.
    QMetaObject::invokeMethod(
        this, [this, path, facts = std::move(facts)]() mutable { Deliver(path, std::move(facts)); },
        Qt::QueuedConnection);
    lock.lock();
    if (pending_.empty() && !quit_) {
      // An idle reader gives back the memory a large photo left it.
      lock.unlock();
      imaging::PixelStore::TrimThreadCache();
      lock.lock();
    }
  }
}

void ThumbnailLoader::Deliver(const QString& path, PhotoFacts facts) {
  asked_.remove(path);
  cache_.insert(path, new PhotoFacts(std::move(facts)));
  emit Ready(path);
}

}  // namespace pixtrel::shell
