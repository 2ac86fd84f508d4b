#include "imaging/pixel_budget.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "imaging/bitmap.h"

namespace pixtrel::imaging {

namespace {
thread_local const PixelBudget::Scope* g_scope = nullptr;
}  // namespace

void PixelBudget::Take(std::uint64_t bytes, std::uint64_t ticket) {
  std::unique_lock lock(mutex_);
  const auto fits = [&] {
    return ticket <= front_ || counted_ == 0 || (counted_ <= limit_ && bytes <= limit_ - counted_);
  };
  if (!fits()) {
    ++waits_;
    cv_.wait(lock, fits);
  }
  counted_ += bytes;
  peak_ = std::max(peak_, counted_);
}

void PixelBudget::Give(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    counted_ -= std::min(bytes, counted_);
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

// The blocks the thread keeps for reuse are let go, so that none stays counted after the work.
PixelBudget::Scope::~Scope() {
  g_scope = outer_;
  PixelStore::TrimThreadCache();
}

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
