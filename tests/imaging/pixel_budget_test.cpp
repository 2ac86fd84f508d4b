#include "imaging/pixel_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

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
// waits until its block and room for another as large fit.
TEST(PixelBudget, WorkerWaitsForRoomButTheFrontAlwaysProceeds) {
  PixelBudget budget(kMiB + kMiB / 2);
  budget.SetFront(1);
  PixelBudget::Scope holder(budget, 5);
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
  // Behind the front, a block must leave room for another as large: one freed is not enough.
  first.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_done);
  at_front.reset();  // nothing in use: the waiter takes a kept block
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

}  // namespace
}  // namespace pixtrel::imaging
