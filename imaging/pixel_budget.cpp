/*
 * Counts the memory of several threads against one limit and holds a request back on a condition
 * variable until it fits. Pixel blocks (TakeBlock) and plain byte counts (Charge) both pass
 * WaitToFit and then enter the count under the same mutex. Freed memory, an ended expectation or a
 * raised front wakes the waiters, which then test again. A thread-local scope tells MemoryCharge
 * which budget and ticket to use, and ResizeOutput finds its charge through a second thread-local
 * pointer.
 */
#include "imaging/pixel_budget.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace pixtrel::imaging {

namespace {
thread_local const PixelBudget::Scope* g_scope = nullptr;
}  // namespace

// Kept blocks: a few, the large ones (small ones the ordinary allocator reuses anyway).
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kKeptBlockMin = std::size_t{1} << 20;

PixelBudget::PixelBudget(std::uint64_t limit) : limit_(limit) {
#ifdef __GLIBC__
  // glibc serves a block below its mmap threshold from the arena of the thread, which keeps it when
  // it is freed, and raises the threshold to the largest block freed (up to 32 MiB): the files read
  // and written and the smaller pictures of a run then stayed resident beyond any count, 200 MiB
  // above a budget of 256 MiB with 15 workers. A threshold set once is never raised.
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
}

PixelBudget::~PixelBudget() { FreeKept(); }

void PixelBudget::FreeKept() {
  for (const Block& b : kept_) {
    ::operator delete(b.data);
    counted_ -= b.capacity;
  }
  kept_.clear();
  kept_bytes_ = 0;
}

bool PixelBudget::Fits(std::uint64_t size, std::uint64_t ticket) const {
  if (ticket <= front_) return true;
  // The set is ordered, so its first element is the earliest expected ticket; a ticket's own
  // expectation does not hold it back.
  if (!expected_.empty() && *expected_.begin() < ticket) return false;
  // Kept blocks are counted but idle, and Count can free them, so they do not stand in a request's
  // way.
  const std::uint64_t in_use = counted_ - kept_bytes_;
  // Each test guards the unsigned subtraction in the next from wrapping. With a limit of 256 MiB,
  // 100 in use and a largest request of 64, a request for 60 leaves 96 and goes ahead; with 150 in
  // use it would leave 46 and waits.
  return in_use <= limit_ && size <= limit_ - in_use && largest_ <= limit_ - in_use - size;
}

void PixelBudget::WaitToFit(std::unique_lock<std::mutex>& lock, std::uint64_t size,
                            std::uint64_t ticket) {
  // Raised before the test and never lowered, so a request behind the front must also leave room
  // for another of its own size.
  largest_ = std::max(largest_, size);
  if (Fits(size, ticket)) return;
  ++waits_;
  cv_.wait(lock, [&] { return Fits(size, ticket); });
}

void PixelBudget::Count(std::uint64_t bytes) {
  // Idle blocks go before the count goes beyond the limit.
  if (counted_ + bytes > limit_) FreeKept();
  counted_ += bytes;
  peak_ = std::max(peak_, counted_);
}

std::uint8_t* PixelBudget::TakeBlock(std::size_t size, std::uint64_t ticket,
                                     std::size_t& capacity) {
  std::unique_lock lock(mutex_);
  if (expected_.erase(ticket) != 0) cv_.notify_all();
  WaitToFit(lock, size, ticket);
  // The smallest kept block that fits is already counted.
  auto best = kept_.end();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->capacity >= size && (best == kept_.end() || it->capacity < best->capacity)) best = it;
  }
  if (best != kept_.end()) {
    const Block b = *best;
    kept_.erase(best);
    kept_bytes_ -= b.capacity;
    capacity = b.capacity;
    return b.data;
  }
  // Counted before the allocation, so that other threads see the memory as taken while this one
  // allocates without the lock.
  Count(size);
  lock.unlock();
  try {
    capacity = size;
    return static_cast<std::uint8_t*>(::operator new(size));
  } catch (...) {
    GiveBlock(nullptr, size);
    throw;
  }
}

