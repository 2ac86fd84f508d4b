#include "imaging/pixel_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "imaging/bitmap.h"

namespace pixtrel::imaging {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A 1 MiB bitmap: 512 x 512 pixels of 4 bytes.
Bitmap OneMiB() { return Bitmap(512, 512); }

// Waits for what another thread is to do; the bound only ends a test that would hang, and is far
// beyond what a loaded one-core machine needs.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// Bitmaps made under a scope are counted until freed; a freed large block stays counted while the
// budget keeps it, and the next bitmap that fits reuses it.
TEST(PixelBudget, CountsTheBitmapsOfItsScopeAndReusesTheirBlocks) {
  PixelBudget budget(10 * kMiB);
  std::optional<Bitmap> kept;
  {
    PixelBudget::Scope scope(budget, 0);
    kept = OneMiB();
    { const Bitmap passing(100, 100); }  // a small block, freed at once
    EXPECT_EQ(budget.Counted(), kMiB);
  }
  const Bitmap outside = OneMiB();
  EXPECT_EQ(budget.Counted(), kMiB);  // only what the scope took
  const std::uint8_t* block = kept->Row(0);
  kept.reset();  // freed on any thread: back to the budget
  EXPECT_EQ(budget.Counted(), kMiB);
  {
    PixelBudget::Scope scope(budget, 0);
    const Bitmap again(256, 1024);
    EXPECT_EQ(again.Row(0), block);
  }
  EXPECT_EQ(budget.Counted(), kMiB);
  EXPECT_EQ(budget.Peak(), kMiB + 100 * 100 * 4);
  EXPECT_EQ(budget.Waits(), 0u);
}

// With room for one bitmap, the work at the front proceeds whatever is held, while another worker
// waits until its block and room for another as large fit: nothing in use is not enough, so a
// picture that cannot have that room runs only at the front, alone.
TEST(PixelBudget, WorkerWaitsForRoomButTheFrontAlwaysProceeds) {
  PixelBudget budget(kMiB + kMiB / 2);
  budget.SetFront(1);
  PixelBudget::Scope holder(budget, 1);
  std::optional<Bitmap> first = OneMiB();

  std::optional<Bitmap> at_front;
  std::jthread([&] {
    PixelBudget::Scope scope(budget, 1);
    at_front = OneMiB();
  }).join();
  EXPECT_EQ(budget.Peak(), 2 * kMiB);
  EXPECT_EQ(budget.Waits(), 0u);

  std::atomic<bool> second_done{false};
  std::jthread second([&] {
    PixelBudget::Scope scope(budget, 6);
    const Bitmap b = OneMiB();
    second_done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return budget.Waits() == 1; }));
  first.reset();
  at_front.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_done);
  EXPECT_EQ(budget.Counted(), 2 * kMiB);  // kept for reuse, nothing in use
  budget.SetFront(6);
  second.join();
  EXPECT_TRUE(second_done);
  EXPECT_EQ(budget.Peak(), 2 * kMiB);
  EXPECT_EQ(budget.Waits(), 1u);
}

// A front that moves past a waiting ticket lets it go.
TEST(PixelBudget, RaisingTheFrontReleasesTheWaiter) {
  PixelBudget budget(kMiB / 2);
  PixelBudget::Scope holder(budget, 0);
  Bitmap held = OneMiB();
  std::jthread waiter([&] {
    PixelBudget::Scope scope(budget, 3);
    const Bitmap b = OneMiB();
  });
  ASSERT_TRUE(WaitFor([&] { return budget.Waits() == 1; }));
  budget.SetFront(3);
  waiter.join();
  EXPECT_EQ(budget.Peak(), 2 * kMiB);
}

