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

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

TEST(PixelBudget, CountsTheBitmapsOfItsScopeUntilTheyAreFreed) {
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
  kept.reset();                       // freed outside any scope: given back, not kept
  EXPECT_EQ(budget.Counted(), 0u);
  EXPECT_EQ(budget.Peak(), kMiB + 100 * 100 * 4);
}

// With room for one bitmap, a second worker waits until the first frees its own, while the work
// at the front proceeds whatever is held; nothing is lost and the count returns to zero.
TEST(PixelBudget, WorkerWaitsForRoomButTheFrontAlwaysProceeds) {
  PixelBudget budget(kMiB + kMiB / 2);
  budget.SetFront(1);
  std::optional<Bitmap> first;
  PixelBudget::Scope holder(budget, 5);
  first = OneMiB();

  std::atomic<bool> second_done{false};
  std::jthread second([&] {
    PixelBudget::Scope scope(budget, 6);
    const Bitmap b = OneMiB();
    second_done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return budget.Waits() == 1; }));
  EXPECT_FALSE(second_done);

  // Ticket 1 is at the front: it goes beyond the limit rather than wait.
  std::jthread front([&] {
    PixelBudget::Scope scope(budget, 1);
    const Bitmap b = OneMiB();
  });
  front.join();
  EXPECT_EQ(budget.Waits(), 1u);
  EXPECT_EQ(budget.Peak(), 2 * kMiB);
  EXPECT_FALSE(second_done);

  first.reset();
  PixelStore::TrimThreadCache();  // a kept block stays counted until the thread lets it go
  second.join();
  EXPECT_TRUE(second_done);
  EXPECT_EQ(budget.Counted(), 0u);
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
