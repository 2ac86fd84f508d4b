#pragma once

// ICC profiles made with lcms2 for the colour tests, from published primaries and curves.

#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/test_support.h"

namespace pixtrel::testing {

// A profile file Debian installs (scripts/install-deps.sh), or empty when it is not there.
inline std::vector<std::uint8_t> InstalledProfile(const char* path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? ReadBytes(path)
                                                       : std::vector<std::uint8_t>();
}

// The bytes of `profile`, which is closed.
inline std::vector<std::uint8_t> SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> icc(size);
  cmsSaveProfileToMem(profile, icc.data(), &size);
  cmsCloseProfile(profile);
  return icc;
}

// An RGB profile of `primaries` with a D65 white and the same curve on each channel.
inline std::vector<std::uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<std::uint8_t> icc = SavedProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(curve);
  return icc;
}

// Display P3: DCI-P3's primaries, D65 white, the sRGB curve.
inline std::vector<std::uint8_t> DisplayP3Profile() {
  const cmsFloat64Number srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}},
                    cmsBuildParametricToneCurve(nullptr, 4, srgb));
}

// Adobe RGB (1998): its primaries and its gamma of 563/256.
inline std::vector<std::uint8_t> AdobeRgbProfile() {
  return RgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}

}  // namespace pixtrel::testing
