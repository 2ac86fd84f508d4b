#include <lcms2.h>
#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/codecs/heif.h"
#include "imaging/codecs/heif_items.h"
#include "imaging/codecs/metadata_blocks.h"
#include "imaging/codecs/released_by.h"
#include "imaging/metadata.h"

// The metadata of a HEIF or AVIF file's primary image. Many of these files (AVIF above all) state
// their colours by code points (an nclx colr box) rather than by a profile; an output keeps those
// colours only through an ICC profile, so one is built here with lcms2.

namespace pixtrel::imaging {

namespace {

using ContextPtr = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using HandlePtr = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using NclxPtr = std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)>;

// The transfer curves, as code points of the colour description (primaries and transfer share
// one numbering in these files and in video).
enum Transfer : int {
  kBt709 = 1,
  kGamma22 = 4,
  kGamma28 = 5,
  kBt601 = 6,
  kSmpte240 = 7,
  kLinear = 8,
  kXvYcc = 11,
  kBt1361 = 12,
  kSrgb = 13,
  kBt2020Ten = 14,
  kBt2020Twelve = 15,
  kPq = 16,
  kHlg = 18,
};

// An ICC profile describes colours relative to its white. PQ codes absolute light and HLG light
// far above diffuse white; both are scaled so that their reference diffuse white (203 cd/m2 for
// PQ, 75 % of the signal for HLG) is the profile's white and brighter light is clipped, which
// shows the picture at the brightness meant for it on an ordinary display.
constexpr double kPqReferenceWhite = 203.0 / 10000.0;

double PqToLight(double v) {
  constexpr double m1 = 2610.0 / 16384.0;
  constexpr double m2 = 2523.0 / 4096.0 * 128.0;
  constexpr double c1 = 3424.0 / 4096.0;
  constexpr double c2 = 2413.0 / 4096.0 * 32.0;
  constexpr double c3 = 2392.0 / 4096.0 * 32.0;
  const double p = std::pow(v, 1.0 / m2);
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

double HlgToLight(double v) {
  constexpr double a = 0.17883277;
  constexpr double b = 0.28466892;
  constexpr double c = 0.55991073;
  return v <= 0.5 ? v * v / 3.0 : (std::exp((v - c) / a) + b) / 12.0;
}

cmsToneCurve* TabulatedCurve(cmsContext context, double (*light)(double), double white) {
  constexpr int kEntries = 4096;
  std::vector<cmsFloat32Number> table(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    const double v = light(static_cast<double>(i) / (kEntries - 1)) / white;
    table[i] = static_cast<cmsFloat32Number>(std::clamp(v, 0.0, 1.0));
  }
  return cmsBuildTabulatedToneCurveFloat(context, kEntries, table.data());
}

// The transfers that use BT.709's curve, as that one.
int CurveFamily(int transfer) {
  switch (transfer) {
    case kBt601:
    case kXvYcc:
    case kBt1361:
    case kBt2020Ten:
    case kBt2020Twelve:
      return kBt709;
    default:
      return transfer;
  }
}

// The curve from coded values to light; null for the curves taken as sRGB's (sRGB itself, and
// what is unspecified or not built here).
cmsToneCurve* CurveOf(cmsContext context, int transfer) {
  // Parametric type 4: Y = (aX + b)^g above d, cX below.
  const auto type4 = [&](double g, double a, double b, double c, double d) {
    const cmsFloat64Number params[] = {g, a, b, c, d};
    return cmsBuildParametricToneCurve(context, 4, params);
  };
  switch (CurveFamily(transfer)) {
    case kBt709:
      return type4(1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081);
    case kSmpte240:
      return type4(1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913);
    case kGamma22:
      return cmsBuildGamma(context, 2.2);
    case kGamma28:
      return cmsBuildGamma(context, 2.8);
    case kLinear:
      return cmsBuildGamma(context, 1.0);
    case kPq:
      return TabulatedCurve(context, PqToLight, kPqReferenceWhite);
    case kHlg:
      return TabulatedCurve(context, HlgToLight, HlgToLight(0.75));
    default:
      return nullptr;
  }
}

std::string PrimariesName(int primaries) {
  switch (primaries) {
    case 1:
    case 2:
      return "BT.709";
    case 4:
      return "BT.470 M";
    case 5:
      return "BT.470 BG";
    case 6:
      return "BT.601";
    case 7:
      return "SMPTE 240M";
    case 9:
      return "BT.2020";
    case 11:
      return "DCI-P3";
    case 12:
      return "Display P3";
    default:
      return "primaries " + std::to_string(primaries);
  }
}

const char* TransferName(int transfer) {
  switch (CurveFamily(transfer)) {
    case kPq:
      return "PQ";
    case kHlg:
      return "HLG";
    case kLinear:
      return "linear";
    case kGamma22:
      return "gamma 2.2";
    case kGamma28:
      return "gamma 2.8";
    case kSmpte240:
      return "SMPTE 240M";
    case kBt709:
      return "BT.709";
    default:
      return "sRGB";
  }
}

using LcmsContextFree = ReleasedBy<cmsDeleteContext>;
using ProfileClose = ReleasedBy<cmsCloseProfile>;
using CurveFree = ReleasedBy<cmsFreeToneCurve>;
using MluFree = ReleasedBy<cmsMLUfree>;

void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// An RGB display profile for the colours an nclx box states: its primaries and white point, and
// its transfer curve (the sRGB curve where it is unspecified or one not built here). Empty for
// sRGB itself, which needs no profile, and when lcms2 fails.
ByteBuffer IccOfCodePoints(const heif_color_profile_nclx& nclx) {
  const int primaries = nclx.color_primaries;
  const int transfer = nclx.transfer_characteristics;
  std::unique_ptr<_cmsContext_struct, LcmsContextFree> context(cmsCreateContext(nullptr, nullptr));
  if (!context) return {};
  cmsSetLogErrorHandlerTHR(context.get(), IgnoreLcmsError);
  std::unique_ptr<cmsToneCurve, CurveFree> curve(CurveOf(context.get(), transfer));
  const bool srgb_primaries = primaries == 1 || primaries == 2;
  if (srgb_primaries && !curve) return {};
  if (!curve) {
    constexpr cmsFloat64Number kSrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    curve.reset(cmsBuildParametricToneCurve(context.get(), 4, kSrgbCurve));
    if (!curve) return {};
  }
  // libheif fills in the chromaticities of the primaries it knows; BT.709's stand in for the
  // others.
  const bool known = nclx.color_primary_white_x > 0 && nclx.color_primary_white_y > 0;
  const cmsCIExyY white = {known ? nclx.color_primary_white_x : 0.3127,
                           known ? nclx.color_primary_white_y : 0.3290, 1.0};
  const cmsCIExyYTRIPLE rgb = {
      {known ? nclx.color_primary_red_x : 0.64, known ? nclx.color_primary_red_y : 0.33, 1.0},
      {known ? nclx.color_primary_green_x : 0.30, known ? nclx.color_primary_green_y : 0.60, 1.0},
      {known ? nclx.color_primary_blue_x : 0.15, known ? nclx.color_primary_blue_y : 0.06, 1.0}};
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  std::unique_ptr<void, ProfileClose> profile(
      cmsCreateRGBProfileTHR(context.get(), &white, &rgb, curves));
  if (!profile) return {};
  std::unique_ptr<cmsMLU, MluFree> description(cmsMLUalloc(context.get(), 1));
  const std::string text =
      PrimariesName(primaries) + " with the " + TransferName(transfer) + " curve";
  if (!description || !cmsMLUsetASCII(description.get(), "en", "US", text.c_str()) ||
      !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description.get())) {
    return {};
  }
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  ByteBuffer icc(size);
  if (!cmsSaveProfileToMem(profile.get(), icc.data(), &size)) return {};
  icc.resize(size);
  // lcms2 dates the profile with the clock; without a date the same photo always gives the same
  // file.
  constexpr std::size_t kDateAt = 24;
  constexpr std::size_t kDateSize = 12;
  if (icc.size() >= kDateAt + kDateSize) std::fill_n(icc.begin() + kDateAt, kDateSize, 0);
  return icc;
}

// The bytes of metadata item `id`, or nothing when it is larger than `limit`.
ByteBuffer ItemBytes(const heif_image_handle* handle, heif_item_id id, std::size_t limit) {
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size == 0 || size > limit) return {};
  ByteBuffer bytes(size);
  if (heif_image_handle_get_metadata(handle, id, bytes.data()).code != heif_error_Ok) return {};
  return bytes;
}

