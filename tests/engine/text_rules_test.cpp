/*
 * Checks the small text conventions of the engine: reading integers, splitting paths, yes/no
 * flags, and the stamps and lines of the activity log. Integer conversion runs from a table
 * holding accepted and refused texts, while the other rules are checked by direct calls with
 * literal results. The log tests set the process-wide time locale to "C" before formatting,
 * because their expected dates are written in that form.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <ctime>

#include "engine/activity_log.h"
#include "engine/entries.h"
#include "engine/int_conversion.h"
#include "engine/paths.h"

namespace pixtrel::engine {
namespace {

// `value` is compared only when `ok` is true; refused texts carry a 0 there as filler.
struct IntCase {
  const char* text;
  bool ok;
  int value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ConvertsOrRefuses) {
  const IntCase& c = GetParam();
  if (c.ok) {
    EXPECT_EQ(StrToInt(c.text), c.value);
  } else {
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "accepted '" << c.text << "'";
    } catch (const ConversionError& e) {
      // The message must quote the text exactly as given, leading blanks included.
      EXPECT_EQ(std::string(e.what()),
                "'" + std::string(c.text) + "' is not a valid integer value");
    }
  }
}

// Accepted is: leading blanks, one optional sign, an optional hexadecimal prefix ($, x or 0x),
// then digits to the very end. "-$10" gives -16, while "12 " fails on its trailing blank.
// "$80000000" is 2147483648, one above the largest int, and is refused rather than wrapped to a
// negative value.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    ::testing::Values(IntCase{"800", true, 800}, IntCase{"  600", true, 600},
                      IntCase{"+7", true, 7}, IntCase{"-1", true, -1}, IntCase{"0", true, 0},
                      IntCase{"007", true, 7}, IntCase{"$20", true, 32}, IntCase{"x1F", true, 31},
                      IntCase{"X1f", true, 31}, IntCase{"0x10", true, 16},
                      IntCase{"0X10", true, 16}, IntCase{"-$10", true, -16},
                      IntCase{" +0x7FFFFFFF", true, 2147483647},
                      IntCase{"-2147483648", true, -2147483647 - 1},
                      IntCase{"2147483647", true, 2147483647}, IntCase{"2147483648", false, 0},
                      IntCase{"-2147483649", false, 0}, IntCase{"$80000000", false, 0},
                      IntCase{"", false, 0}, IntCase{"   ", false, 0}, IntCase{"abc", false, 0},
                      IntCase{"12 ", false, 0}, IntCase{"1.5", false, 0}, IntCase{"-", false, 0},
                      IntCase{"$", false, 0}, IntCase{"0x", false, 0}, IntCase{"+-1", false, 0},
                      IntCase{"$G", false, 0}, IntCase{"99999999999999999999", false, 0}));

// A dot counts only after the last slash, so "/a.b/noext" has no extension. The directory keeps
// its closing slash and the extension its dot.
TEST(Paths, SplitsOnTheLastSlashAndDot) {
  EXPECT_EQ(ExtractBaseName("/a/IMG_01.JPG"), "IMG_01");
  EXPECT_EQ(ExtractBaseName("/a/arch.tar.gz"), "arch.tar");
  EXPECT_EQ(ExtractBaseName("/a/noext"), "noext");
  EXPECT_EQ(ExtractBaseName("/a.b/noext"), "noext");
  EXPECT_EQ(ExtractBaseName("holiday.2019.png"), "holiday.2019");
  EXPECT_EQ(ExtractFileDir("/p/Cat.JPG"), "/p/");
  EXPECT_EQ(ExtractFileDir("Cat.JPG"), "");
  EXPECT_EQ(ExtractFileExt("/p/Cat.JPG"), ".JPG");
  EXPECT_EQ(ExtractFileExt("/p.d/Cat"), "");
}

TEST(Flags, OnlyYesInAnyCaseIsSet) {
  for (const char* yes : {"Yes", "YES", "yes", "yEs"}) EXPECT_TRUE(IsFlagSet(yes)) << yes;
  for (const char* no : {"No", "1", "", "y", "yes ", "true"}) EXPECT_FALSE(IsFlagSet(no)) << no;
}

TEST(LogStamp, LeavesOutTheTimeAtExactlyMidnight) {
  std::setlocale(LC_TIME, "C");
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 15;
  EXPECT_EQ(FormatLogStamp(t), "12/15/26");
  t.tm_sec = 1;
  EXPECT_EQ(FormatLogStamp(t), "12/15/26 00:00:01");
  t.tm_hour = 13;
  t.tm_min = 5;
  EXPECT_EQ(FormatLogStamp(t), "12/15/26 13:05:01");
}

TEST(LogLine, StampsTheOutcomeWithItsOwnTime) {
  PairOutcome outcome;
  outcome.output_path = "/out/a-2X2.bmp";
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 1;
  // Leaves it to mktime to decide whether daylight saving applies; a fixed value could shift the
  // hour in some time zones.
  t.tm_isdst = -1;
  outcome.time = std::chrono::system_clock::from_time_t(std::mktime(&t));
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(LogLine(outcome), "[12/15/26 13:05:01]:/out/a-2X2.bmp");
}

}  // namespace
}  // namespace pixtrel::engine
