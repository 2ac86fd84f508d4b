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
                                         cmsUInt32Number input) {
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
                                             kIntent, kFlags));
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

// True when the transform gives every test colour back within one step: a profile of sRGB, or of
// colours so close to it that converting would only add rounding. Names and bytes say little
// (profiles called "sRGB" come in many byte layouts and curves; "esRGB" is another encoding), the
// colours say it all. The test colours are 16 steps of each channel and every grey.
bool LeavesColoursAlone(const SrgbConversion::Transform& t, bool grey) {
  std::vector<std::uint8_t> in;
  if (grey) {
    for (int v = 0; v < 256; ++v) in.push_back(static_cast<std::uint8_t>(v));
  } else {
    for (int b = 0; b < 256; b += 17) {
      for (int g = 0; g < 256; g += 17) {
        for (int r = 0; r < 256; r += 17) {
          in.insert(in.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                               static_cast<std::uint8_t>(r), 0xFF});
        }
      }
    }
    for (int v = 0; v < 256; ++v) {
      const auto s = static_cast<std::uint8_t>(v);
      in.insert(in.end(), {s, s, s, 0xFF});
    }
  }
  const int pixels = static_cast<int>(grey ? in.size() : in.size() / 4);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(pixels) * 4, 0xFF);
  t.Run(in.data(), out.data(), pixels);
  for (int i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int want = grey ? in[static_cast<std::size_t>(i)] : in[4 * std::size_t(i) + c];
      if (std::abs(out[4 * std::size_t(i) + c] - want) > 1) return false;
    }
  }
  return true;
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

SrgbConversion::SrgbConversion(std::unique_ptr<Transform> transform, bool grey)
    : transform_(std::move(transform)), grey_(grey) {}

SrgbConversion::~SrgbConversion() = default;

std::unique_ptr<const SrgbConversion> SrgbConversion::For(Bytes icc) {
  const std::string_view space = ProfileColourSpace(icc);
  const bool grey = space == "GRAY";
  if (!grey && space != "RGB ") return nullptr;
  std::unique_ptr<Transform> transform =
      Transform::Make(icc, grey ? cmsSigGrayData : cmsSigRgbData, grey ? TYPE_GRAY_8 : TYPE_BGRA_8);
  if (!transform || LeavesColoursAlone(*transform, grey)) return nullptr;
  return std::unique_ptr<const SrgbConversion>(new SrgbConversion(std::move(transform), grey));
}

bool SrgbConversion::Fits(const RasterImage& image) const {
  return !grey_ || AllGrey(image.pixels);
}

void SrgbConversion::Apply(RasterImage& image) const {
  Bitmap& pixels = image.pixels;
  const int width = pixels.Width();
  const bool premultiplied = image.alpha == Alpha::kPremultiplied;
  // The transform reads a copy of each row (grey: one byte a pixel) and writes the colours into the
  // row itself, leaving its fourth bytes as they are.
  std::vector<std::uint8_t> source(grey_ ? static_cast<std::size_t>(width) : pixels.Stride());
  for (int y = 0; y < pixels.Height(); ++y) {
    std::uint8_t* row = pixels.Row(y);
    if (grey_) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 4 * std::size_t(x);
        source[std::size_t(x)] = premultiplied ? Unpremultiplied(p[1], p[3]) : p[1];
      }
    } else if (premultiplied) {
      for (std::size_t i = 0; i < source.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) source[i + c] = Unpremultiplied(row[i + c], row[i + 3]);
        source[i + 3] = row[i + 3];
      }
    } else {
      std::memcpy(source.data(), row, source.size());
    }
    transform_->Run(source.data(), row, width);
    if (premultiplied) {
      for (std::size_t i = 0; i < pixels.Stride(); i += 4) {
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
