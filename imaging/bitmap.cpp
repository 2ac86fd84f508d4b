#include "imaging/bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imaging/pixel_budget.h"

namespace pixtrel::imaging {

void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what,
                      ImageErrorKind if_empty) {
  if (width <= 0 || height <= 0) {
    throw ImageError(std::string(what) + " size " + std::to_string(width) + " x " +
                         std::to_string(height) + " has no pixels",
                     if_empty);
  }
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
    throw ImageError(std::string(what) + " size " + std::to_string(width) + " x " +
                         std::to_string(height) + " is larger than the limit of " +
                         std::to_string(kMaxPixels) + " pixels",
                     ImageErrorKind::kTooLarge);
  }
}

namespace {

// Blocks below this size come and go through the ordinary allocator, which reuses them anyway.
constexpr std::size_t kPooledBlockMin = std::size_t{1} << 20;
constexpr std::size_t kPooledBlocksPerThread = 4;

struct Block {
  std::uint8_t* data;
  std::size_t capacity;
};

// Set when this thread's cache has been destroyed. A thread's thread_local objects go before the
// program's statics, so a static bitmap freed at exit would otherwise hand its block to a cache
// that is gone.
thread_local bool cache_gone = false;

class BlockCache {
 public:
  ~BlockCache() {
    Trim();
    cache_gone = true;
  }
  void Trim() {
    for (const Block& b : blocks_) ::operator delete(b.data);
    blocks_.clear();
  }
  // The smallest kept block that fits, or a new one. On a miss every kept block is smaller than
  // what is asked for: they are freed first, so that memory holds the pictures of now and not also
  // those of earlier, smaller photos.
  Block Take(std::size_t size) {
    auto best = blocks_.end();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
      if (it->capacity >= size && (best == blocks_.end() || it->capacity < best->capacity))
        best = it;
    }
    if (best != blocks_.end()) {
      const Block b = *best;
      blocks_.erase(best);
      return b;
    }
    if (size >= kPooledBlockMin) Trim();
    return {static_cast<std::uint8_t*>(::operator new(size)), size};
  }
  void Give(Block b) {
    if (b.capacity < kPooledBlockMin) return ::operator delete(b.data);
    blocks_.push_back(b);
    if (blocks_.size() > kPooledBlocksPerThread) {
      // Drop the smallest: the large ones are the expensive ones to fault in again.
      auto smallest =
          std::min_element(blocks_.begin(), blocks_.end(),
                           [](const Block& x, const Block& y) { return x.capacity < y.capacity; });
      ::operator delete(smallest->data);
      blocks_.erase(smallest);
    }
  }

 private:
  std::vector<Block> blocks_;
};

// Null once the cache is gone: blocks are then taken from and given back to the allocator.
BlockCache* ThreadCache() {
  thread_local BlockCache cache;
  return cache_gone ? nullptr : &cache;
}

}  // namespace

PixelStore::PixelStore(std::size_t size) {
  if (size == 0) return;
  if (const PixelBudget::Scope* scope = PixelBudget::Scope::Current()) {
    data_ = scope->Budget().TakeBlock(size, scope->Ticket(), capacity_);
    budget_ = &scope->Budget();
  } else {
    BlockCache* cache = ThreadCache();
    const Block b = cache != nullptr
                        ? cache->Take(size)
                        : Block{static_cast<std::uint8_t*>(::operator new(size)), size};
    data_ = b.data;
    capacity_ = b.capacity;
  }
  size_ = size;
}

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    budget_ = std::exchange(other.budget_, nullptr);
  }
  return *this;
}

PixelStore::PixelStore(const PixelStore& other) : PixelStore(other.size_) {
  if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

PixelStore& PixelStore::operator=(const PixelStore& other) {
  if (this != &other) *this = PixelStore(other);
  return *this;
}

void PixelStore::Release() {
  if (budget_ != nullptr) {
    budget_->GiveBlock(data_, capacity_);
  } else if (data_ != nullptr) {
    if (BlockCache* cache = ThreadCache()) {
      cache->Give({data_, capacity_});
    } else {
      ::operator delete(data_);
    }
  }
  data_ = nullptr;
  budget_ = nullptr;
  size_ = capacity_ = 0;
}

void PixelStore::TrimThreadCache() {
  if (BlockCache* cache = ThreadCache()) cache->Trim();
}

void Bitmap::SetSize(int width, int height, Fill fill) {
  if (width != 0 || height != 0) CheckPictureSize(width, height, "bitmap");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  width_ = 0;
  height_ = 0;
  pixels_ = PixelStore(bytes);
  if (bytes != 0 && fill == Fill::kWhite) std::memset(pixels_.data(), 0xFF, bytes);
  width_ = width;
  height_ = height;
}

std::uint32_t Bitmap::Argb(int x, int y) const {
  const std::uint8_t* p = Pixel(x, y);
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

void Bitmap::SetArgb(int x, int y, std::uint32_t argb) {
  std::uint8_t* p = Pixel(x, y);
  p[0] = static_cast<std::uint8_t>(argb);
  p[1] = static_cast<std::uint8_t>(argb >> 8);
  p[2] = static_cast<std::uint8_t>(argb >> 16);
  p[3] = static_cast<std::uint8_t>(argb >> 24);
}

bool AnyTranslucent(const Bitmap& bitmap) {
  const std::uint8_t* p = bitmap.Data();
  const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
  for (std::size_t i = 0; i < count; ++i) {
    if (p[4 * i + 3] != 0xFF) return true;
  }
  return false;
}

}  // namespace pixtrel::imaging
