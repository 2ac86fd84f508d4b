#include "engine/resize_options.h"

#include <array>
#include <cstdio>

#include "engine/paths.h"

namespace pixtrel::engine {

namespace {

constexpr std::array<const char*, 2> kResamplingNames = {"Nearest", "Smooth"};
constexpr std::array<const char*, 4> kModeNames = {"Canvas", "Fit", "Fill", "Percent"};
constexpr std::array<const char*, 2> kYesNo = {"No", "Yes"};
constexpr std::array<const char*, 3> kMetadataNames = {"None", "Keep", "KeepWithoutLocation"};

template <std::size_t N>
std::string ValueList(const std::array<const char*, N>& names) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += names[i];
  }
  return list;
}

// The index of `text` among `names`, letter case ignored.
template <std::size_t N>
std::size_t NameIndex(const std::string& text, const std::array<const char*, N>& names) {
  const std::string lower = ToLowerAscii(text);
  for (std::size_t i = 0; i < N; ++i) {
    if (lower == ToLowerAscii(names[i])) return i;
  }
  throw OptionError("expected " + ValueList(names));
}

std::string FormatRgb(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only whole decimal numbers from 1 to 100: "90", not "+90", " 90" or "0x5A".
int ParseQuality(const std::string& text) {
  constexpr const char* kExpected = "expected a whole number from 1 to 100";
  if (text.empty() || text.size() > 3) throw OptionError(kExpected);
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') throw OptionError(kExpected);
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 100) throw OptionError(kExpected);
  return value;
}

std::uint32_t ParseRgb(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') throw OptionError("expected #RRGGBB");
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) throw OptionError("expected #RRGGBB");
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  return rgb;
}

constexpr OptionKey kKeys[] = {
    {"Resampling", "Resampling",
     [](const ResizeOptions& o) {
       return std::string(kResamplingNames[static_cast<std::size_t>(o.resampling)]);
     },
     [](const std::string& text, ResizeOptions& o) {
       o.resampling = static_cast<Resampling>(NameIndex(text, kResamplingNames));
     }},
    {"Mode", "Mode",
     [](const ResizeOptions& o) {
       return std::string(kModeNames[static_cast<std::size_t>(o.mode)]);
     },
     [](const std::string& text, ResizeOptions& o) {
       o.mode = static_cast<SizeMode>(NameIndex(text, kModeNames));
     }},
    {"OnlyShrink", "Only shrink",
     [](const ResizeOptions& o) { return std::string(kYesNo[o.only_shrink ? 1 : 0]); },
     [](const std::string& text, ResizeOptions& o) {
       o.only_shrink = NameIndex(text, kYesNo) == 1;
     }},
    {"Quality", "Quality", [](const ResizeOptions& o) { return std::to_string(o.quality); },
     [](const std::string& text, ResizeOptions& o) { o.quality = ParseQuality(text); }},
    {"Background", "Background", [](const ResizeOptions& o) { return FormatRgb(o.background); },
     [](const std::string& text, ResizeOptions& o) { o.background = ParseRgb(text); }},
    {"Metadata", "Metadata",
     [](const ResizeOptions& o) {
       return std::string(kMetadataNames[static_cast<std::size_t>(o.metadata)]);
     },
     [](const std::string& text, ResizeOptions& o) {
       o.metadata = static_cast<MetadataKept>(NameIndex(text, kMetadataNames));
     }},
};

}  // namespace

std::span<const OptionKey> OptionKeys() { return kKeys; }

const OptionKey& FindOptionKey(const std::string& key) {
  for (const OptionKey& option : kKeys) {
    if (key == option.key) return option;
  }
  throw std::out_of_range("no option " + key);
}

std::string OptionsNameSuffix(const ResizeOptions& options) {
  std::string suffix;
  if (options.mode == SizeMode::kFit) suffix += "_Fit";
  if (options.mode == SizeMode::kFill) suffix += "_Fill";
  if (options.resampling == Resampling::kSmooth) suffix += "_Smooth";
  if (options.only_shrink) suffix += "_OnlyShrink";
  if (options.quality != kDefaultQuality) suffix += "_Q" + std::to_string(options.quality);
  if (options.background != kWhiteRgb) suffix += "_BG" + FormatRgb(options.background).substr(1);
  return suffix;
}

}  // namespace pixtrel::engine
