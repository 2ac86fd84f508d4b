#pragma once

// Thumbnails, pixel sizes and file sizes of the photos in the photo list, read on threads of their
// own so that a folder of large photos never holds the window, and kept in memory only (nothing is
// written to disk) while the program runs.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/picture.h"

namespace pixtrel::shell {

// What the photo list shows of a photo file beside its name.
struct PhotoFacts {
  QImage thumbnail;  // the photo on white, fitted into the thumbnail box; null when unreadable
  int width = 0;     // the photo's size in pixels; 0 when it could not be read
  int height = 0;
  qint64 bytes = -1;  // the file's size; -1 when there is no such file
  QString problem;    // why the photo could not be read; empty when it could
};

// The pixels a thumbnail fitted into a side x side box needs of a photo: the box, shrunk to the
// photo's proportions, never more than the photo. A JPEG many times larger is decoded at 1/8.
imaging::PixelNeed ThumbnailNeed(int side);

// Reads a photo's facts with its thumbnail fitted into side x side pixels, decoding no more of it
// than the thumbnail needs. Never throws: a problem is told in PhotoFacts::problem. Any thread.
PhotoFacts ReadPhotoFacts(const std::string& path, int side);

class ThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  using Read = std::function<PhotoFacts(const std::string& path, int side)>;

  // Thumbnails fit into side x side logical pixels, drawn with `pixel_ratio` device pixels to one.
  // `read` runs on the loader's threads.
  explicit ThumbnailLoader(int side, qreal pixel_ratio = 1.0, Read read = ReadPhotoFacts,
                           QObject* parent = nullptr);
  // Waits for the reads in progress; those not started are dropped.
  ~ThumbnailLoader() override;
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  int Side() const { return side_; }

  // The facts of the photo at `path` once read, or null. A path not read yet (or read so long ago
  // that its facts have left the cache) is asked for, the newest first; Ready tells when its facts
  // are there. UI thread only.
  const PhotoFacts* Find(const QString& path);
  // True while a path asked for has not been delivered.
  bool Busy() const { return !asked_.isEmpty(); }

 signals:
  void Ready(const QString& path);

 private:
  void Work();
  void Deliver(const QString& path, PhotoFacts facts);

  const int side_;
  const qreal pixel_ratio_;
  const Read read_;
  QCache<QString, PhotoFacts> cache_;  // UI thread only
  QSet<QString> asked_;                // UI thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<QString> pending_;  // taken from the back
  bool quit_ = false;
  std::vector<std::thread> threads_;  // last: they start once everything above is ready
};

}  // namespace pixtrel::shell
