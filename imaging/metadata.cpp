#include "imaging/metadata.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace pixtrel::imaging {

namespace {

// An ICC profile's header names the colour space of the data it describes at byte 16.
bool IsRgbProfile(const ByteBuffer& icc) {
  constexpr std::size_t kColourSpaceAt = 16;
  constexpr std::size_t kHeaderSize = 128;
  return icc.size() >= kHeaderSize && std::memcmp(icc.data() + kColourSpaceAt, "RGB ", 4) == 0;
}

// What an XMP property is to an output, by its name without the prefix (a packet may bind any
// prefix to a schema).
enum class Property { kOther, kGps, kOrientation, kWidth, kHeight };

Property PropertyOf(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return Property::kOther;
  const std::string_view local = name.substr(colon + 1);
  if (local.starts_with("GPS")) return Property::kGps;
  if (local == "Orientation") return Property::kOrientation;
  if (local == "PixelXDimension" || local == "ImageWidth") return Property::kWidth;
  if (local == "PixelYDimension" || local == "ImageLength") return Property::kHeight;
  return Property::kOther;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Edits one packet as XmpForOutput says. Markup it does not understand is copied as it is.
class XmpEditor {
 public:
  XmpEditor(const std::string& xmp, int width, int height, bool keep_location)
      : in_(xmp),
        width_(std::to_string(width)),
        height_(std::to_string(height)),
        keep_location_(keep_location) {}

  std::optional<std::string> Edit() {
    std::size_t at = 0;
    while (at < in_.size()) {
      const std::size_t open = in_.find('<', at);
      if (open == std::string_view::npos) {
        out_.append(in_.substr(at));
        break;
      }
      out_.append(in_.substr(at, open - at));
      const std::optional<std::size_t> next = Markup(open);
      if (!next) return std::nullopt;
      at = *next;
    }
    if (!keep_location_ && out_.find("GPS") != std::string::npos) return std::nullopt;
    return std::move(out_);
  }

 private:
  // Copies or edits the markup starting at `open` ('<'); the position after it, or nothing when
  // the markup does not end.
  std::optional<std::size_t> Markup(std::size_t open) {
    for (const auto& [start, end] : kVerbatim) {
      if (in_.substr(open).starts_with(start)) {
        const std::size_t close = in_.find(end, open + start.size());
        if (close == std::string_view::npos) return std::nullopt;
        out_.append(in_.substr(open, close + end.size() - open));
        return close + end.size();
      }
    }
    const std::optional<std::size_t> tag_end = TagEnd(open);
    if (!tag_end) return std::nullopt;
    std::size_t name_end = open + 1;
    while (name_end < *tag_end && !IsSpace(in_[name_end]) && in_[name_end] != '/' &&
           in_[name_end] != '>') {
      ++name_end;
    }
    const std::string_view name = in_.substr(open + 1, name_end - open - 1);
    const bool self_closing = in_[*tag_end - 1] == '/';
    const Property property = name.starts_with('/') ? Property::kOther : PropertyOf(name);
    if (property == Property::kGps && !keep_location_) {
      if (self_closing) return *tag_end + 1;
      const std::string closing = "</" + std::string(name) + ">";
      const std::size_t close = in_.find(closing, *tag_end);
      if (close == std::string_view::npos) return std::nullopt;
      return close + closing.size();
    }
    out_.append(in_.substr(open, name_end - open));
    if (!Attributes(name_end, *tag_end)) return std::nullopt;
    std::size_t at = *tag_end + 1;
    const std::string* value = ValueOf(property);
    if (value != nullptr && !self_closing) {
      // The element's text is its value; what follows it is the closing tag.
      const std::size_t text_end = in_.find('<', at);
      if (text_end == std::string_view::npos) return std::nullopt;
      out_.append(*value);
      at = text_end;
    }
    return at;
  }

  // The position of the '>' that ends the tag starting at `open`, quotes skipped.
  std::optional<std::size_t> TagEnd(std::size_t open) const {
    char quote = 0;
    for (std::size_t i = open + 1; i < in_.size(); ++i) {
      const char c = in_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::nullopt;
  }

  // Copies the attributes in [from, tag_end] and the '>', editing the values of the properties
  // an output changes and leaving out GPS ones. False for an attribute that is not name="value".
  bool Attributes(std::size_t from, std::size_t tag_end) {
    std::size_t at = from;
    while (at < tag_end) {
      std::size_t name_start = at;
      while (name_start < tag_end && IsSpace(in_[name_start])) ++name_start;
      if (name_start == tag_end || in_[name_start] == '/' || in_[name_start] == '?') {
        out_.append(in_.substr(at, tag_end + 1 - at));
        return true;
      }
      const std::size_t equals = in_.find('=', name_start);
      if (equals == std::string_view::npos || equals > tag_end) return false;
      std::size_t quote = equals + 1;
      while (quote < tag_end && IsSpace(in_[quote])) ++quote;
      if (quote >= tag_end || (in_[quote] != '"' && in_[quote] != '\'')) return false;
      const std::size_t value_end = in_.find(in_[quote], quote + 1);
      if (value_end == std::string_view::npos || value_end > tag_end) return false;
      std::size_t name_end = name_start;
      while (name_end < equals && !IsSpace(in_[name_end])) ++name_end;
      const Property property = PropertyOf(in_.substr(name_start, name_end - name_start));
      const std::string* value = ValueOf(property);
      if (property == Property::kGps && !keep_location_) {
        // left out, with the space before it
      } else if (value != nullptr) {
        out_.append(in_.substr(at, quote + 1 - at));
        out_.append(*value);
        out_.push_back(in_[quote]);
      } else {
        out_.append(in_.substr(at, value_end + 1 - at));
      }
      at = value_end + 1;
    }
    out_.push_back('>');
    return true;
  }

  const std::string* ValueOf(Property property) const {
    switch (property) {
      case Property::kOrientation:
        return &kUpright;
      case Property::kWidth:
        return &width_;
      case Property::kHeight:
        return &height_;
      default:
        return nullptr;
    }
  }

  // Markup copied as it is: comments, CDATA, processing instructions, declarations.
  static constexpr std::pair<std::string_view, std::string_view> kVerbatim[] = {
      {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
  inline static const std::string kUpright = "1";

  std::string_view in_;
  std::string width_;
  std::string height_;
  bool keep_location_;
  std::string out_;
};

}  // namespace

PhotoMetadata MetadataForOutput(const PhotoMetadata& photo, int width, int height,
                                bool keep_location) {
  PhotoMetadata out;
  if (!photo.exif.empty()) out.exif = ExifForOutput(photo.exif, width, height, keep_location);
  if (IsRgbProfile(photo.icc)) out.icc = photo.icc;
  if (!photo.xmp.empty()) out.xmp = XmpForOutput(photo.xmp, width, height, keep_location);
  return out;
}

std::string XmpForOutput(const std::string& xmp, int width, int height, bool keep_location) {
  return XmpEditor(xmp, width, height, keep_location).Edit().value_or(std::string());
}

}  // namespace pixtrel::imaging
