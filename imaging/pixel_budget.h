#pragma once

// A bound on the pixel memory of a run with several workers. Every bitmap's pixels come from
// PixelStore; while a thread works under a PixelBudget::Scope, the blocks it takes come from the
// budget and are counted until they are freed, and a thread whose block would bring the count
// above the limit waits for others to free theirs. A scope whose ticket is at the front never
// waits: the work the run waits for always proceeds, so a photo larger than the whole budget still
// runs, and a run cannot stall on its own memory.
//
// Freed blocks are kept by the budget for reuse (a fresh block costs a page fault per 4 KiB on
// first touch), still counted; they are freed before anyone waits or goes beyond the limit.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pixtrel::imaging {

class PixelBudget {
 public:
  explicit PixelBudget(std::uint64_t limit) : limit_(limit) {}
  ~PixelBudget();
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // A block of at least `size` bytes (its size in `capacity`), a kept one where one fits. First
  // waits until the blocks in use and this one fit within the limit with room left for the largest
  // block yet asked for, unless `ticket` is at the front (at or below the front: it needs no room
  // beside it and never waits) or no block is in use.
  std::uint8_t* TakeBlock(std::size_t size, std::uint64_t ticket, std::size_t& capacity);
  // Frees a block TakeBlock gave, or keeps it for reuse.
  void GiveBlock(std::uint8_t* data, std::size_t capacity);

  // Tickets up to `front` never wait. Only ever raised.
  void SetFront(std::uint64_t front);

  std::uint64_t Counted() const;  // blocks in use and kept
  std::uint64_t Peak() const;     // the most ever counted at once
  std::uint64_t Waits() const;    // how often a TakeBlock had to wait

  // While it lives, the pixel blocks the thread takes come from `budget`, with `ticket`.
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
  struct Block {
    std::uint8_t* data;
    std::size_t capacity;
  };
  void FreeKept();  // under mutex_

  const std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Block> kept_;
  std::uint64_t kept_bytes_ = 0;
  std::uint64_t counted_ = 0;
  std::uint64_t peak_ = 0;
  std::uint64_t front_ = 0;
  std::uint64_t largest_ = 0;  // the largest block asked for
  std::uint64_t waits_ = 0;
};

// Half of the memory the system reports available now (MemAvailable in /proc/meminfo), or 0 when
// that cannot be read.
std::uint64_t HalfOfAvailableMemory();

}  // namespace pixtrel::imaging
