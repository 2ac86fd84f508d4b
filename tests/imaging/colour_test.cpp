/*
 * Checks which ICC profiles yield a conversion to sRGB or from inks, how the RGB conversion treats
 * pixels with alpha, and what the built-in sRGB profile contains. A table pairs each profile
 * source with the conversions expected of it, and one parameterised test runs over every row. The
 * other two tests stand alone: one applies a conversion to a two-pixel image per alpha kind, the
 * other reads the profile's header bytes and opens it with Little CMS.
 */
#include "imaging/colour.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/profiles.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

struct ProfileCase {
  const char* name;
  // Called in the test body, not when the table is registered, so a profile is loaded only when
  // its case runs.
  std::function<ByteBuffer()> profile;  // empty when not installed
  bool converts_rgb;                    // SrgbConversion::For gives a conversion
  bool converts_inks;                   // InkConversion::For gives one
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProfileCase.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ProfileKinds : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileKinds, ConvertOnlyWhatTheyDescribeAndIsNotSrgb) {
  const ProfileCase& c = GetParam();
  const ByteBuffer icc = c.profile();
  // Empty bytes skip only the rows that expect a conversion; the "none" row is empty on purpose
  // and must go on to check that both factories return null.
  if (icc.empty() && (c.converts_rgb || c.converts_inks))
    GTEST_SKIP() << c.name << " is not installed";
  EXPECT_EQ(SrgbConversion::For(icc) != nullptr, c.converts_rgb);
  for (const bool inverted : {false, true}) {
    EXPECT_EQ(InkConversion::For(icc, inverted) != nullptr, c.converts_inks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileKinds,
    ::testing::Values(
        ProfileCase{"none", [] { return ByteBuffer(); }, false, false},
        ProfileCase{"srgb", [] { return SrgbProfile(); }, false, false},
        ProfileCase{"adobe_rgb", testing::AdobeRgbProfile, true, false},
        // Named after sRGB, but an encoding of a wider range.
        ProfileCase{
            "extended_srgb",
            [] { return testing::InstalledProfile("/usr/share/color/icc/ghostscript/esrgb.icc"); },
            true, false},
        ProfileCase{"swop_cmyk",
                    [] {
                      return testing::InstalledProfile(
                          "/usr/share/color/icc/ghostscript/default_cmyk.icc");
                    },
                    false, true},
        ProfileCase{"lab", [] { return testing::SavedProfile(cmsCreateLab4Profile(nullptr)); },
                    false, false},
        ProfileCase{"header_only",
                    [] {
                      ByteBuffer icc = testing::AdobeRgbProfile();
                      // Keeps just the 128-byte ICC header, which still declares RGB, and drops
                      // the tag table a conversion would need.
                      icc.resize(128);
                      return icc;
                    },
                    false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours under alpha are converted as the colours they stand for, and the fourth byte is kept:
// each image has an opaque pixel and the same colour at alpha 128.
TEST(SrgbConversion, ConvertsColoursUnderAlphaAndKeepsTheFourthByte) {
  const auto conversion = SrgbConversion::For(testing::AdobeRgbProfile());
  ASSERT_NE(conversion, nullptr);
  constexpr std::uint8_t kColour[3] = {40, 180, 90};  // blue, green, red
  for (const Alpha alpha : {Alpha::kStraight, Alpha::kPremultiplied, Alpha::kKey}) {
    SCOPED_TRACE(static_cast<int>(alpha));
    RasterImage image{Bitmap(2, 1), alpha};
    const bool premultiplied = alpha == Alpha::kPremultiplied;
    for (int c = 0; c < 3; ++c) {
      image.pixels.Pixel(0, 0)[c] = kColour[c];
      // Adding 127 before dividing by 255 rounds to the nearest level: 40 at alpha 128 is 5247 /
      // 255, stored as 20.
      image.pixels.Pixel(1, 0)[c] = premultiplied ? (kColour[c] * 128 + 127) / 255 : kColour[c];
    }
    image.pixels.Pixel(0, 0)[3] = 255;
    image.pixels.Pixel(1, 0)[3] = 128;
    conversion->Apply(image);
    const std::uint8_t* opaque = image.pixels.Pixel(0, 0);
    const std::uint8_t* translucent = image.pixels.Pixel(1, 0);
    EXPECT_EQ(opaque[3], 255);
    EXPECT_EQ(translucent[3], 128);
    // Without this, a conversion that changed nothing would pass the comparison below.
    EXPECT_NE(opaque[0], kColour[0]);
    for (int c = 0; c < 3; ++c) {
      const int expected = premultiplied ? (opaque[c] * 128 + 127) / 255 : opaque[c];
      // One level of slack covers rounding before the conversion: a stored 20 at alpha 128 stands
      // for about 39.8, not 40.
      EXPECT_NEAR(translucent[c], expected, 1) << c;
    }
  }
}

TEST(SrgbProfile, IsAnUndatedSrgbProfile) {
  const ByteBuffer& icc = SrgbProfile();
  // Must come first and be fatal, as the header bytes are read by fixed offset below.
  ASSERT_GE(icc.size(), 128u);
  EXPECT_EQ(ProfileColourSpace(icc), "RGB ");
  // Bytes 24 to 35 of an ICC header hold the creation date and time as six 16-bit numbers.
  EXPECT_EQ(ByteBuffer(icc.begin() + 24, icc.begin() + 36), ByteBuffer(12, 0));
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  ASSERT_NE(profile, nullptr);
  cmsCloseProfile(profile);
}

}  // namespace
}  // namespace pixtrel::imaging
