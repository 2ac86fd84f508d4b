#include "imaging/metadata.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/colour.h"

namespace pixtrel::imaging {

namespace {

bool IsRgbProfile(const ByteBuffer& icc) { return ProfileColourSpace(icc) == "RGB "; }

// The properties that say where a photo was taken or what place it shows. Coordinates have no one
// home: every schema that records a position (the EXIF schemas, drones', depth maps' poses) names
// it GPS..., ...Latitude, ...Longitude or ...Altitude, so those are matched in any namespace. Place
// names and the few coordinates named otherwise are matched in their own schemas.
constexpr std::string_view kIptcExt = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
constexpr std::string_view kIptcCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kDroneDji = "http://www.dji.com/drone-dji/1.0/";
constexpr std::string_view kCoordinates = "coordinates and altitudes";
constexpr std::string_view kDroneFixes = "RTK and range-finder coordinates and their accuracy";
constexpr std::string_view kLocation = "where the photo was taken and the places it shows";
constexpr std::string_view kLocationParts = "a location's names and identifiers";
constexpr std::string_view kPlaceShown = "the place shown";
constexpr XmpLocationRule kLocationRules[] = {
    {"", "", XmpNameMatch::kContains, "GPS",
     "GPS data: position, altitude, direction, speed, time, accuracy"},
    {"", "", XmpNameMatch::kEndsWith, "Latitude", kCoordinates},
    {"", "", XmpNameMatch::kEndsWith, "Longitude", kCoordinates},
    {"", "", XmpNameMatch::kEndsWith, "Longtitude", kCoordinates},  // as some drones spell it
    {"", "", XmpNameMatch::kEndsWith, "Altitude", kCoordinates},
    {kDroneDji, "drone-dji", XmpNameMatch::kEndsWith, "Lat", kDroneFixes},
    {kDroneDji, "drone-dji", XmpNameMatch::kEndsWith, "Lon", kDroneFixes},
    {kDroneDji, "drone-dji", XmpNameMatch::kEndsWith, "Alt", kDroneFixes},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "LocationCreated", kLocation},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "LocationShown", kLocation},
    // A location's parts, also where a writer put them outside one.
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "City", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "CountryCode", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "CountryName", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "ProvinceState", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "Sublocation", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "WorldRegion", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "LocationName", kLocationParts},
    {kIptcExt, "Iptc4xmpExt", XmpNameMatch::kExact, "LocationId", kLocationParts},
    {kIptcCore, "Iptc4xmpCore", XmpNameMatch::kExact, "Location", kPlaceShown},
    {kIptcCore, "Iptc4xmpCore", XmpNameMatch::kExact, "CountryCode", kPlaceShown},
    {kPhotoshop, "photoshop", XmpNameMatch::kExact, "City", kPlaceShown},
    {kPhotoshop, "photoshop", XmpNameMatch::kExact, "State", kPlaceShown},
    {kPhotoshop, "photoshop", XmpNameMatch::kExact, "Country", kPlaceShown},
    {"http://ns.adobe.com/xmp/1.0/DynamicMedia/", "xmpDM", XmpNameMatch::kExact, "shotLocation",
     "where the shot was taken"},
    {"http://ns.iview-multimedia.com/mediapro/1.0/", "mediapro", XmpNameMatch::kExact, "Location",
     kPlaceShown},
    {"http://prismstandard.org/namespaces/basic/*", "prism", XmpNameMatch::kExact, "location",
     kPlaceShown},
    {"http://prismstandard.org/namespaces/pmi/*", "pmi", XmpNameMatch::kExact, "location",
     kPlaceShown},
    {"http://developer.sonyericsson.com/cell/1.0/", "cell", XmpNameMatch::kAll, "",
     "the phone's cell tower, network and country"},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (SameIgnoringCase(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

bool NamespaceMatches(std::string_view rule, std::string_view uri) {
  if (rule.ends_with('*')) return uri.starts_with(rule.substr(0, rule.size() - 1));
  return uri == rule;
}

bool NameMatches(const XmpLocationRule& rule, std::string_view local) {
  switch (rule.match) {
    case XmpNameMatch::kExact:
      return local == rule.name;
    case XmpNameMatch::kContains:
      return ContainsIgnoringCase(local, rule.name);
    case XmpNameMatch::kEndsWith:
      return local.size() >= rule.name.size() &&
             SameIgnoringCase(local.substr(local.size() - rule.name.size()), rule.name);
    case XmpNameMatch::kAll:
      return true;
  }
  return false;
}

// A name as XML namespaces read it. `bound` is false for a prefix the packet declares nowhere in
// scope; such a name is matched by its prefix against the usual ones.
struct QualifiedName {
  std::string_view prefix;
  std::string_view local;
  std::string_view uri;
  bool bound = false;
};

bool IsLocation(const QualifiedName& name) {
  for (const XmpLocationRule& rule : kLocationRules) {
    if (!NameMatches(rule, name.local)) continue;
    if (rule.namespace_uri.empty()) return true;
    if (name.bound ? NamespaceMatches(rule.namespace_uri, name.uri)
                   : name.prefix == rule.usual_prefix) {
      return true;
    }
  }
  return false;
}

// What a location left where the edit does not look (text, values, comments) would be called, in
// lower case: the names matched in any namespace, and the others under their usual prefix.
const std::vector<std::string>& LocationWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    for (const XmpLocationRule& rule : kLocationRules) {
      std::string word;
      if (rule.namespace_uri.empty()) {
        word = rule.name;
      } else if (rule.match == XmpNameMatch::kExact || rule.match == XmpNameMatch::kAll) {
        word = std::string(rule.usual_prefix) + ":" + std::string(rule.name);
      }
      std::transform(word.begin(), word.end(), word.begin(), Lower);
      if (!word.empty()) out.push_back(std::move(word));
    }
    return out;
  }();
  return words;
}

