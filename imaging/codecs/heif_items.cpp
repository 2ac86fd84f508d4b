#include "imaging/codecs/heif_items.h"

#include <cstdint>
#include <map>
#include <set>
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

struct Items {
  std::map<std::uint32_t, std::uint32_t> types;                 // item id -> item type
  std::map<std::uint32_t, std::vector<std::uint32_t>> derived;  // dimg: id -> sources
  std::uint32_t primary = 0;
  bool has_primary = false;
};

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
  if (const Box* iref = Find(boxes, FourCc("iref")); iref != nullptr) {
    const std::size_t id_size = r.U8(iref->body) == 0 ? 2 : 4;
    const auto id_at = [&](std::size_t at) { return id_size == 2 ? r.U16(at) : r.U32(at); };
    for (const Box& ref : Children(r, iref->body + 4, iref->end)) {
      if (ref.type != FourCc("dimg") || !r.Fits(ref.body, id_size + 2)) continue;
      const std::uint32_t from = id_at(ref.body);
      const unsigned count = r.U16(ref.body + id_size);
      std::vector<std::uint32_t>& sources = items.derived[from];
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
}

}  // namespace pixtrel::imaging
