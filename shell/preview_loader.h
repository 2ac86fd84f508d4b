#pragma once

// Loads the photo preview on a thread of its own, so that a large photo never holds the window.

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pixtrel::shell {

// The picture of the photo file `path` as the preview shows it: drawn on white at its own size,
// the way a run sees it, at most kPreviewSide pixels a side (its proportions kept). A picture made
// from a description (a metafile) is drawn at that size; one made of pixels is drawn at its own
// size and then reduced. Throws what loading the picture throws.
inline constexpr int kPreviewSide = 4096;
QImage LoadPreview(const std::string& path);

class PreviewLoader : public QObject {
 public:
  using Load = std::function<QImage(const std::string& path)>;
  using Shown = std::function<void(QImage image)>;
  using Failed = std::function<void(std::exception_ptr error)>;

  // `load` runs on the loader's thread; `shown` and `failed` on the thread that owns the loader
  // (the UI thread), and only for the newest request.
  PreviewLoader(Load load, Shown shown, Failed failed, QObject* parent = nullptr);
  // Waits for the load in progress, whose result is dropped.
  ~PreviewLoader() override;
  PreviewLoader(const PreviewLoader&) = delete;
  PreviewLoader& operator=(const PreviewLoader&) = delete;

  // Loads `path` once the load in progress, if any, has ended. Supersedes every earlier request:
  // one that has not started is never loaded, one in progress has its result dropped. So at most
  // two pictures are in memory however fast the selection changes.
  void Request(std::string path);
  // Drops every earlier request as Request does, loading nothing.
  void Cancel();
  // True from a request until its result has been delivered or dropped.
  bool Busy() const { return busy_; }

 private:
  void Work();
  void Deliver(std::uint64_t generation, QImage image, std::exception_ptr error);

  const Load load_;
  const Shown shown_;
  const Failed failed_;
  bool busy_ = false;  // UI thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t generation_ = 0;  // of the newest request or cancel
  std::optional<std::string> pending_;
  bool quit_ = false;
  std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace pixtrel::shell
