#pragma once

// Work the window asks for on a thread of its own, of which only the newest request counts: a
// click that supersedes the one before never waits for it, and never sees its result.

#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pixtrel::shell {

template <typename Result>
class LatestRequest : public QObject {
 public:
  using Job = std::function<Result()>;
  using Done = std::function<void(Result result)>;
  using Failed = std::function<void(std::exception_ptr error)>;

  // `done` and `failed` run on the thread that owns the object (the UI thread), and only for the
  // newest request: `failed` when its job threw.
  LatestRequest(Done done, Failed failed, QObject* parent = nullptr)
      : QObject(parent),
        done_(std::move(done)),
        failed_(std::move(failed)),
        thread_([this] { Work(); }) {}
  // Waits for the job in progress, whose result is dropped.
  ~LatestRequest() override {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  LatestRequest(const LatestRequest&) = delete;
  LatestRequest& operator=(const LatestRequest&) = delete;

  // Runs `job` on the object's thread once the job in progress, if any, has ended. Supersedes
  // every earlier request: one that has not started never runs, one in progress has its result
  // dropped. So at most two results are in memory however fast the requests come. `job` must not
  // refer to anything that may go before this object.
  void Request(Job job) {
    {
      const std::lock_guard lock(mutex_);
      ++generation_;
      pending_ = std::move(job);
    }
    busy_ = true;
    wake_.notify_one();
  }
  // Drops every earlier request as Request does, running nothing.
  void Cancel() {
    const std::lock_guard lock(mutex_);
    ++generation_;
    pending_.reset();
    busy_ = false;
  }
  // True from a request until its result has been delivered or dropped. UI thread only.
  bool Busy() const { return busy_; }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || pending_; });
      if (quit_) return;
      const Job job = std::move(*pending_);
      pending_.reset();
      const std::uint64_t generation = generation_;
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(job());
      } catch (...) {
        error = std::current_exception();
      }
      // Queued to the object's own thread; a call still queued when the object is destroyed is
      // dropped by Qt with it.
      QMetaObject::invokeMethod(
          this,
          [this, generation, result = std::move(result), error]() mutable {
            Deliver(generation, std::move(result), error);
          },
          Qt::QueuedConnection);
      lock.lock();
    }
  }

  void Deliver(std::uint64_t generation, std::optional<Result> result, std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      if (generation != generation_) return;
    }
    busy_ = false;
    if (error) {
      failed_(error);
    } else {
      done_(std::move(*result));
    }
  }

  const Done done_;
  const Failed failed_;
  bool busy_ = false;  // UI thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t generation_ = 0;  // of the newest request or cancel
  std::optional<Job> pending_;
  bool quit_ = false;
  std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace pixtrel::shell
