#include "imaging/quality_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/formats.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

// Files of the sizes a table gives, and a record of the qualities asked for.
struct Sizes {
  std::vector<std::size_t> at;  // at[q] for q from 0 to 100
  std::vector<int> asked;
  EncodeAtQuality Encoder() {
    return [this](int quality) {
      asked.push_back(quality);
      return ByteBuffer(at[static_cast<std::size_t>(quality)], 0xAB);
    };
  }
  // The highest quality from lowest to highest whose size fits, or 0.
  int HighestFitting(std::uint64_t max_bytes, int lowest, int highest) const {
    for (int q = highest; q >= lowest; --q) {
      if (at[static_cast<std::size_t>(q)] <= max_bytes) return q;
    }
    return 0;
  }
};

// Sizes that grow with the quality as `growth` per step, from `base` bytes at quality 0, with an
// extra jump past `knee` (as AVIF's quantizer gives) so that no single curve fits them.
Sizes Growing(double base, double growth, int knee) {
  Sizes sizes;
  for (int q = 0; q <= 100; ++q) {
    const double log_size = std::log(base) + growth * q + (q > knee ? 0.05 * (q - knee) : 0.0);
    sizes.at.push_back(static_cast<std::size_t>(std::exp(log_size)));
  }
  return sizes;
}

struct BudgetCase {
  const char* name;
  std::uint64_t max_bytes;
};

class QualitySearch : public ::testing::TestWithParam<BudgetCase> {};

