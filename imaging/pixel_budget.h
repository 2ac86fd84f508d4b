#pragma once

// A bound on the memory of a run with several workers. Every bitmap's pixels come from
// PixelStore; while a thread works under a PixelBudget::Scope, the blocks it takes come from the
// budget and are counted until they are freed, and so is every MemoryCharge it makes: the memory
// beside the pixels (a photo file's bytes, a codec's working memory, an encoded file). A thread
// whose block or charge would bring the count above the limit waits for others to free theirs. A
// scope whose ticket is at the front never waits: the work the run waits for always proceeds, so
// a photo larger than the whole budget still runs, and a run cannot stall on its own memory. Work
// behind the front waits for anything that does not fit, however little is in use, so such a photo
// runs alone.
//
// Freed blocks are kept by the budget for reuse (a fresh block costs a page fault per 4 KiB on
// first touch), still counted; they are freed before the count goes beyond the limit.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace pixtrel::imaging {

class PixelBudget {
 public:
  // The first budget of the process makes the C library give blocks of 1 MiB or more back to the
  // system as soon as they are freed (glibc's mmap threshold), for good: the count holds only if
  // what is freed leaves.
  explicit PixelBudget(std::uint64_t limit);
  ~PixelBudget();
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // A block of at least `size` bytes (its size in `capacity`), a kept one where one fits. First
  // waits until Fits(size, ticket). Ends the expectation of `ticket`, if any, before it waits.
  std::uint8_t* TakeBlock(std::size_t size, std::uint64_t ticket, std::size_t& capacity);
  // Frees a block TakeBlock gave, or keeps it for reuse.
  void GiveBlock(std::uint8_t* data, std::size_t capacity);

  // Counts `bytes` of memory that is not a pixel block, first waiting as TakeBlock does (without
  // ending an expectation). Discharge takes back what a Charge counted.
  void Charge(std::uint64_t bytes, std::uint64_t ticket);
  void Discharge(std::uint64_t bytes);

  // The work of `ticket` is about to take memory of a size nobody knows yet (a photo about to be
  // decoded). Until it takes its first pixel block, or EndExpectation(ticket), later tickets behind
  // the front wait: whatever they would take could otherwise leave a larger photo of the earlier
  // ticket in company, or without room.
  void Expect(std::uint64_t ticket);
  void EndExpectation(std::uint64_t ticket);

  // Tickets up to `front` never wait. Only ever raised.
  void SetFront(std::uint64_t front);

  std::uint64_t Counted() const;  // blocks in use and kept, and charges
  std::uint64_t Peak() const;     // the most ever counted at once
  std::uint64_t Waits() const;    // how often a TakeBlock or Charge had to wait

  // While it lives, the pixel blocks and charges the thread takes come from `budget`, with
  // `ticket`.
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
  // Under mutex_: a request of `size` for `ticket` may go ahead now: at the front; or, with no
  // earlier ticket expected, within the limit beside what is in use and with room left for a
  // request as large as any yet made, so that what the front asks for next fits as well.
  bool Fits(std::uint64_t size, std::uint64_t ticket) const;
  void WaitToFit(std::unique_lock<std::mutex>& lock, std::uint64_t size, std::uint64_t ticket);
  void Count(std::uint64_t bytes);  // under mutex_
  void FreeKept();                  // under mutex_

  const std::uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Block> kept_;
  std::set<std::uint64_t> expected_;
  std::uint64_t kept_bytes_ = 0;
  std::uint64_t counted_ = 0;
  std::uint64_t peak_ = 0;
  std::uint64_t front_ = 0;
  std::uint64_t largest_ = 0;  // the largest block or charge asked for
  std::uint64_t waits_ = 0;
};

// Memory beside the pixels counted against the budget of the scope of the thread that first sets
// it (nothing without a scope) until it is set to 0 or destroyed, on any thread. Growing waits as a
// pixel block would; shrinking never waits.
class MemoryCharge {
 public:
  MemoryCharge() = default;
  explicit MemoryCharge(std::uint64_t bytes) { Set(bytes); }
  ~MemoryCharge() { Set(0); }
  MemoryCharge(MemoryCharge&& other) noexcept;
  MemoryCharge& operator=(MemoryCharge&& other) noexcept;
  MemoryCharge(const MemoryCharge&) = delete;
  MemoryCharge& operator=(const MemoryCharge&) = delete;

  void Set(std::uint64_t bytes);
  std::uint64_t Bytes() const { return bytes_; }

 private:
  PixelBudget* budget_ = nullptr;
  std::uint64_t ticket_ = 0;
  std::uint64_t bytes_ = 0;
};

// While one lives on a thread, the encoders on that thread charge the file they build to it, as
// ResizeOutput grows it: the caller then keeps the charge (Take) for as long as it keeps the file.
class OutputCharge {
 public:
  OutputCharge();
  ~OutputCharge();
  OutputCharge(const OutputCharge&) = delete;
  OutputCharge& operator=(const OutputCharge&) = delete;

  // The charge, set to `capacity` (the file's buffer as it is now); nothing more is charged here.
  MemoryCharge Take(std::uint64_t capacity);

 private:
  friend void ResizeOutput(std::vector<std::uint8_t>& buffer, std::size_t size);
  MemoryCharge charge_;
  bool taken_ = false;
  OutputCharge* outer_;
};

// Resizes the file an encoder builds. Under an OutputCharge, the buffer's capacity is charged
// first, and while its bytes move to a larger block, both blocks.
void ResizeOutput(std::vector<std::uint8_t>& buffer, std::size_t size);

// Half of the memory the system reports available now (MemAvailable in /proc/meminfo), or 0 when
// that cannot be read.
std::uint64_t HalfOfAvailableMemory();

}  // namespace pixtrel::imaging
