#pragma once

// A bound on the pixel memory of a run with several workers. Every bitmap's pixels come from
// PixelStore; while a thread works under a PixelBudget::Scope, the blocks it takes are counted
// against that budget until they are freed (a block kept for reuse stays counted), and a thread
// whose block would bring the count above the limit waits for others to free theirs. A scope whose
// ticket is at the front never waits: the work the run waits for always proceeds, so a photo
// larger than the whole budget still runs, and a run cannot stall on its own memory.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pixtrel::imaging {

class PixelBudget {
 public:
  explicit PixelBudget(std::uint64_t limit) : limit_(limit) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // Counts `bytes` more, first waiting while they would bring the count above the limit, unless
  // `ticket` is at the front (at or below Front()) or nothing at all is counted.
  void Take(std::uint64_t bytes, std::uint64_t ticket);
  void Give(std::uint64_t bytes);

  // Tickets up to `front` never wait. Only ever raised.
  void SetFront(std::uint64_t front);

  std::uint64_t Limit() const { return limit_; }
  std::uint64_t Counted() const;
  std::uint64_t Peak() const;   // the most ever counted at once
  std::uint64_t Waits() const;  // how often a Take had to wait

  // While it lives, the pixel blocks the thread takes are counted against `budget` with `ticket`.
  class Scope {
   public:
    Scope(PixelBudget& budget, std::uint64_t ticket);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The scope of the calling thread, or null.
    static const Scope* Current();
    PixelBudget& Budget() const { return budget_; }
    std::uint64_t Ticket() const { return ticket_; }
    void SetTicket(std::uint64_t ticket);

   private:
    PixelBudget& budget_;
    std::uint64_t ticket_;
    const Scope* outer_;
  };

 private:
  const std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t counted_ = 0;
  std::uint64_t peak_ = 0;
  std::uint64_t front_ = 0;
  std::uint64_t waits_ = 0;
};

// Half of the memory the system reports available now (MemAvailable in /proc/meminfo), or 0 when
// that cannot be read.
std::uint64_t HalfOfAvailableMemory();

}  // namespace pixtrel::imaging