std::vector<heif_item_id> ItemsOfType(const heif_image_handle* handle, const char* type) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  ids.resize(static_cast<std::size_t>(
      heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count)));
  return ids;
}

}  // namespace

PhotoMetadata ReadHeifMetadata(Bytes data) {
  PhotoMetadata metadata;
  if (data.size() < 12 ||
      heif_check_filetype(data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 64))) ==
          heif_filetype_no) {
    return metadata;
  }
  // libheif aborts on some item references it does not check; such a file holds nothing to read.
  // A sequence's still image libheif cannot read gives way to its first frame, as when decoding.
  std::optional<HeifFile> file;
  ContextPtr context(nullptr, heif_context_free);
  HandlePtr handle(nullptr, heif_image_handle_release);
  for (const HeifFile::Source source : {HeifFile::Source::kItems, HeifFile::Source::kFirstFrame}) {
    handle.reset();
    context.reset();  // before the bytes it reads go
    try {
      file.emplace(data, source);
    } catch (const ImageError&) {
      continue;
    }
    const Bytes input = file->Data();
    context.reset(heif_context_alloc());
    heif_image_handle* raw_handle = nullptr;
    if (file->Shown() != 0 && context &&
        heif_context_read_from_memory_without_copy(context.get(), input.data(), input.size(),
                                                   nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context.get(), &raw_handle).code == heif_error_Ok) {
      handle.reset(raw_handle);
      break;
    }
    if (file->FirstFrame()) break;
  }
  if (!handle) return metadata;

  // The item starts with the count of bytes before its TIFF header.
  for (const heif_item_id id : ItemsOfType(handle.get(), "Exif")) {
    const ByteBuffer item = ItemBytes(handle.get(), id, kMaxMetadataBytes + 4);
    metadata.exif = KeptBlock(TiffOfExifItem(item));
    if (!metadata.exif.empty()) break;
  }
  for (const heif_item_id id : ItemsOfType(handle.get(), "mime")) {
    const char* content_type = heif_image_handle_get_metadata_content_type(handle.get(), id);
    if (content_type == nullptr || std::strcmp(content_type, "application/rdf+xml") != 0) continue;
    const ByteBuffer item = ItemBytes(handle.get(), id, kMaxMetadataBytes);
    metadata.xmp.assign(item.begin(), item.end());
    if (!metadata.xmp.empty()) break;
  }

  const std::size_t icc_size = heif_image_handle_get_raw_color_profile_size(handle.get());
  if (icc_size != 0) {
    if (icc_size <= kMaxMetadataBytes) {
      metadata.icc.resize(icc_size);
      if (heif_image_handle_get_raw_color_profile(handle.get(), metadata.icc.data()).code !=
          heif_error_Ok) {
        metadata.icc.clear();
      }
    }
    return metadata;
  }
  heif_color_profile_nclx* raw_nclx = nullptr;
  const heif_error nclx_error = heif_image_handle_get_nclx_color_profile(handle.get(), &raw_nclx);
  // libheif hands over the profile it allocated even when it then refuses a code point.
  const NclxPtr nclx(raw_nclx, heif_nclx_color_profile_free);
  if (nclx_error.code == heif_error_Ok && nclx) metadata.icc = IccOfCodePoints(*nclx);
  return metadata;
}

}  // namespace pixtrel::imaging