bool IsBase64(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

// Encoded data (a thumbnail, a depth map) is a long run of base64 characters that holds any three
// letters somewhere; no name is that long.
constexpr std::size_t kEncodedRun = 40;

bool MentionsLocation(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  for (const std::string& word : LocationWords()) {
    const bool could_be_data = std::all_of(word.begin(), word.end(), IsBase64);
    for (std::size_t at = lower.find(word); at != std::string::npos;
         at = lower.find(word, at + 1)) {
      if (!could_be_data) return true;
      std::size_t from = at;
      std::size_t to = at + word.size();
      while (from > 0 && IsBase64(lower[from - 1])) --from;
      while (to < lower.size() && IsBase64(lower[to])) ++to;
      if (to - from < kEncodedRun) return true;
    }
  }
  return false;
}

// What an XMP property is to an output's size and orientation, by its name without the prefix (a
// packet may bind any prefix to a schema).
enum class Property { kOther, kOrientation, kWidth, kHeight };

Property PropertyOf(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return Property::kOther;
  const std::string_view local = name.substr(colon + 1);
  if (local == "Orientation") return Property::kOrientation;
  if (local == "PixelXDimension" || local == "ImageWidth") return Property::kWidth;
  if (local == "PixelYDimension" || local == "ImageLength") return Property::kHeight;
  return Property::kOther;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One name="value" of a tag, by its place in the packet.
struct Attribute {
  std::size_t from = 0;  // the spaces before its name
  std::string_view name;
  std::size_t quote = 0;      // the opening quote
  std::size_t value_end = 0;  // the closing quote
};

// A start or end tag from its '<' to its '>'.
struct Tag {
  std::string_view name;
  std::size_t name_end = 0;
  std::size_t end = 0;  // the '>'
  bool closing = false;
  bool self_closing = false;
  std::vector<Attribute> attributes;
  std::size_t rest = 0;  // what follows the last attribute: spaces, '/'
};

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
      const std::string_view text =
          in_.substr(at, open == std::string_view::npos ? open : open - at);
      out_.append(text);
      if (open == std::string_view::npos) break;
      const std::optional<std::size_t> next = Markup(open);
      if (!next) return std::nullopt;
      at = *next;
    }
    if (!open_.empty() || !EndText()) return std::nullopt;
    return std::move(out_);
  }

 private:
  struct Binding {
    std::string_view prefix;  // empty for the default namespace
    std::string_view uri;
  };
  struct Open {
    std::string_view name;
    std::size_t bindings = 0;  // how many bindings were in scope before it
  };

  // False when `text`, copied as it is, would keep a location mention.
  bool Keep(std::string_view text) const { return keep_location_ || !MentionsLocation(text); }

  // Checks the text copied since the last markup that was kept, before more markup is: a property
  // left out joins the text on its two sides, which may spell what neither did.
  bool EndText() {
    const bool keep = Keep(std::string_view(out_).substr(text_from_));
    text_from_ = out_.size();
    return keep;
  }

  // Where the markup at `open` ends when it is copied as it is (comments, CDATA, processing
  // instructions, declarations): 0 when it is a tag, npos when it does not end.
  std::size_t VerbatimEnd(std::size_t open) const {
    for (const auto& [start, end] : kVerbatim) {
      if (in_.substr(open).starts_with(start)) {
        const std::size_t close = in_.find(end, open + start.size());
        return close == std::string_view::npos ? close : close + end.size();
      }
    }
    return 0;
  }

  // Copies or edits the markup starting at `open` ('<'); the position after it, or nothing when
  // it cannot be edited.
  std::optional<std::size_t> Markup(std::size_t open) {
    const std::size_t verbatim_end = VerbatimEnd(open);
    if (verbatim_end == std::string_view::npos) return std::nullopt;
    if (verbatim_end != 0) {
      const std::string_view markup = in_.substr(open, verbatim_end - open);
      if (!EndText() || !Keep(markup)) return std::nullopt;
      out_.append(markup);
      text_from_ = out_.size();
      return verbatim_end;
    }
    const std::optional<Tag> tag = ReadTag(open);
    if (!tag) return std::nullopt;
    if (tag->closing) {
      if (open_.empty() || open_.back().name != tag->name) return std::nullopt;
      bindings_.resize(open_.back().bindings);
      open_.pop_back();
      if (!EndText()) return std::nullopt;
      out_.append(in_.substr(open, tag->end + 1 - open));
      text_from_ = out_.size();
      return tag->end + 1;
    }
    open_.push_back({tag->name, bindings_.size()});
    for (const Attribute& a : tag->attributes) {
      if (a.name == "xmlns") bindings_.push_back({{}, Value(a)});
      if (a.name.starts_with("xmlns:")) bindings_.push_back({a.name.substr(6), Value(a)});
    }
    const auto close_self = [&] {
      bindings_.resize(open_.back().bindings);
      open_.pop_back();
    };
    if (!keep_location_ && IsLocation(Resolve(tag->name, false))) {
      close_self();
      if (tag->self_closing) return tag->end + 1;
      return SkipContent(*tag);
    }
    if (!EndText()) return std::nullopt;
    out_.append(in_.substr(open, tag->name_end - open));
    for (const Attribute& a : tag->attributes) {
      if (!CopyAttribute(a)) return std::nullopt;
    }
    out_.append(in_.substr(tag->rest, tag->end + 1 - tag->rest));
    text_from_ = out_.size();
    if (tag->self_closing) close_self();
    std::size_t at = tag->end + 1;
    const std::string* value = ValueOf(PropertyOf(tag->name));
    if (value != nullptr && !tag->self_closing) {
      // The element's text is its value; what follows it is the closing tag.
      const std::size_t text_end = in_.find('<', at);
      if (text_end == std::string_view::npos) return std::nullopt;
      out_.append(*value);
      at = text_end;
    }
    return at;
  }

  // Copies an attribute, with the value an output sets; leaves out a location. False when the
  // value it keeps mentions a location.
  bool CopyAttribute(const Attribute& a) {
    const bool declaration = a.name == "xmlns" || a.name.starts_with("xmlns:");
    if (!declaration && !keep_location_ && IsLocation(Resolve(a.name, true))) return true;
    if (const std::string* value = ValueOf(PropertyOf(a.name))) {
      out_.append(in_.substr(a.from, a.quote + 1 - a.from));
      out_.append(*value);
      out_.push_back(in_[a.quote]);
      return true;
    }
    if (!declaration && !Keep(Value(a))) return false;
    out_.append(in_.substr(a.from, a.value_end + 1 - a.from));
    return true;
  }

  // The position after the end tag of the element `start` opens, all it holds passed over; nothing
  // when what it holds is not well-formed, as the whole packet would not be.
  std::optional<std::size_t> SkipContent(const Tag& start) const {
    std::vector<std::string_view> names = {start.name};
    std::size_t at = start.end + 1;
    while (true) {
      const std::size_t open = in_.find('<', at);
      if (open == std::string_view::npos) return std::nullopt;
      const std::size_t verbatim_end = VerbatimEnd(open);
      if (verbatim_end == std::string_view::npos) return std::nullopt;
      if (verbatim_end != 0) {
        at = verbatim_end;
        continue;
      }
      const std::optional<Tag> tag = ReadTag(open);
      if (!tag) return std::nullopt;
      if (tag->closing) {
        if (names.back() != tag->name) return std::nullopt;
        names.pop_back();
        if (names.empty()) return tag->end + 1;
      } else if (!tag->self_closing) {
        names.push_back(tag->name);
      }
      at = tag->end + 1;
    }
  }

  // The tag at `open`, or nothing when it is not a well-formed start or end tag: a name, then
  // name="value" attributes (none in an end tag), then '>' or "/>".
  std::optional<Tag> ReadTag(std::size_t open) const {
    const std::optional<std::size_t> tag_end = TagEnd(open);
    if (!tag_end) return std::nullopt;
    Tag tag;
    tag.end = *tag_end;
    tag.closing = in_[open + 1] == '/';
    tag.self_closing = !tag.closing && in_[tag.end - 1] == '/';
    const std::size_t name_start = open + (tag.closing ? 2 : 1);
    tag.name_end = NameEnd(name_start, tag.end);
    if (tag.name_end == name_start) return std::nullopt;
    tag.name = in_.substr(name_start, tag.name_end - name_start);
    std::size_t at = tag.name_end;
    while (true) {
      const std::size_t name_from = SpacesEnd(at, tag.end);
      if (name_from == tag.end || (tag.self_closing && name_from + 1 == tag.end)) {
        tag.rest = at;
        return tag;
      }
      const std::size_t name_end = NameEnd(name_from, tag.end);
      if (tag.closing || name_end == name_from) return std::nullopt;
      const std::size_t equals = SpacesEnd(name_end, tag.end);
      if (in_[equals] != '=') return std::nullopt;
      const std::size_t quote = SpacesEnd(equals + 1, tag.end);
      if (in_[quote] != '"' && in_[quote] != '\'') return std::nullopt;
      // TagEnd passed over the quoted value, so it ends before the tag does.
      const std::size_t value_end = in_.find(in_[quote], quote + 1);
      tag.attributes.push_back({at, in_.substr(name_from, name_end - name_from), quote, value_end});
      at = value_end + 1;
    }
  }

  std::size_t NameEnd(std::size_t from, std::size_t tag_end) const {
    static constexpr std::string_view kNotInNames = " \t\r\n/<>=\"'";
    while (from < tag_end && kNotInNames.find(in_[from]) == std::string_view::npos) ++from;
    return from;
  }

  std::size_t SpacesEnd(std::size_t from, std::size_t tag_end) const {
    while (from < tag_end && IsSpace(in_[from])) ++from;
    return from;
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

  std::string_view Value(const Attribute& a) const {
    return in_.substr(a.quote + 1, a.value_end - a.quote - 1);
  }

  // A name in the namespaces in scope. An attribute without a prefix is in no namespace; an
  // element without one is in the default namespace.
  QualifiedName Resolve(std::string_view qualified, bool attribute) const {
    QualifiedName name;
    const std::size_t colon = qualified.find(':');
    if (colon != std::string_view::npos) {
      name.prefix = qualified.substr(0, colon);
      name.local = qualified.substr(colon + 1);
    } else {
      name.local = qualified;
      if (attribute) return name;
    }
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->prefix == name.prefix) {
        name.uri = it->uri;
        name.bound = true;
        break;
      }
    }
    return name;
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
  std::vector<Binding> bindings_;
  std::vector<Open> open_;
  std::string out_;
  std::size_t text_from_ = 0;  // where in out_ the text since the last kept markup starts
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

std::span<const XmpLocationRule> XmpLocationRules() { return kLocationRules; }

}  // namespace pixtrel::imaging
