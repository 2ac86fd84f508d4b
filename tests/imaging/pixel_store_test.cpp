// The memory behind pixels: which kept block a new PixelStore gets, which blocks are kept and which
// are given back, seen through this program's own operator new and delete.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"

namespace {

// Allocations of at least this size are followed; pixel blocks are, the test framework's are not.
constexpr std::size_t kFollowed = std::size_t{64} << 10;

std::mutex followed_mutex;
std::array<void*, 64> followed{};  // the followed blocks now allocated
std::size_t followed_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (size >= kFollowed) {
    const std::lock_guard<std::mutex> lock(followed_mutex);
    ++followed_allocations;
    for (void*& slot : followed) {
      if (slot == nullptr) {
        slot = p;
        break;
      }
    }
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(followed_mutex);
    for (void*& slot : followed) {
      if (slot == p) slot = nullptr;
    }
  }
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace pixtrel::imaging {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// How many followed blocks are allocated now, and how many were ever allocated.
std::size_t LiveBlocks() {
  const std::lock_guard<std::mutex> lock(followed_mutex);
  std::size_t n = 0;
  for (void* slot : followed) n += slot != nullptr;
  return n;
}

std::size_t Allocations() {
  const std::lock_guard<std::mutex> lock(followed_mutex);
  return followed_allocations;
}

struct CacheCase {
  const char* label;
  std::vector<std::size_t> given_back;  // sizes of stores made at once, then freed in this order
  std::size_t asked;                    // the size of the store made then
  int handed_out;                       // which of given_back it gets, or -1: a new block
  std::size_t kept_after;               // blocks still kept by the thread after that
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.label; }

class BlockCacheTest : public ::testing::TestWithParam<CacheCase> {
 protected:
  void SetUp() override { PixelStore::TrimThreadCache(); }
  void TearDown() override { PixelStore::TrimThreadCache(); }
};

TEST_P(BlockCacheTest, HandsOutTheSmallestKeptBlockThatFits) {
  const CacheCase& c = GetParam();
  ASSERT_EQ(LiveBlocks(), 0u);
  std::vector<PixelStore> stores;
  std::vector<const std::uint8_t*> blocks;
  for (const std::size_t size : c.given_back) {
    stores.emplace_back(size);
    blocks.push_back(stores.back().data());
  }
  for (PixelStore& store : stores) store = PixelStore();
  const std::size_t allocations = Allocations();

  const PixelStore taken(c.asked);
  ASSERT_EQ(taken.size(), c.asked);
  if (c.handed_out >= 0) {
    EXPECT_EQ(taken.data(), blocks[static_cast<std::size_t>(c.handed_out)]);
    EXPECT_EQ(Allocations(), allocations);
  } else {
    EXPECT_EQ(Allocations(), allocations + (c.asked >= kFollowed ? 1 : 0));
  }
  EXPECT_EQ(LiveBlocks() - (c.asked >= kFollowed ? 1 : 0), c.kept_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCacheTest,
    ::testing::Values(
        CacheCase{"a block given back is handed out again", {2 * kMiB}, 2 * kMiB, 0, 0},
        CacheCase{"a larger block serves a smaller store", {4 * kMiB}, 2 * kMiB, 0, 0},
        CacheCase{"the exact fit among several", {8 * kMiB, 3 * kMiB, 4 * kMiB}, 3 * kMiB, 1, 2},
        CacheCase{"the smallest that fits, not the first",
                  {8 * kMiB, 4 * kMiB, 6 * kMiB},
                  5 * kMiB,
                  2,
                  2},
        CacheCase{"a small store takes a kept block too", {2 * kMiB}, kMiB / 4, 0, 0},
        // Memory then holds the pictures of now, not also those of earlier, smaller photos.
        CacheCase{
            "nothing fits: every kept block is freed first", {2 * kMiB, 3 * kMiB}, 4 * kMiB, -1, 0},
        CacheCase{"a mebibyte is kept", {kMiB}, kMiB, 0, 0},
        CacheCase{"less than a mebibyte is not", {kMiB - 1}, kMiB - 1, -1, 0},
        // At most four, and the smallest goes: the large ones are the dear ones to fault in again.
        CacheCase{"four kept, the smallest dropped",
                  {kMiB, 5 * kMiB, 2 * kMiB, 4 * kMiB, 3 * kMiB},
                  kMiB,
                  2,
                  3}));

TEST(PixelStore, TrimFreesEveryKeptBlock) {
  PixelStore::TrimThreadCache();
  {
    const PixelStore a(2 * kMiB);
    const PixelStore b(3 * kMiB);
  }
  EXPECT_EQ(LiveBlocks(), 2u);
  PixelStore::TrimThreadCache();
  EXPECT_EQ(LiveBlocks(), 0u);
}

// Each thread keeps what it gives back, for itself; a thread that ends frees what it kept.
TEST(PixelStore, EachThreadKeepsItsOwnBlocks) {
  PixelStore::TrimThreadCache();
  const std::uint8_t* own = PixelStore(2 * kMiB).data();
  std::thread([&] {
    const std::size_t allocations = Allocations();
    const PixelStore other(2 * kMiB);
    EXPECT_NE(other.data(), own);
    EXPECT_EQ(Allocations(), allocations + 1);
    { const PixelStore kept(3 * kMiB); }
    EXPECT_EQ(LiveBlocks(), 3u);  // this thread's two and the main thread's kept one
  }).join();
  EXPECT_EQ(LiveBlocks(), 1u);
  EXPECT_EQ(PixelStore(2 * kMiB).data(), own);
  PixelStore::TrimThreadCache();
}

// A block freed after its thread's cache is gone (here a thread_local made before the cache, as a
// static bitmap freed at exit is) goes straight back to the allocator.
TEST(PixelStore, BlockFreedAfterTheCacheIsGoneIsReleased) {
  PixelStore::TrimThreadCache();
  const std::size_t before = LiveBlocks();
  std::thread([] {
    thread_local std::optional<PixelStore> late;
    late.emplace(2 * kMiB);
  }).join();
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(PixelStore, CopiesHaveTheirOwnBlockAndMovesLeaveNothingBehind) {
  PixelStore::TrimThreadCache();
  PixelStore a(2 * kMiB);
  for (std::size_t i = 0; i < a.size(); ++i) a.data()[i] = static_cast<std::uint8_t>(i * 7);
  const PixelStore copy = a;
  ASSERT_EQ(copy.size(), a.size());
  EXPECT_NE(copy.data(), a.data());
  EXPECT_EQ(std::memcmp(copy.data(), a.data(), a.size()), 0);
  const std::uint8_t* block = a.data();
  PixelStore b = std::move(a);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(b.data(), block);
  a = std::move(b);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(LiveBlocks(), 2u);
  a = PixelStore();
  b = PixelStore();  // already empty: gives nothing back a second time
  EXPECT_EQ(PixelStore(2 * kMiB).data(), block);
  PixelStore::TrimThreadCache();
}

// A block handed out again still holds the old picture: a white bitmap must be whitened anew.
TEST(PixelStore, BitmapOnAKeptBlockIsWhite) {
  PixelStore::TrimThreadCache();
  const std::uint8_t* block = nullptr;
  {
    Bitmap dark(1024, 512);
    std::memset(dark.Data(), 0x12, dark.Stride() * 512);
    block = dark.Data();
  }
  const Bitmap white(512, 1024);
  ASSERT_EQ(white.Data(), block);
  const std::uint8_t* end = white.Data() + white.Stride() * 1024;
  const std::uint8_t* dark_byte =
      std::find_if(white.Data(), end, [](std::uint8_t b) { return b != 0xFF; });
  EXPECT_EQ(dark_byte, end) << "byte " << dark_byte - white.Data();
  PixelStore::TrimThreadCache();
}

}  // namespace
}  // namespace pixtrel::imaging
