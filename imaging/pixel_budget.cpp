#include "imaging/pixel_budget.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace pixtrel::imaging {

namespace {
thread_local const PixelBudget::Scope* g_scope = nullptr;
}  // namespace

// Kept blocks: a few, the large ones (small ones the ordinary allocator reuses anyway).
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kKeptBlockMin = std::size_t{1} << 20;

PixelBudget::~PixelBudget() { FreeKept(); }

void PixelBudget::FreeKept() {
  for (const Block& b : kept_) {
    ::operator delete(b.data);
    counted_ -= b.capacity;
  }
  kept_.clear();
  kept_bytes_ = 0;
}

std::uint8_t* PixelBudget::TakeBlock(std::size_t size, std::uint64_t ticket,
                                     std::size_t& capacity) {
  std::unique_lock lock(mutex_);
  largest_ = std::max<std::uint64_t>(largest_, size);
  bool waited = false;
  for (;;) {
    // Work behind the front leaves room for a block as large as any yet asked for, so that what
    // the front asks for next fits as well rather than go beyond the limit.
    const bool at_front = ticket <= front_;
    const std::uint64_t in_use = counted_ - kept_bytes_;
    const std::uint64_t room = at_front ? 0 : largest_;
    if (at_front || in_use == 0 || (in_use <= limit_ && size + room <= limit_ - in_use)) break;
    if (!waited) ++waits_;
    waited = true;
    cv_.wait(lock);
  }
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
  // Idle blocks go before a new one goes beyond the limit.
  if (counted_ + size > limit_) FreeKept();
  counted_ += size;
  peak_ = std::max(peak_, counted_);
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

PixelBudget::Scope::~Scope() { g_scope = outer_; }

void PixelBudget::Scope::SetTicket(std::uint64_t ticket) { ticket_ = ticket; }

const PixelBudget::Scope* PixelBudget::Scope::Current() { return g_scope; }

std::uint64_t HalfOfAvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  constexpr std::string_view kKey = "MemAvailable:";
  while (std::getline(meminfo, line)) {
    if (line.starts_with(kKey)) return std::strtoull(line.c_str() + kKey.size(), nullptr, 10) * 512;
  }
  return 0;
}

}  // namespace pixtrel::imaging