// Over photos whose sizes grow in different ways, every budget gets the highest quality that
// fits, each quality encoded once, in a bounded number of encodes, whatever curve steers it.
TEST_P(QualitySearch, FindsTheHighestQualityThatFits) {
  const std::uint64_t max_bytes = GetParam().max_bytes;
  const double curve_flat[20] = {};
  for (const Sizes& model : {Growing(2000, 0.03, 100), Growing(200, 0.06, 60),
                             Growing(8000, 0.015, 80), Growing(100, 0.06, 30)}) {
    for (const std::span<const double> curve :
         {std::span<const double>(), std::span<const double>(FindFormat("jpg")->quality_size_curve),
          std::span<const double>(FindFormat("avif")->quality_size_curve),
          std::span<const double>(curve_flat)}) {
      Sizes sizes = model;
      const BudgetedEncoding found = EncodeWithinBudget(sizes.Encoder(), max_bytes, 10, 90, curve);
      const int expected = sizes.HighestFitting(max_bytes, 10, 90);
      const std::string what = "model at 50: " + std::to_string(sizes.at[50]) + " bytes";
      if (expected == 0) {
        EXPECT_FALSE(found.fits) << what;
        EXPECT_EQ(found.quality, 10) << what;
        EXPECT_EQ(found.bytes.size(), sizes.at[10]) << what;
      } else {
        EXPECT_TRUE(found.fits) << what;
        EXPECT_EQ(found.quality, expected) << what;
        EXPECT_EQ(found.bytes.size(), sizes.at[static_cast<std::size_t>(expected)]) << what;
        EXPECT_LE(found.bytes.size(), max_bytes) << what;
      }
      EXPECT_EQ(found.encodes, static_cast<int>(sizes.asked.size())) << what;
      EXPECT_EQ(std::set<int>(sizes.asked.begin(), sizes.asked.end()).size(), sizes.asked.size())
          << what << ": a quality encoded twice";
      EXPECT_EQ(sizes.asked.front(), 90) << what;
      EXPECT_LE(found.encodes, 13) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Budgets, QualitySearch,
                         ::testing::Values(BudgetCase{"one_byte", 1}, BudgetCase{"tiny", 900},
                                           BudgetCase{"small", 4000}, BudgetCase{"middling", 20000},
                                           BudgetCase{"large", 150000},
                                           BudgetCase{"above_every_size", 1u << 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes that dip from one quality to the next: the file found fits and the quality above it was
// tried and does not; the file is never one over the budget.
TEST(QualitySearchNoise, SettlesOnAMeasuredFileThatFits) {
  Sizes sizes = Growing(1000, 0.04, 100);
  for (std::size_t q = 0; q < sizes.at.size(); ++q) {
    sizes.at[q] = sizes.at[q] * (q % 3 == 0 ? 103 : 98) / 100;
  }
  for (const std::uint64_t max_bytes : {3000u, 6000u, 12000u, 25000u}) {
    sizes.asked.clear();
    const BudgetedEncoding found = EncodeWithinBudget(sizes.Encoder(), max_bytes, 10, 90);
    ASSERT_TRUE(found.fits) << max_bytes;
    EXPECT_LE(found.bytes.size(), max_bytes);
    EXPECT_EQ(found.bytes.size(), sizes.at[static_cast<std::size_t>(found.quality)]);
    ASSERT_LT(found.quality, 90);
    EXPECT_GT(sizes.at[static_cast<std::size_t>(found.quality) + 1], max_bytes);
    EXPECT_NE(std::find(sizes.asked.begin(), sizes.asked.end(), found.quality + 1),
              sizes.asked.end())
        << "the quality above was not tried";
  }
}

TEST(QualitySearchArguments, OutOfRangeAreRefused) {
  Sizes sizes = Growing(1000, 0.04, 100);
  EXPECT_THROW(EncodeWithinBudget(sizes.Encoder(), 0, 10, 90), std::invalid_argument);
  EXPECT_THROW(EncodeWithinBudget(sizes.Encoder(), 1000, 0, 90), std::invalid_argument);
  EXPECT_THROW(EncodeWithinBudget(sizes.Encoder(), 1000, 50, 40), std::invalid_argument);
  EXPECT_THROW(EncodeWithinBudget(sizes.Encoder(), 1000, 10, 101), std::invalid_argument);
  EXPECT_TRUE(sizes.asked.empty());
  // One quality allowed: one encode, whether it fits or not.
  const BudgetedEncoding only = EncodeWithinBudget(sizes.Encoder(), 1, 40, 40);
  EXPECT_EQ(only.encodes, 1);
  EXPECT_FALSE(only.fits);
  EXPECT_EQ(only.quality, 40);
}

// A picture with the detail of a photograph, small enough to encode often.
Bitmap Photo() {
  Bitmap photo(160, 120);
  std::uint32_t noise = 12345;
  for (int y = 0; y < photo.Height(); ++y) {
    std::uint8_t* p = photo.Row(y);
    for (int x = 0; x < photo.Width(); ++x, p += 4) {
      noise = noise * 1103515245u + 12345u;
      const int n = static_cast<int>(noise >> 28) - 8;
      p[0] = static_cast<std::uint8_t>(std::clamp(40 + x + n, 0, 255));
      p[1] =
          static_cast<std::uint8_t>(std::clamp(60 + y + ((x / 20 + y / 20) % 2) * 50 + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(200 - y + n, 0, 255));
      p[3] = 0xFF;
    }
  }
  return photo;
}

// Every lossy encoder of the table, under budgets from unreachable to roomy: never a file over a
// budget it fits, the quality above it over the budget, and the lowest quality's file when
// nothing fits.
TEST(QualitySearchEncoders, EveryLossyFormatKeepsToItsBudget) {
  const Bitmap photo = Photo();
  int lossy = 0;
  for (const Format& format : Formats()) {
    if (format.encode == nullptr || !format.Takes(EncodeSetting::kQuality)) continue;
    ++lossy;
    const auto encode = [&](int quality) {
      EncodeSettings settings;
      settings.quality = quality;
      return format.encode(photo, settings);
    };
    const std::size_t at_lowest = encode(10).size();
    const std::size_t at_highest = encode(90).size();
    for (const std::uint64_t max_bytes :
         {std::uint64_t{at_lowest / 2}, std::uint64_t{at_lowest},
          std::uint64_t{(at_lowest + at_highest) / 2}, std::uint64_t{at_highest * 2}}) {
      const std::string what = std::string(format.name) + " in " + std::to_string(max_bytes);
      const BudgetedEncoding found =
          EncodeWithinBudget(encode, max_bytes, 10, 90, format.quality_size_curve);
      EXPECT_EQ(found.bytes, encode(found.quality)) << what;
      if (max_bytes < at_lowest) {
        EXPECT_FALSE(found.fits) << what;
        EXPECT_EQ(found.quality, 10) << what;
        continue;
      }
      ASSERT_TRUE(found.fits) << what;
      EXPECT_LE(found.bytes.size(), max_bytes) << what;
      if (found.quality < 90) {
        EXPECT_GT(encode(found.quality + 1).size(), max_bytes) << what;
      }
    }
  }
  EXPECT_GE(lossy, 3);
}

}  // namespace
}  // namespace pixtrel::imaging