// A photo about to be decoded holds back the work of later tickets until it asks for its pixels:
// what they took first could otherwise leave its picture without room, or in company. Its own
// charges and the work of earlier tickets go on meanwhile.
TEST(PixelBudget, LaterTicketsWaitUntilAnExpectedOneAsksForItsPixels) {
  PixelBudget budget(100 * kMiB);
  for (const bool ends_by_block : {true, false}) {
    SCOPED_TRACE(ends_by_block ? "ended by its first block" : "ended without a block");
    const std::uint64_t expected = ends_by_block ? 2 : 4;
    const std::uint64_t waits = budget.Waits();
    budget.Expect(expected);
    std::atomic<bool> later_done{false};
    std::jthread later([&] {
      PixelBudget::Scope scope(budget, expected + 1);
      const Bitmap b = OneMiB();
      later_done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return budget.Waits() == waits + 1; }));
    {
      PixelBudget::Scope earlier(budget, expected - 1);
      const Bitmap b = OneMiB();
    }
    PixelBudget::Scope scope(budget, expected);
    const MemoryCharge file(kMiB);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(later_done);
    EXPECT_EQ(budget.Waits(), waits + 1);
    if (ends_by_block) {
      const Bitmap picture = OneMiB();
      later.join();
    } else {
      budget.EndExpectation(expected);
      later.join();
    }
    EXPECT_TRUE(later_done);
  }
}

// Memory beside the pixels counts as blocks do: a charge waits for room behind the front, counts
// until it is set lower or destroyed (on any thread), and counts nothing made outside a scope.
TEST(PixelBudget, ChargesCountAndWaitAsBlocksDo) {
  PixelBudget budget(4 * kMiB);
  {
    const MemoryCharge outside(kMiB);
    EXPECT_EQ(outside.Bytes(), 0u);
  }
  std::optional<MemoryCharge> held;
  {
    PixelBudget::Scope scope(budget, 0);
    held.emplace(kMiB);
  }
  EXPECT_EQ(budget.Counted(), kMiB);
  std::atomic<bool> grown{false};
  std::jthread worker([&] {
    PixelBudget::Scope scope(budget, 4);
    MemoryCharge charge(kMiB / 2);  // fits beside the held MiB, with room for another
    charge.Set(2 * kMiB);           // does not
    grown = true;
    charge.Set(kMiB);
    EXPECT_EQ(budget.Counted(), kMiB);
  });
  ASSERT_TRUE(WaitFor([&] { return budget.Waits() == 1; }));
  EXPECT_FALSE(grown);
  std::jthread([&] { held.reset(); }).join();
  worker.join();
  EXPECT_TRUE(grown);
  EXPECT_EQ(budget.Counted(), 0u);
  EXPECT_EQ(budget.Peak(), 2 * kMiB);
}

// Blocks kept for reuse are idle memory: they go before a charge takes the count past the limit.
TEST(PixelBudget, KeptBlocksGoBeforeAChargePassesTheLimit) {
  PixelBudget budget(2 * kMiB);
  PixelBudget::Scope scope(budget, 0);
  { const Bitmap freed = OneMiB(); }
  EXPECT_EQ(budget.Counted(), kMiB);
  const MemoryCharge within(kMiB);
  EXPECT_EQ(budget.Counted(), 2 * kMiB);
  const MemoryCharge beyond(kMiB / 2);
  EXPECT_EQ(budget.Counted(), kMiB + kMiB / 2);
}

// An encoder's file is charged as ResizeOutput grows it (both blocks while its bytes move), and the
// charge taken stays with whoever keeps the file; nothing more is charged to the OutputCharge.
TEST(PixelBudget, FileIsChargedAsItGrowsAndKeptWithIt) {
  PixelBudget budget(100 * kMiB);
  PixelBudget::Scope scope(budget, 0);
  std::vector<std::uint8_t> file;
  MemoryCharge kept;
  {
    OutputCharge output;
    ResizeOutput(file, kMiB);
    EXPECT_EQ(budget.Counted(), kMiB);
    ResizeOutput(file, kMiB + 1);
    EXPECT_EQ(file.capacity(), 2 * kMiB);
    EXPECT_EQ(budget.Peak(), 3 * kMiB);
    kept = output.Take(file.capacity());
    std::vector<std::uint8_t> later;
    ResizeOutput(later, kMiB);
  }
  EXPECT_EQ(kept.Bytes(), 2 * kMiB);
  EXPECT_EQ(budget.Counted(), 2 * kMiB);
  kept.Set(0);
  EXPECT_EQ(budget.Counted(), 0u);
}

}  // namespace
}  // namespace pixtrel::imaging
