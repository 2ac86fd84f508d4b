#include "imaging/codecs/heif_items.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pixtrel::imaging {

namespace {

constexpr std::uint32_t FourCc(const char (&s)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(s[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(s[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(s[2])} << 8 | static_cast<std::uint8_t>(s[3]);
}

// Derived images nest this deep at most here; libheif's own limit is lower.
constexpr int kMaxDerivationDepth = 32;

struct Box {
  std::uint32_t type = 0;
  std::size_t body = 0;  // offset of the body
  std::size_t end = 0;   // offset after the box
};

// The boxes in [begin, end) of `r`; stops at the first one that does not fit.
std::vector<Box> Children(const ByteReader& r, std::size_t begin, std::size_t end) {
  std::vector<Box> boxes;
  std::size_t at = begin;
  while (at < end && end - at >= 8) {
    std::uint64_t size = r.U32(at);
    std::size_t header = 8;
    if (size == 1) {
      if (end - at < 16) break;
      size = std::uint64_t{r.U32(at + 8)} << 32 | r.U32(at + 12);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    if (size < header || size > end - at) break;
    boxes.push_back({r.U32(at + 4), at + header, at + static_cast<std::size_t>(size)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* Find(const std::vector<Box>& boxes, std::uint32_t type) {
  for (const Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

struct Extent {
  std::size_t offset = 0;  // in the file, or in the idat box's body
  std::size_t length = 0;  // 0: to the end
};

struct Location {
  bool in_idat = false;
  std::vector<Extent> extents;
};

struct Items {
  std::map<std::uint32_t, std::uint32_t> types;                   // item id -> item type
  std::map<std::uint32_t, std::vector<std::uint32_t>> derived;    // dimg: id -> sources
  std::map<std::uint32_t, std::vector<std::uint32_t>> auxiliary;  // auxl: id -> the images
  std::map<std::uint32_t, Location> locations;                    // iloc
  std::map<std::uint32_t, std::vector<std::size_t>> properties;   // ipma: id -> ipco child
  std::vector<Box> property_boxes;                                // ipco's children
  Bytes idat;
  std::uint32_t primary = 0;
  bool has_primary = false;
};

// An unsigned field of `size` bytes (0, 4 or 8) at `at`; 8-byte values past 32 bits saturate.
std::uint64_t Field(const ByteReader& r, std::size_t at, unsigned size) {
  if (size == 4) return r.U32(at);
  if (size == 8) return std::uint64_t{r.U32(at)} << 32 | r.U32(at + 4);
  if (size == 2) return r.U16(at);
  return 0;
}

void ReadLocations(const ByteReader& r, const Box& iloc, Items& items) {
  std::size_t at = iloc.body;
  if (!r.Fits(at, 8) || iloc.end > r.Size()) return;
  const unsigned version = r.U8(at);
  const unsigned offset_size = r.U8(at + 4) >> 4, length_size = r.U8(at + 4) & 15;
  const unsigned base_size = r.U8(at + 5) >> 4;
  const unsigned index_size = version >= 1 ? r.U8(at + 5) & 15 : 0;
  for (const unsigned size : {offset_size, length_size, base_size, index_size}) {
    if (size != 0 && size != 4 && size != 8) return;
  }
  const bool wide = version >= 2;
  const std::uint32_t count = wide ? r.U32(at + 6) : r.U16(at + 6);
  at += wide ? 10 : 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t head = (wide ? 4 : 2) + (version >= 1 ? 2 : 0) + 2 + base_size + 2;
    if (at + head > iloc.end) return;
    const std::uint32_t id = wide ? r.U32(at) : r.U16(at);
    at += wide ? 4 : 2;
    Location location;
    unsigned method = 0;
    if (version >= 1) {
      method = r.U16(at) & 15;
      location.in_idat = method == 1;
      at += 2;
    }
    at += 2;  // data reference
    const std::uint64_t base = Field(r, at, base_size);
    at += base_size;
    unsigned extents = r.U16(at);
    at += 2;
    const std::size_t each = index_size + offset_size + length_size;
    if (each == 0) extents = std::min(extents, 1u);  // all of them the same: the whole file
    if (each != 0 && extents > (iloc.end - at) / each) return;
    for (unsigned e = 0; e < extents; ++e, at += each) {
      const std::uint64_t offset = base + Field(r, at + index_size, offset_size);
      const std::uint64_t length = Field(r, at + index_size + offset_size, length_size);
      if (offset > r.Size() || length > r.Size()) continue;  // outside the file: libheif reports
      location.extents.push_back(
          {static_cast<std::size_t>(offset), static_cast<std::size_t>(length)});
    }
    if (method <= 1) items.locations[id] = std::move(location);
  }
}

void ReadProperties(const ByteReader& r, const Box& iprp, Items& items) {
  const std::vector<Box> boxes = Children(r, iprp.body, iprp.end);
  const Box* ipco = Find(boxes, FourCc("ipco"));
  if (ipco == nullptr) return;
  items.property_boxes = Children(r, ipco->body, ipco->end);
  for (const Box& ipma : boxes) {
    if (ipma.type != FourCc("ipma") || !r.Fits(ipma.body, 8)) continue;
    const unsigned version = r.U8(ipma.body);
    const bool wide_index = (r.U8(ipma.body + 3) & 1) != 0;
    const std::uint32_t count = r.U32(ipma.body + 4);
    std::size_t at = ipma.body + 8;
    for (std::uint32_t i = 0; i < count && at < ipma.end; ++i) {
      const std::uint32_t id = version >= 1 ? r.U32(at) : r.U16(at);
      at += version >= 1 ? 4 : 2;
      const unsigned associations = r.U8(at++);
      for (unsigned a = 0; a < associations && at < ipma.end; ++a) {
        const unsigned index = wide_index ? r.U16(at) & 0x7FFF : r.U8(at) & 0x7F;
        at += wide_index ? 2 : 1;
        if (index >= 1 && index <= items.property_boxes.size()) {
          items.properties[id].push_back(index - 1);
        }
      }
    }
  }
}

Items ReadItems(const ByteReader& r, const Box& meta) {
  Items items;
  const std::vector<Box> boxes = Children(r, meta.body + 4, meta.end);
  if (const Box* pitm = Find(boxes, FourCc("pitm")); pitm != nullptr && r.Fits(pitm->body, 6)) {
    items.primary = r.U8(pitm->body) == 0 ? r.U16(pitm->body + 4) : r.U32(pitm->body + 4);
    items.has_primary = true;
  }
  if (const Box* iinf = Find(boxes, FourCc("iinf")); iinf != nullptr) {
    const std::size_t first = iinf->body + (r.U8(iinf->body) == 0 ? 6 : 8);
    for (const Box& infe : Children(r, first, iinf->end)) {
      const unsigned version = r.U8(infe.body);
      if (infe.type != FourCc("infe") || version < 2 || !r.Fits(infe.body, 16)) continue;
      const bool wide = version >= 3;
      const std::uint32_t id = wide ? r.U32(infe.body + 4) : r.U16(infe.body + 4);
      items.types[id] = r.U32(infe.body + (wide ? 10 : 8));
    }
  }
  if (const Box* iloc = Find(boxes, FourCc("iloc")); iloc != nullptr)
    ReadLocations(r, *iloc, items);
  if (const Box* idat = Find(boxes, FourCc("idat")); idat != nullptr) {
    items.idat = r.Sub(idat->body, idat->end - idat->body);
  }
  if (const Box* iprp = Find(boxes, FourCc("iprp")); iprp != nullptr)
    ReadProperties(r, *iprp, items);
  if (const Box* iref = Find(boxes, FourCc("iref")); iref != nullptr) {
    const std::size_t id_size = r.U8(iref->body) == 0 ? 2 : 4;
    const auto id_at = [&](std::size_t at) { return id_size == 2 ? r.U16(at) : r.U32(at); };
    for (const Box& ref : Children(r, iref->body + 4, iref->end)) {
      const bool derived = ref.type == FourCc("dimg");
      if ((!derived && ref.type != FourCc("auxl")) || !r.Fits(ref.body, id_size + 2)) continue;
      const std::uint32_t from = id_at(ref.body);
      const unsigned count = r.U16(ref.body + id_size);
      std::vector<std::uint32_t>& sources = derived ? items.derived[from] : items.auxiliary[from];
      for (unsigned i = 0; i < count; ++i) {
        const std::size_t at = ref.body + id_size + 2 + i * id_size;
        if (at + id_size > ref.end) break;
        sources.push_back(id_at(at));
      }
    }
  }
  return items;
}

bool IsImageType(std::uint32_t type) {
  for (const std::uint32_t image :
       {FourCc("hvc1"), FourCc("av01"), FourCc("grid"), FourCc("iovl"), FourCc("iden")}) {
    if (type == image) return true;
  }
  return false;
}

void CheckSources(const Items& items, std::uint32_t id, std::set<std::uint32_t>& path) {
  if (path.size() > kMaxDerivationDepth || !path.insert(id).second) {
    throw ImageError("HEIF file cannot be decoded: its derived images refer to each other");
  }
  const auto sources = items.derived.find(id);
  if (sources != items.derived.end()) {
    for (const std::uint32_t source : sources->second) {
      const auto type = items.types.find(source);
      if (type == items.types.end() || !IsImageType(type->second)) {
        throw ImageError("HEIF file cannot be decoded: a derived image refers to item " +
                         std::to_string(source) + ", which is not an image");
      }
      CheckSources(items, source, path);
    }
  }
  path.erase(id);
}

const char kCannotDecode[] = "HEIF file cannot be decoded: ";

// The bytes of item `id`: a view into the file when it is stored in one piece, else its pieces
// joined in `joined`. Empty when the item has no location or lies outside the file; throws when its
// pieces add up to more than the file (or idat) holds.
Bytes ItemData(const ByteReader& r, const Items& items, std::uint32_t id,
               std::vector<std::uint8_t>& joined) {
  const auto location = items.locations.find(id);
  if (location == items.locations.end()) return {};
  const Bytes source = location->second.in_idat ? items.idat : r.Data();
  std::vector<Bytes> pieces;
  for (const Extent& extent : location->second.extents) {
    if (extent.offset > source.size()) return {};
    const std::size_t left = source.size() - extent.offset;
    if (extent.length > left) return {};
    pieces.push_back(source.subspan(extent.offset, extent.length == 0 ? left : extent.length));
  }
  if (pieces.size() == 1) return pieces.front();
  std::size_t total = 0;
  for (const Bytes piece : pieces) {
    // Pieces that repeat the same bytes can make an item of gigabytes out of a small file.
    if (piece.size() > source.size() - total) {
      throw ImageError(kCannotDecode +
                       ("item " + std::to_string(id) + " is made of more bytes than hold it"));
    }
    total += piece.size();
  }
  joined.clear();
  for (const Bytes piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// Bits of a parameter set, most significant first; reads past the end give zeros and set Over.
class BitReader {
 public:
  explicit BitReader(Bytes data) : data_(data) {}
  std::uint64_t Read(int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | Bit();
    return value;
  }
  unsigned Bit() {
    if (at_ >= data_.size() * 8) {
      over_ = true;
      return 0;
    }
    const unsigned bit = data_[at_ / 8] >> (7 - at_ % 8) & 1;
    ++at_;
    return bit;
  }
  // Exp-Golomb: HEVC's ue(v) and AV1's uvlc(), which are the same code.
  std::uint64_t Golomb() {
    int zeros = 0;
    while (Bit() == 0) {
      if (over_ || ++zeros >= 32) {
        over_ = true;
        return 0;
      }
    }
    return (std::uint64_t{1} << zeros) - 1 + Read(zeros);
  }
  bool Over() const { return over_; }

 private:
  Bytes data_;
  std::size_t at_ = 0;
  bool over_ = false;
};

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The picture size of an HEVC sequence parameter set (NAL unit type 33, with its 2-byte header).
std::optional<Size> HevcSpsSize(Bytes nal) {
  if (nal.size() < 3 || (nal[0] >> 1 & 0x3F) != 33) return std::nullopt;
  std::vector<std::uint8_t> rbsp;  // without the emulation prevention bytes
  rbsp.reserve(nal.size());
  int zeros = 0;
  for (std::size_t i = 2; i < nal.size(); ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(nal[i]);
  }
  BitReader bits(rbsp);
  bits.Read(4);  // video parameter set
  const int sub_layers = static_cast<int>(bits.Read(3));
  bits.Read(1);
  bits.Read(96);  // general profile, tier and level
  bool profile[8] = {}, level[8] = {};
  for (int i = 0; i < sub_layers; ++i) {
    profile[i] = bits.Bit() != 0;
    level[i] = bits.Bit() != 0;
  }
  if (sub_layers > 0) bits.Read(2 * (8 - sub_layers));
  for (int i = 0; i < sub_layers; ++i) bits.Read((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  bits.Golomb();                         // its own id
  if (bits.Golomb() == 3) bits.Read(1);  // 4:4:4 with or without separate planes
  const std::uint64_t width = bits.Golomb();
  const std::uint64_t height = bits.Golomb();
  if (bits.Over()) return std::nullopt;
  return Size{width, height};
}

// The largest frame of an AV1 sequence header OBU's payload.
std::optional<Size> Av1SequenceSize(Bytes payload) {
  BitReader bits(payload);
  bits.Read(4);  // profile, still picture
  if (bits.Bit() != 0) {
    bits.Read(5);  // the reduced header's level
  } else {
    bool decoder_model = false;
    int buffer_delay_bits = 0;
    if (bits.Bit() != 0) {  // timing info
      bits.Read(64);
      if (bits.Bit() != 0) bits.Golomb();
      decoder_model = bits.Bit() != 0;
      if (decoder_model) {
        buffer_delay_bits = static_cast<int>(bits.Read(5)) + 1;
        bits.Read(32 + 5 + 5);
      }
    }
    const bool display_delay = bits.Bit() != 0;
    const int operating_points = static_cast<int>(bits.Read(5)) + 1;
    for (int i = 0; i < operating_points; ++i) {
      bits.Read(12);
      if (bits.Read(5) > 7) bits.Read(1);
      if (decoder_model && bits.Bit() != 0) bits.Read(2 * buffer_delay_bits + 1);
      if (display_delay && bits.Bit() != 0) bits.Read(4);
    }
  }
  const int width_bits = static_cast<int>(bits.Read(4)) + 1;
  const int height_bits = static_cast<int>(bits.Read(4)) + 1;
  const std::uint64_t width = bits.Read(width_bits) + 1;
  const std::uint64_t height = bits.Read(height_bits) + 1;
  if (bits.Over()) return std::nullopt;
  return Size{width, height};
}

// Calls `sequence_header` with the payload of every AV1 sequence header OBU in `data`.
template <typename Visit>
void ForEachAv1SequenceHeader(Bytes data, Visit sequence_header) {
  std::size_t at = 0;
  while (at < data.size()) {
    const unsigned header = data[at];
    at += (header & 4) != 0 ? 2 : 1;
    std::uint64_t size = data.size() - std::min(at, data.size());
    if ((header & 2) != 0) {
      size = 0;
      for (int i = 0; i < 8; ++i, ++at) {
        if (at >= data.size()) return;
        size |= std::uint64_t{data[at] & 0x7Fu} << (7 * i);
        if ((data[at] & 0x80) == 0) {
          ++at;
          break;
        }
      }
    }
    if (at > data.size()) return;
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size() - at));
    if ((header >> 3 & 15) == 1) sequence_header(data.subspan(at, length));
    at += length;
  }
}

bool FarLarger(std::uint64_t coded, std::uint64_t stated) {
  return coded > static_cast<std::uint64_t>(LongestCodedSide(stated));
}

// `exact`: the coded size is the picture's own, never rounded up to blocks (an AV1 sequence
// header's largest frame). libheif 1.15 takes an AV1 picture at its coded size and copies an
// alpha plane coded at the stated size into it row by row, reading past that plane.
void CheckCodedSize(Size coded, const std::optional<Size>& stated, std::uint32_t id, bool exact) {
  const std::string size = std::to_string(coded.width) + " x " + std::to_string(coded.height);
  if (coded.width > 0 && coded.height > 0 &&
      (coded.width > static_cast<std::uint64_t>(kMaxPixels) / coded.height)) {
    throw ImageError(kCannotDecode + ("item " + std::to_string(id) + " codes a " + size +
                                      " picture, larger than the limit"));
  }
  const auto larger = [exact](std::uint64_t coded_side, std::uint64_t stated_side) {
    return exact ? coded_side > stated_side : FarLarger(coded_side, stated_side);
  };
  if (stated && (larger(coded.width, stated->width) || larger(coded.height, stated->height))) {
    throw ImageError(kCannotDecode +
                     ("item " + std::to_string(id) + " codes a " + size + " picture but states " +
                      std::to_string(stated->width) + " x " + std::to_string(stated->height)));
  }
}

// The sizes that decoding item `id` of `type` allocates by: a grid's or overlay's canvas, the
// pictures of the HEVC or AV1 parameter sets in its properties and in its data.
std::vector<Size> CodedSizes(const ByteReader& r, const Items& items, std::uint32_t id,
                             std::uint32_t type) {
  std::vector<Size> sizes;
  std::vector<std::uint8_t> joined;
  const Bytes data = ItemData(r, items, id, joined);
  const ByteReader item(data, ByteReader::Order::kBigEndian);
  if (type == FourCc("grid") || type == FourCc("iovl")) {
    const std::size_t at = type == FourCc("grid") ? 4 : 2 + 8;
    const bool wide = (item.U8(1) & 1) != 0;
    if (item.Fits(at, wide ? 8 : 4)) {
      sizes.push_back(wide ? Size{item.U32(at), item.U32(at + 4)}
                           : Size{item.U16(at), item.U16(at + 2)});
    }
    return sizes;
  }
  const auto properties = items.properties.find(id);
  unsigned length_size = 4;
  if (properties != items.properties.end()) {
    for (const std::size_t index : properties->second) {
      const Box& box = items.property_boxes[index];
      if (box.type == FourCc("hvcC") && type == FourCc("hvc1") && r.Fits(box.body, 23)) {
        length_size = (r.U8(box.body + 21) & 3) + 1;
        const unsigned arrays = r.U8(box.body + 22);
        std::size_t at = box.body + 23;
        for (unsigned a = 0; a < arrays && at + 3 <= box.end; ++a) {
          const unsigned count = r.U16(at + 1);
          at += 3;
          for (unsigned n = 0; n < count && at + 2 <= box.end; ++n) {
            const std::size_t length = r.U16(at);
            if (length > box.end - at - 2) break;
            if (auto size = HevcSpsSize(r.Sub(at + 2, length))) sizes.push_back(*size);
            at += 2 + length;
          }
        }
      } else if (box.type == FourCc("av1C") && type == FourCc("av01") && box.end > box.body + 4) {
        ForEachAv1SequenceHeader(r.Sub(box.body + 4, box.end - box.body - 4), [&](Bytes obu) {
          if (auto size = Av1SequenceSize(obu)) sizes.push_back(*size);
        });
      }
    }
  }
  if (type == FourCc("hvc1")) {
    for (std::size_t at = 0; item.Fits(at, length_size);) {
      const std::uint64_t length = length_size == 4   ? item.U32(at)
                                   : length_size == 2 ? item.U16(at)
                                   : length_size == 1
                                       ? item.U8(at)
                                       : (std::uint32_t{item.U16(at)} << 8 | item.U8(at + 2));
      at += length_size;
      if (length > data.size() - at) break;
      if (auto size = HevcSpsSize(item.Sub(at, static_cast<std::size_t>(length))))
        sizes.push_back(*size);
      at += static_cast<std::size_t>(length);
    }
  } else if (type == FourCc("av01")) {
    ForEachAv1SequenceHeader(data, [&](Bytes obu) {
      if (auto size = Av1SequenceSize(obu)) sizes.push_back(*size);
    });
  }
  return sizes;
}

// Whether item `id` has an auxC property naming it an alpha plane.
bool IsAlpha(const ByteReader& r, const Items& items, std::uint32_t id) {
  const auto properties = items.properties.find(id);
  if (properties == items.properties.end()) return false;
  for (const std::size_t index : properties->second) {
    const Box& box = items.property_boxes[index];
    if (box.type != FourCc("auxC") || box.end < box.body + 4) continue;
    const Bytes urn = r.Sub(box.body + 4, box.end - box.body - 4);
    const std::string text(urn.begin(), std::find(urn.begin(), urn.end(), 0));
    for (const std::string_view alpha :
         {"urn:mpeg:mpegB:cicp:systems:auxiliary:alpha", "urn:mpeg:hevc:2015:auxid:1"}) {
      if (text == alpha) return true;
    }
  }
  return false;
}

std::optional<Size> StatedSize(const ByteReader& r, const Items& items, std::uint32_t id) {
  const auto properties = items.properties.find(id);
  if (properties == items.properties.end()) return std::nullopt;
  for (const std::size_t index : properties->second) {
    const Box& box = items.property_boxes[index];
    if (box.type == FourCc("ispe") && r.Fits(box.body, 12) && box.end >= box.body + 12) {
      return Size{r.U32(box.body + 4), r.U32(box.body + 8)};
    }
  }
  return std::nullopt;
}

}  // namespace

void CheckHeifItems(Bytes data) {
  const ByteReader r(data, ByteReader::Order::kBigEndian);
  const std::vector<Box> top = Children(r, 0, data.size());
  const Box* meta = Find(top, FourCc("meta"));
  if (meta == nullptr) return;
  const Items items = ReadItems(r, *meta);
  if (items.has_primary) {
    std::set<std::uint32_t> path;
    CheckSources(items, items.primary, path);
  }
  std::map<std::uint32_t, std::vector<Size>> coded_sizes;
  for (const auto& [id, type] : items.types) {
    if (!IsImageType(type)) continue;
    const std::optional<Size> stated = StatedSize(r, items, id);
    std::vector<Size>& coded = coded_sizes[id];
    coded = CodedSizes(r, items, id, type);
    for (const Size& size : coded) CheckCodedSize(size, stated, id, type == FourCc("av01"));
  }
  // libheif copies an alpha image into its image row by row at the image's size.
  for (const auto& [alpha, images] : items.auxiliary) {
    if (!IsAlpha(r, items, alpha)) continue;
    for (const std::uint32_t image : images) {
      for (const Size& a : coded_sizes[alpha]) {
        for (const Size& i : coded_sizes[image]) {
          if (a.width < i.width || a.height < i.height) {
            throw ImageError(kCannotDecode +
                             ("its alpha item " + std::to_string(alpha) +
                              " is coded smaller than image " + std::to_string(image)));
          }
        }
      }
    }
  }
}

}  // namespace pixtrel::imaging
