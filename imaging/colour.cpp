#include "imaging/colour.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/codecs/metadata_blocks.h"

namespace pixtrel::imaging {

namespace {

constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
// lcms2's one-pixel cache is written by every transform call; without it a transform may be used
// by several threads at once.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

// The memory one context has taken, for the bound of kMaxProfileMemory. Each block lcms2 asks for
// is preceded by its size.
struct MemoryBound {
  std::atomic<std::size_t> used{0};
};

constexpr std::size_t kHeader = alignof(std::max_align_t);

MemoryBound* BoundOf(cmsContext context) {
  return static_cast<MemoryBound*>(cmsGetContextUserData(context));
}

void* BoundedMalloc(cmsContext context, cmsUInt32Number size) {
  MemoryBound* bound = BoundOf(context);
  if (bound == nullptr) return nullptr;
  const std::size_t before = bound->used.fetch_add(size);
  if (before + size > kMaxProfileMemory) {
    bound->used.fetch_sub(size);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
  if (block == nullptr) {
    bound->used.fetch_sub(size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void BoundedFree(cmsContext context, void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  cmsUInt32Number size = 0;
  std::memcpy(&size, block, sizeof size);
  if (MemoryBound* bound = BoundOf(context)) bound->used.fetch_sub(size);
  std::free(block);
}

void* BoundedRealloc(cmsContext context, void* pointer, cmsUInt32Number size) {
  void* grown = BoundedMalloc(context, size);
  if (grown == nullptr || pointer == nullptr) return grown;
  cmsUInt32Number old_size = 0;
  std::memcpy(&old_size, static_cast<unsigned char*>(pointer) - kHeader, sizeof old_size);
  std::memcpy(grown, pointer, std::min(old_size, size));
  BoundedFree(context, pointer);
  return grown;
}

cmsPluginMemHandler kBoundedMemory = {{cmsPluginMagicNumber, 2060, cmsPluginMemHandlerSig, nullptr},
                                      BoundedMalloc,
                                      BoundedFree,
                                      BoundedRealloc,
                                      nullptr,
                                      nullptr,
                                      nullptr};

void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

}  // namespace

// Destroyed in the reverse order of its members: the transform, then the context whose memory it
// holds, then the bound the context counts in.
struct SrgbConversion::Transform {
  MemoryBound bound;
  std::unique_ptr<_cmsContext_struct, void (*)(cmsContext)> context{nullptr, cmsDeleteContext};
  std::unique_ptr<void, void (*)(cmsHTRANSFORM)> transform{nullptr, cmsDeleteTransform};

  // lcms2's transform from the profile `icc` of colour space `space`, its samples as `input`, to
  // sRGB in blue-green-red order beside a fourth byte it leaves alone; null when lcms2 refuses.
  static std::unique_ptr<Transform> Make(Bytes icc, cmsColorSpaceSignature space,
                                         cmsUInt32Number input, cmsUInt32Number flags = kFlags) {
    if (icc.size() > kMaxMetadataBytes) return nullptr;
    auto t = std::make_unique<Transform>();
    t->context.reset(cmsCreateContext(&kBoundedMemory, &t->bound));
    if (!t->context) return nullptr;
    cmsContext context = t->context.get();
    cmsSetLogErrorHandlerTHR(context, IgnoreLcmsError);
    const Profile source(
        cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!source || cmsGetColorSpace(source.get()) != space) return nullptr;
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb) return nullptr;
    t->transform.reset(cmsCreateTransformTHR(context, source.get(), input, srgb.get(), TYPE_BGRA_8,
                                             kIntent, flags));
    if (!t->transform) return nullptr;
    return t;
  }

  void Run(const void* in, void* out, int pixels) const {
    cmsDoTransform(transform.get(), in, out, static_cast<cmsUInt32Number>(pixels));
  }
};

std::string_view ProfileColourSpace(Bytes icc) {
  constexpr std::size_t kColourSpaceAt = 16;
  constexpr std::size_t kHeaderSize = 128;
  if (icc.size() < kHeaderSize) return {};
  return {reinterpret_cast<const char*>(icc.data()) + kColourSpaceAt, 4};
}

namespace {

// The colours that tell whether a profile is sRGB's: 16 steps of each channel and every grey, as
// blue-green-red and a fourth byte.
std::vector<std::uint8_t> TestColours() {
  std::vector<std::uint8_t> colours;
  for (int b = 0; b < 256; b += 17) {
    for (int g = 0; g < 256; g += 17) {
      for (int r = 0; r < 256; r += 17) {
        colours.insert(colours.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(r), 0xFF});
      }
    }
  }
  for (int v = 0; v < 256; ++v) {
    const auto s = static_cast<std::uint8_t>(v);
    colours.insert(colours.end(), {s, s, s, 0xFF});
  }
  return colours;
}

// True when every colour of `in` comes back within one step in `out` (both as TestColours): a
// profile of sRGB, or of colours so close to it that converting would only add rounding. Names and
// bytes say little (profiles called "sRGB" come in many byte layouts and curves, and "esRGB" is
// another encoding); the colours say it all.
bool LeavesColoursAlone(const std::vector<std::uint8_t>& in, const std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (i % 4 != 3 && std::abs(out[i] - in[i]) > 1) return false;
  }
  return true;
}

// Each grey level's sRGB colour (blue, green, red, a fourth byte), computed without lcms2's
// optimisation of the transform: that samples the curves on a grid too coarse for the steep start
// of sRGB's, and a profile of linear greys came out up to seven steps too dark near black. Empty
// when lcms2 refuses the profile.
std::vector<std::uint8_t> GreyTable(Bytes icc) {
  const std::unique_ptr<SrgbConversion::Transform> exact = SrgbConversion::Transform::Make(
      icc, cmsSigGrayData, TYPE_GRAY_8, kFlags | cmsFLAGS_NOOPTIMIZE);
  if (!exact) return {};
  std::vector<std::uint8_t> levels(256);
  for (std::size_t v = 0; v < 256; ++v) levels[v] = static_cast<std::uint8_t>(v);
  std::vector<std::uint8_t> table(256 * 4, 0xFF);
  exact->Run(levels.data(), table.data(), 256);
  return table;
}

bool AllGrey(const Bitmap& pixels) {
  for (int y = 0; y < pixels.Height(); ++y) {
    const std::uint8_t* p = pixels.Row(y);
    for (int x = 0; x < pixels.Width(); ++x, p += 4) {
      if (p[0] != p[1] || p[1] != p[2]) return false;
    }
  }
  return true;
}

// The colour a premultiplied sample stands for, and back.
std::uint8_t Unpremultiplied(std::uint8_t v, std::uint8_t a) {
  return a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
}
std::uint8_t Premultiplied(std::uint8_t v, std::uint8_t a) {
  return static_cast<std::uint8_t>((v * a + 127) / 255);
}

}  // namespace

SrgbConversion::SrgbConversion(std::unique_ptr<Transform> transform,
                               std::vector<std::uint8_t> grey_table)
    : transform_(std::move(transform)), grey_table_(std::move(grey_table)) {}

SrgbConversion::~SrgbConversion() = default;

std::unique_ptr<const SrgbConversion> SrgbConversion::For(Bytes icc) {
  const std::string_view space = ProfileColourSpace(icc);
  const std::vector<std::uint8_t> colours = TestColours();
  if (space == "GRAY") {
    std::vector<std::uint8_t> table = GreyTable(icc);
    // The greys are the last 256 test colours.
    const std::vector<std::uint8_t> greys(colours.end() - 256 * 4, colours.end());
    if (table.empty() || LeavesColoursAlone(greys, table)) return nullptr;
    return std::unique_ptr<const SrgbConversion>(new SrgbConversion(nullptr, std::move(table)));
  }
  if (space != "RGB ") return nullptr;
  std::unique_ptr<Transform> transform = Transform::Make(icc, cmsSigRgbData, TYPE_BGRA_8);
  if (!transform) return nullptr;
  std::vector<std::uint8_t> converted(colours.size(), 0xFF);
  transform->Run(colours.data(), converted.data(), static_cast<int>(colours.size() / 4));
  if (LeavesColoursAlone(colours, converted)) return nullptr;
  return std::unique_ptr<const SrgbConversion>(new SrgbConversion(std::move(transform), {}));
}

bool SrgbConversion::Fits(const RasterImage& image) const {
  return grey_table_.empty() || AllGrey(image.pixels);
}

void SrgbConversion::Apply(RasterImage& image) const {
  Bitmap& pixels = image.pixels;
  const bool premultiplied = image.alpha == Alpha::kPremultiplied;
  const std::size_t stride = pixels.Stride();
  // An RGB transform reads a copy of each row and writes the colours into the row itself, leaving
  // its fourth bytes as they are.
  std::vector<std::uint8_t> source(grey_table_.empty() ? stride : 0);
  for (int y = 0; y < pixels.Height(); ++y) {
    std::uint8_t* row = pixels.Row(y);
    if (!grey_table_.empty()) {
      for (std::size_t i = 0; i < stride; i += 4) {
        const std::uint8_t v = premultiplied ? Unpremultiplied(row[i + 1], row[i + 3]) : row[i + 1];
        std::copy_n(&grey_table_[4 * std::size_t{v}], 3, row + i);
      }
    } else {
      for (std::size_t i = 0; i < stride; i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
          source[i + c] = premultiplied ? Unpremultiplied(row[i + c], row[i + 3]) : row[i + c];
        }
        source[i + 3] = row[i + 3];
      }
      transform_->Run(source.data(), row, pixels.Width());
    }
    if (premultiplied) {
      for (std::size_t i = 0; i < stride; i += 4) {
        for (std::size_t c = 0; c < 3; ++c) row[i + c] = Premultiplied(row[i + c], row[i + 3]);
      }
    }
  }
}

InkConversion::InkConversion(std::unique_ptr<SrgbConversion::Transform> transform)
    : transform_(std::move(transform)) {}

InkConversion::~InkConversion() = default;

std::unique_ptr<const InkConversion> InkConversion::For(Bytes icc, bool inverted) {
  if (ProfileColourSpace(icc) != "CMYK") return nullptr;
  std::unique_ptr<SrgbConversion::Transform> transform = SrgbConversion::Transform::Make(
      icc, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
  if (!transform) return nullptr;
  return std::unique_ptr<const InkConversion>(new InkConversion(std::move(transform)));
}

void InkConversion::Row(const std::uint8_t* cmyk, int width, std::uint8_t* bgrx) const noexcept {
  transform_->Run(cmyk, bgrx, width);
  for (int x = 0; x < width; ++x) bgrx[4 * std::size_t(x) + 3] = 0xFF;
}

const ByteBuffer& SrgbProfile() {
  static const ByteBuffer profile = [] {
    ByteBuffer icc;
    MemoryBound bound;
    std::unique_ptr<_cmsContext_struct, void (*)(cmsContext)> context(
        cmsCreateContext(&kBoundedMemory, &bound), cmsDeleteContext);
    if (!context) return icc;
    cmsSetLogErrorHandlerTHR(context.get(), IgnoreLcmsError);
    const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
    cmsUInt32Number size = 0;
    if (!srgb || !cmsSaveProfileToMem(srgb.get(), nullptr, &size) || size == 0) return icc;
    icc.resize(size);
    if (!cmsSaveProfileToMem(srgb.get(), icc.data(), &size)) return ByteBuffer();
    icc.resize(size);
    // lcms2 dates the profile with the clock; its identifier stays zero, so clearing the date
    // leaves a sound profile.
    constexpr std::size_t kDateAt = 24;
    constexpr std::size_t kDateSize = 12;
    std::fill_n(icc.begin() + kDateAt, kDateSize, 0);
    return icc;
  }();
  return profile;
}

}  // namespace pixtrel::imaging