void PixelBudget::GiveBlock(std::uint8_t* data, std::size_t capacity) {
  {
    std::lock_guard lock(mutex_);
    if (data != nullptr && capacity >= kKeptBlockMin && kept_.size() < kKeptBlocks) {
      kept_.push_back({data, capacity});
      kept_bytes_ += capacity;
    } else {
      ::operator delete(data);
      counted_ -= capacity;
    }
  }
  // Keeping a block wakes the waiters too: it stays in counted_ but no longer adds to what Fits
  // sees in use.
  cv_.notify_all();
}

void PixelBudget::Charge(std::uint64_t bytes, std::uint64_t ticket) {
  std::unique_lock lock(mutex_);
  WaitToFit(lock, bytes, ticket);
  Count(bytes);
}

void PixelBudget::Discharge(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    counted_ -= bytes;
  }
  cv_.notify_all();
}

void PixelBudget::Expect(std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  expected_.insert(ticket);
}

void PixelBudget::EndExpectation(std::uint64_t ticket) {
  {
    std::lock_guard lock(mutex_);
    if (expected_.erase(ticket) == 0) return;
  }
  cv_.notify_all();
}

void PixelBudget::SetFront(std::uint64_t front) {
  {
    std::lock_guard lock(mutex_);
    front_ = std::max(front_, front);
  }
  cv_.notify_all();
}

std::uint64_t PixelBudget::Counted() const {
  std::lock_guard lock(mutex_);
  return counted_;
}

std::uint64_t PixelBudget::Peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

std::uint64_t PixelBudget::Waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

PixelBudget::Scope::Scope(PixelBudget& budget, std::uint64_t ticket)
    : budget_(budget), ticket_(ticket), outer_(g_scope) {
  g_scope = this;
}

// Scopes on a thread must end in the reverse order of their making, or g_scope would be left
// pointing at an ended one.
PixelBudget::Scope::~Scope() { g_scope = outer_; }

void PixelBudget::Scope::SetTicket(std::uint64_t ticket) { ticket_ = ticket; }

const PixelBudget::Scope* PixelBudget::Scope::Current() { return g_scope; }

MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      ticket_(other.ticket_),
      bytes_(std::exchange(other.bytes_, 0)) {}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
  if (this != &other) {
    Set(0);
    budget_ = std::exchange(other.budget_, nullptr);
    ticket_ = other.ticket_;
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void MemoryCharge::Set(std::uint64_t bytes) {
  if (budget_ == nullptr) {
    const PixelBudget::Scope* scope = PixelBudget::Scope::Current();
    // The first non-zero size binds the charge to a budget and ticket, which it keeps even after
    // Set(0); the budget must therefore outlive it.
    if (scope == nullptr || bytes == 0) return;
    budget_ = &scope->Budget();
    ticket_ = scope->Ticket();
  }
  if (bytes > bytes_) {
    budget_->Charge(bytes - bytes_, ticket_);
  } else if (bytes < bytes_) {
    budget_->Discharge(bytes_ - bytes);
  }
  bytes_ = bytes;
}

namespace {
thread_local OutputCharge* g_output = nullptr;
}  // namespace

OutputCharge::OutputCharge() : outer_(g_output) { g_output = this; }

OutputCharge::~OutputCharge() { g_output = outer_; }

MemoryCharge OutputCharge::Take(std::uint64_t capacity) {
  charge_.Set(capacity);
  taken_ = true;
  return std::move(charge_);
}

void ResizeOutput(std::vector<std::uint8_t>& buffer, std::size_t size) {
  MemoryCharge* const charge =
      g_output != nullptr && !g_output->taken_ ? &g_output->charge_ : nullptr;
  if (size > buffer.capacity()) {
    // From a capacity of 100, a size of 101 grows to 200: 300 is charged while the bytes move,
    // then the new capacity alone.
    const std::size_t grown = std::max(size, 2 * buffer.capacity());
    if (charge != nullptr) charge->Set(buffer.capacity() + grown);
    buffer.reserve(grown);
  }
  buffer.resize(size);
  if (charge != nullptr) charge->Set(buffer.capacity());
}

std::uint64_t HalfOfAvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  constexpr std::string_view kKey = "MemAvailable:";
  while (std::getline(meminfo, line)) {
    // The figure is in units of 1024 bytes, so times 512 gives half of it in bytes: 8000000
    // becomes 4096000000.
    if (line.starts_with(kKey)) return std::strtoull(line.c_str() + kKey.size(), nullptr, 10) * 512;
  }
  return 0;
}

}  // namespace pixtrel::imaging
