#include "imaging/codecs/exif.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imaging/metadata.h"

namespace pixtrel::imaging {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kExifPointerTag = 0x8769;
constexpr std::uint16_t kGpsPointerTag = 0x8825;
constexpr std::uint16_t kInteropPointerTag = 0xA005;
constexpr std::uint16_t kMakerNoteTag = 0x927C;
constexpr std::uint16_t kPixelXDimensionTag = 0xA002;
constexpr std::uint16_t kPixelYDimensionTag = 0xA003;

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeIfd = 13;  // a LONG that holds the offset of a directory

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kInlineSize = 4;  // values up to this size sit in the entry itself
constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

// A JPEG APP1 segment holds 65533 bytes after its length field, and "Exif\0\0" comes first. The
// other formats hold more, but one limit keeps every output able to carry what any other does.
constexpr std::size_t kMaxExifSize = 65533 - sizeof kExifId;

ByteReader::Order OrderOf(const ExifTree& tree) {
  return tree.big_endian ? ByteReader::Order::kBigEndian : ByteReader::Order::kLittleEndian;
}

// The size of one value of a TIFF type; 0 for a type this reader does not carry (the IFD type
// only makes sense for the pointer tags, which are read apart).
std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

// The directory a pointer tag leads to from `directory`, or nothing when the tag is not a pointer
// there. A pointer elsewhere than its own directory is not followed: its offset would be left
// pointing nowhere in a rebuilt block.
std::optional<std::size_t> PointerTarget(std::uint16_t tag, std::size_t directory) {
  switch (tag) {
    case kExifPointerTag:
      return directory == ExifTree::kIfd0 ? std::optional(ExifTree::kExifIfd) : std::nullopt;
    case kGpsPointerTag:
      return directory == ExifTree::kIfd0 ? std::optional(ExifTree::kGpsIfd) : std::nullopt;
    case kInteropPointerTag:
      return directory == ExifTree::kExifIfd ? std::optional(ExifTree::kInterop) : std::nullopt;
    default:
      return std::nullopt;
  }
}

bool IsPointerTag(std::uint16_t tag) {
  return tag == kExifPointerTag || tag == kGpsPointerTag || tag == kInteropPointerTag;
}

bool IsDirectoryAt(const ByteReader& r, std::uint32_t offset) {
  return offset >= kHeaderSize && r.Fits(offset, 2);
}

// Reads the directory at `offset` into tree.entries[index] and notes in `pointers` the offsets of
// the directories it points to.
void ReadDirectory(const ByteReader& r, std::uint32_t offset, std::size_t index, ExifTree& tree,
                   std::array<std::optional<std::uint32_t>, 4>& pointers) {
  tree.present[index] = true;
  std::vector<ExifEntry>& entries = tree.entries[index];
  // Only the entries that lie wholly inside the block are looked at, so a hostile count ends the
  // loop at the block's end.
  const std::size_t declared = r.U16(offset);
  const std::size_t fitting = (r.Size() - offset - 2) / kEntrySize;
  const std::size_t count = std::min(declared, fitting);
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = offset + 2 + i * kEntrySize;
    ExifEntry entry;
    entry.tag = r.U16(at);
    entry.type = r.U16(at + 2);
    entry.count = r.U32(at + 4);
    if (IsPointerTag(entry.tag)) {
      const std::optional<std::size_t> target = PointerTarget(entry.tag, index);
      const bool well_formed =
          (entry.type == kTypeLong || entry.type == kTypeIfd) && entry.count == 1;
      if (target && well_formed && !pointers[*target] && !tree.present[*target]) {
        pointers[*target] = r.U32(at + 8);
      } else {
        ++tree.skipped;
      }
      continue;
    }
    const std::size_t size = TypeSize(entry.type);
    if (size != 0 && entry.count != 0) {
      const std::uint64_t bytes = std::uint64_t{entry.count} * size;
      entry.value_at = bytes <= kInlineSize ? at + 8 : r.U32(at + 8);
      if (r.FitsArray(entry.value_at, entry.count, size)) {
        entry.value = r.Sub(entry.value_at, static_cast<std::size_t>(bytes));
      }
    }
    if (entry.value.empty()) ++tree.skipped;
    entries.push_back(entry);
  }
}

// Tags that describe a TIFF's own pixels and how they are stored (sizes, samples, compression,
// strips, tiles, sub-files, old-style JPEG tables), where they lie on the earth (GeoTIFF and the
// older georeferencing tags, given per pixel of the photo's grid), and the containers a TIFF keeps
// its other metadata in, which an output carries on its own: none of them is true of an output,
// and several hold offsets that would point nowhere in a rebuilt block.
bool DescribesPixelData(std::uint16_t tag) {
  switch (tag) {
    case 0x00FE:  // NewSubfileType
    case 0x00FF:  // SubfileType
    case 0x0100:  // ImageWidth
    case 0x0101:  // ImageLength
    case 0x0102:  // BitsPerSample
    case 0x0103:  // Compression
    case 0x0106:  // PhotometricInterpretation
    case 0x0107:  // Threshholding
    case 0x0108:  // CellWidth
    case 0x0109:  // CellLength
    case 0x010A:  // FillOrder
    case 0x0111:  // StripOffsets
    case 0x0115:  // SamplesPerPixel
    case 0x0116:  // RowsPerStrip
    case 0x0117:  // StripByteCounts
    case 0x0118:  // MinSampleValue
    case 0x0119:  // MaxSampleValue
    case 0x011C:  // PlanarConfiguration
    case 0x0124:  // T4Options
    case 0x0125:  // T6Options
    case 0x013D:  // Predictor
    case 0x0140:  // ColorMap
    case 0x0142:  // TileWidth
    case 0x0143:  // TileLength
    case 0x0144:  // TileOffsets
    case 0x0145:  // TileByteCounts
    case 0x014A:  // SubIFDs
    case 0x0152:  // ExtraSamples
    case 0x0153:  // SampleFormat
    case 0x0154:  // SMinSampleValue
    case 0x0155:  // SMaxSampleValue
    case 0x015B:  // JPEGTables
    case 0x0200:  // JPEGProc
    case 0x0201:  // JPEGInterchangeFormat
    case 0x0202:  // JPEGInterchangeFormatLength
    case 0x0203:  // JPEGRestartInterval
    case 0x0205:  // JPEGLosslessPredictors
    case 0x0206:  // JPEGPointTransforms
    case 0x0207:  // JPEGQTables
    case 0x0208:  // JPEGDCTables
    case 0x0209:  // JPEGACTables
    case 0x0212:  // YCbCrSubSampling
    case 0x02BC:  // XMP
    case 0x830E:  // ModelPixelScale
    case 0x83BB:  // IPTC
    case 0x847E:  // Intergraph packet data
    case 0x847F:  // Intergraph flag registers
    case 0x8480:  // Intergraph matrix
    case 0x8482:  // ModelTiepoint
    case 0x85D8:  // ModelTransformation
    case 0x8649:  // Photoshop resources
    case 0x8773:  // ICC profile
    case 0x87AF:  // GeoKeyDirectory
    case 0x87B0:  // GeoDoubleParams
    case 0x87B1:  // GeoAsciiParams
    case 0x935C:  // image source data of layered files
    case 0xA480:  // GDAL metadata
    case 0xA481:  // GDAL no-data value
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Rebuilding: the entries worth carrying, laid out afresh.

// An entry of a rebuilt directory: a value copied as it was stored, or one this code sets (a
// number, or the offset of another rebuilt directory).
struct OutEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes value;                // copied, in the block's byte order; empty for the other two
  std::size_t source_at = 0;  // where the copied value lay in the source
  std::uint32_t number = 0;   // a single SHORT or LONG
  std::optional<std::size_t> points_to;
};

using OutDirectories = std::array<std::vector<OutEntry>, 4>;

// The order in which the directories are laid out, each followed by its values.
constexpr std::array<std::size_t, 4> kLayoutOrder = {ExifTree::kIfd0, ExifTree::kExifIfd,
                                                     ExifTree::kInterop, ExifTree::kGpsIfd};

struct Edits {
  bool for_output = false;  // set the orientation and the pixel dimensions
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool keep_location = true;
  bool camera_raw = false;  // IFD0 is a camera raw's: leave out what RawPrivate names
};

// What camera raws keep in IFD0 beside its descriptive tags, none of it true of an output, some
// of it megabytes large: the tags below the TIFF range, where Panasonic keeps its raw's
// parameters and a full-size JPEG; Sony's raw tags and the offsets of its private data; the DNG
// tags (colour matrices, black and white levels, crops, private data of the raw converters).
bool RawPrivate(std::uint16_t tag) {
  return tag < 0x00FE || (tag >= 0x7000 && tag <= 0x7FFF) || (tag >= 0xC612 && tag <= 0xC7FF) ||
         (tag >= 0xCD00 && tag <= 0xCDFF);
}

void SetNumber(std::vector<OutEntry>& entries, std::uint16_t tag, std::uint16_t type,
               std::uint32_t number) {
  OutEntry entry;
  entry.tag = tag;
  entry.type = type;
  entry.count = 1;
  entry.number = number;
  const auto same =
      std::find_if(entries.begin(), entries.end(), [&](const OutEntry& e) { return e.tag == tag; });
  if (same != entries.end()) {
    *same = entry;
  } else {
    entries.push_back(entry);
  }
}

void AddPointer(std::vector<OutEntry>& entries, std::uint16_t tag, std::size_t target) {
  OutEntry entry;
  entry.tag = tag;
  entry.type = kTypeLong;
  entry.count = 1;
  entry.points_to = target;
  entries.push_back(entry);
}

bool IsSeparateMakerNote(const OutEntry& entry) {
  return entry.tag == kMakerNoteTag && entry.value.size() > kInlineSize;
}

// The directories to write, each sorted by tag; all empty when nothing of the source is carried.
OutDirectories Collect(const ExifTree& tree, const Edits& edits, bool with_maker_note) {
  OutDirectories out;
  bool carried = false;
  for (std::size_t d = 0; d < out.size(); ++d) {
    if (!tree.present[d] || (d == ExifTree::kGpsIfd && !edits.keep_location)) continue;
    for (const ExifEntry& e : tree.entries[d]) {
      if (e.value.empty() || DescribesPixelData(e.tag)) continue;
      if (edits.camera_raw && d == ExifTree::kIfd0 && RawPrivate(e.tag)) continue;
      // Several makers' notes record the position or the place in layouts of their own, which
      // cannot be edited, so without location the whole note stays behind.
      if (e.tag == kMakerNoteTag &&
          (!edits.keep_location || (!with_maker_note && d == ExifTree::kExifIfd))) {
        continue;
      }
      OutEntry entry;
      entry.tag = e.tag;
      entry.type = e.type;
      entry.count = e.count;
      entry.value = e.value;
      entry.source_at = e.value_at;
      out[d].push_back(entry);
    }
    // A tag stored twice keeps its first value, as readers take the first.
    std::stable_sort(out[d].begin(), out[d].end(),
                     [](const OutEntry& a, const OutEntry& b) { return a.tag < b.tag; });
    out[d].erase(std::unique(out[d].begin(), out[d].end(),
                             [](const OutEntry& a, const OutEntry& b) { return a.tag == b.tag; }),
                 out[d].end());
    carried = carried || !out[d].empty();
  }
  if (!carried) return {};

  if (edits.for_output) {
    SetNumber(out[ExifTree::kIfd0], kOrientationTag, kTypeShort, 1);
    if (tree.present[ExifTree::kExifIfd]) {
      SetNumber(out[ExifTree::kExifIfd], kPixelXDimensionTag, kTypeLong, edits.width);
      SetNumber(out[ExifTree::kExifIfd], kPixelYDimensionTag, kTypeLong, edits.height);
    }
  }
  if (!out[ExifTree::kInterop].empty()) {
    AddPointer(out[ExifTree::kExifIfd], kInteropPointerTag, ExifTree::kInterop);
  }
  if (!out[ExifTree::kExifIfd].empty()) {
    AddPointer(out[ExifTree::kIfd0], kExifPointerTag, ExifTree::kExifIfd);
  }
  if (!out[ExifTree::kGpsIfd].empty()) {
    AddPointer(out[ExifTree::kIfd0], kGpsPointerTag, ExifTree::kGpsIfd);
  }
  for (auto& entries : out) {
    std::sort(entries.begin(), entries.end(),
              [](const OutEntry& a, const OutEntry& b) { return a.tag < b.tag; });
  }
  return out;
}

// Where each directory and each value stored apart from its entry goes, every one at an even
// offset.
struct Layout {
  std::array<std::size_t, 4> directory_at{};
  std::array<std::vector<std::size_t>, 4> value_at;
  std::size_t size = 0;
};

// Lays the directories out after the header, each followed by its values, the maker note's value
// last. With `maker_note_at`, the maker note's value goes there instead and the rest around it:
// whatever fits before it goes before it, the rest after. Empty when the block would be larger
// than kMaxExifSize.
std::optional<Layout> Place(const OutDirectories& dirs, std::optional<std::size_t> maker_note_at) {
  Layout layout;
  std::size_t hole_start = 0;
  std::size_t hole_end = 0;
  if (maker_note_at) {
    for (const OutEntry& e : dirs[ExifTree::kExifIfd]) {
      if (IsSeparateMakerNote(e)) {
        hole_start = *maker_note_at;
        hole_end = hole_start + e.value.size();
      }
    }
    if (hole_end > kMaxExifSize) return std::nullopt;
  }
  std::size_t cursor = kHeaderSize;
  bool too_big = false;
  const auto place = [&](std::size_t size) {
    std::size_t at = cursor + (cursor & 1);
    if (at < hole_end && at + size > hole_start) at = hole_end + (hole_end & 1);
    // Every size is at most the source's, so stopping here keeps the sums from overflowing.
    if (size > kMaxExifSize || at + size > kMaxExifSize) too_big = true;
    cursor = too_big ? kMaxExifSize : at + size;
    return at;
  };
  std::optional<std::size_t> maker_note;
  for (const std::size_t d : kLayoutOrder) {
    const std::vector<OutEntry>& entries = dirs[d];
    if (entries.empty()) continue;
    layout.directory_at[d] = place(2 + entries.size() * kEntrySize + 4);
    layout.value_at[d].assign(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size() && !too_big; ++i) {
      const OutEntry& e = entries[i];
      if (d == ExifTree::kExifIfd && IsSeparateMakerNote(e)) {
        maker_note = i;
      } else if (e.value.size() > kInlineSize) {
        layout.value_at[d][i] = place(e.value.size());
      }
    }
    if (too_big) return std::nullopt;
  }
  if (maker_note) {
    std::size_t& at = layout.value_at[ExifTree::kExifIfd][*maker_note];
    at = maker_note_at ? hole_start : place(dirs[ExifTree::kExifIfd][*maker_note].value.size());
    if (too_big) return std::nullopt;
  }
  layout.size = std::max(cursor, hole_end);
  return layout;
}

class Writer {
 public:
  Writer(ByteBuffer& out, bool big_endian) : out_(out), big_endian_(big_endian) {}
  void U16(std::size_t at, std::uint16_t v) {
    if (big_endian_) {
      out_[at] = static_cast<std::uint8_t>(v >> 8);
      out_[at + 1] = static_cast<std::uint8_t>(v);
    } else {
      out_[at] = static_cast<std::uint8_t>(v);
      out_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  }
  void U32(std::size_t at, std::uint32_t v) {
    U16(at + (big_endian_ ? 0 : 2), static_cast<std::uint16_t>(v >> 16));
    U16(at + (big_endian_ ? 2 : 0), static_cast<std::uint16_t>(v));
  }
  void Copy(std::size_t at, Bytes bytes) {
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  ByteBuffer& out_;
  bool big_endian_;
};

ByteBuffer Write(const OutDirectories& dirs, const Layout& layout, bool big_endian) {
  ByteBuffer out(layout.size, 0);
  Writer w(out, big_endian);
  out[0] = out[1] = big_endian ? 'M' : 'I';
  w.U16(2, 42);
  w.U32(4, static_cast<std::uint32_t>(layout.directory_at[ExifTree::kIfd0]));
  for (std::size_t d = 0; d < dirs.size(); ++d) {
    const std::vector<OutEntry>& entries = dirs[d];
    if (entries.empty()) continue;
    const std::size_t at = layout.directory_at[d];
    w.U16(at, static_cast<std::uint16_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const OutEntry& e = entries[i];
      const std::size_t entry_at = at + 2 + i * kEntrySize;
      w.U16(entry_at, e.tag);
      w.U16(entry_at + 2, e.type);
      w.U32(entry_at + 4, e.count);
      const std::size_t field = entry_at + 8;
      if (e.points_to) {
        w.U32(field, static_cast<std::uint32_t>(layout.directory_at[*e.points_to]));
      } else if (e.value.empty()) {
        if (e.type == kTypeShort) {
          w.U16(field, static_cast<std::uint16_t>(e.number));
        } else {
          w.U32(field, e.number);
        }
      } else if (e.value.size() <= kInlineSize) {
        w.Copy(field, e.value);
      } else {
        w.U32(field, static_cast<std::uint32_t>(layout.value_at[d][i]));
        w.Copy(layout.value_at[d][i], e.value);
      }
    }
    // The next-directory offset stays 0: IFD1 is never carried.
  }
  return out;
}

// The rebuilt block. A maker note often holds offsets counted from the TIFF header, so it keeps
// its place when it can (at an even offset, within the size limit); else it moves after the rest,
// and it is left out when the block is too large with it.
ByteBuffer Rebuild(const std::optional<ExifTree>& tree, const Edits& edits) {
  if (!tree) return {};
  const OutDirectories with_note = Collect(*tree, edits, true);
  if (with_note[ExifTree::kIfd0].empty()) return {};
  for (const OutEntry& e : with_note[ExifTree::kExifIfd]) {
    if (!IsSeparateMakerNote(e) || e.source_at < kHeaderSize || e.source_at % 2 != 0) continue;
    if (const std::optional<Layout> layout = Place(with_note, e.source_at)) {
      return Write(with_note, *layout, tree->big_endian);
    }
  }
  if (const std::optional<Layout> layout = Place(with_note, std::nullopt)) {
    return Write(with_note, *layout, tree->big_endian);
  }
  const OutDirectories without_note = Collect(*tree, edits, false);
  if (without_note[ExifTree::kIfd0].empty()) return {};
  if (const std::optional<Layout> layout = Place(without_note, std::nullopt)) {
    return Write(without_note, *layout, tree->big_endian);
  }
  return {};
}

inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void StorePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

void MirrorRows(Bitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* row = b.Row(y);
    for (int l = 0, r = b.Width() - 1; l < r; ++l, --r) {
      const std::uint32_t t = LoadPixel(row + 4 * static_cast<std::size_t>(l));
      StorePixel(row + 4 * static_cast<std::size_t>(l),
                 LoadPixel(row + 4 * static_cast<std::size_t>(r)));
      StorePixel(row + 4 * static_cast<std::size_t>(r), t);
    }
  }
}

void FlipRows(Bitmap& b) {
  for (int t = 0, u = b.Height() - 1; t < u; ++t, --u) {
    std::swap_ranges(b.Row(t), b.Row(t) + b.Stride(), b.Row(u));
  }
}

// Orientations 5-8: the output pixel (x, y) comes from source column sx(y) and source row sy(x).
// Walking in tiles keeps both the reads and the writes within a few cache lines.
Bitmap Transpose(const Bitmap& in, bool mirror_x, bool mirror_y) {
  const int w = in.Width();       // the output's height
  const int h = in.Height();      // the output's width
  Bitmap out(h, w, Fill::kNone);  // every pixel is written below
  constexpr int kTile = 64;
  for (int ty = 0; ty < w; ty += kTile) {
    for (int tx = 0; tx < h; tx += kTile) {
      const int y_end = std::min(ty + kTile, w);
      const int x_end = std::min(tx + kTile, h);
      for (int y = ty; y < y_end; ++y) {
        const int sx = mirror_x ? w - 1 - y : y;
        std::uint8_t* dst = out.Pixel(tx, y);
        for (int x = tx; x < x_end; ++x, dst += 4) {
          const int sy = mirror_y ? h - 1 - x : x;
          StorePixel(dst, LoadPixel(in.Pixel(sx, sy)));
        }
      }
    }
  }
  return out;
}

// The TIFF version number, and those of the camera raws built as TIFF files under a number of
// their own: Olympus ORF ("RO", "RS") and Panasonic RW2 (0x55).
bool KnownVersion(std::uint16_t version, bool camera_raw) {
  return version == 42 ||
         (camera_raw && (version == 0x4F52 || version == 0x5352 || version == 0x55));
}

}  // namespace

std::optional<ExifTree> ReadExifTree(Bytes tiff, bool camera_raw) {
  if (tiff.size() < kHeaderSize) return std::nullopt;
  ExifTree tree;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    tree.big_endian = true;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return std::nullopt;
  }
  const ByteReader r(tiff, OrderOf(tree));
  if (!KnownVersion(r.U16(2), camera_raw)) return std::nullopt;
  std::array<std::optional<std::uint32_t>, 4> pointers;
  std::array<std::uint32_t, 4> read_at{};
  const std::uint32_t ifd0 = r.U32(4);
  if (!IsDirectoryAt(r, ifd0)) return std::nullopt;
  ReadDirectory(r, ifd0, ExifTree::kIfd0, tree, pointers);
  read_at[ExifTree::kIfd0] = ifd0;
  // The interoperability directory is found in the Exif one, so it is read after it.
  for (const std::size_t d : {ExifTree::kExifIfd, ExifTree::kInterop, ExifTree::kGpsIfd}) {
    if (!pointers[d]) continue;
    const std::uint32_t at = *pointers[d];
    bool seen = false;
    for (std::size_t other = 0; other < read_at.size(); ++other) {
      seen = seen || (tree.present[other] && read_at[other] == at);
    }
    if (seen || !IsDirectoryAt(r, at)) {
      ++tree.skipped;
      continue;
    }
    ReadDirectory(r, at, d, tree, pointers);
    read_at[d] = at;
  }
  return tree;
}

const ExifEntry* ExifTree::Find(std::size_t dir, std::uint16_t tag) const {
  for (const ExifEntry& e : entries[dir]) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

std::optional<std::uint32_t> ExifTree::Number(std::size_t dir, std::uint16_t tag) const {
  const ExifEntry* e = Find(dir, tag);
  if (!e || e->count != 1 || e->value.empty()) return std::nullopt;
  const ByteReader r(e->value, OrderOf(*this));
  if (e->type == kTypeShort) return r.U16(0);
  if (e->type == kTypeLong) return r.U32(0);
  return std::nullopt;
}

bool IsExif(Bytes app1) {
  return app1.size() >= sizeof kExifId && std::memcmp(app1.data(), kExifId, sizeof kExifId) == 0;
}

int ReadExifOrientation(Bytes app1) {
  if (!IsExif(app1)) return 1;
  // Offsets inside EXIF count from the TIFF header, which follows the identifier.
  const std::optional<ExifTree> tree = ReadExifTree(app1.subspan(sizeof kExifId));
  if (!tree) return 1;
  const ExifEntry* entry = tree->Find(ExifTree::kIfd0, kOrientationTag);
  if (!entry || entry->type != kTypeShort) return 1;
  const std::uint32_t value = tree->Number(ExifTree::kIfd0, kOrientationTag).value_or(1);
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

Bitmap OrientUpright(Bitmap bitmap, int orientation) {
  switch (orientation) {
    case 2:
      MirrorRows(bitmap);
      return bitmap;
    case 3:
      MirrorRows(bitmap);
      FlipRows(bitmap);
      return bitmap;
    case 4:
      FlipRows(bitmap);
      return bitmap;
    case 5:
      return Transpose(bitmap, false, false);
    case 6:
      return Transpose(bitmap, false, true);
    case 7:
      return Transpose(bitmap, true, true);
    case 8:
      return Transpose(bitmap, true, false);
    default:
      return bitmap;
  }
}

ByteBuffer ExifForOutput(Bytes tiff, int width, int height, bool keep_location) {
  Edits edits;
  edits.for_output = true;
  edits.width = static_cast<std::uint32_t>(std::max(width, 0));
  edits.height = static_cast<std::uint32_t>(std::max(height, 0));
  edits.keep_location = keep_location;
  return Rebuild(ReadExifTree(tiff), edits);
}

ByteBuffer ExifOfTiffFile(Bytes tiff) { return Rebuild(ReadExifTree(tiff), Edits{}); }

ByteBuffer ExifOfRawFile(Bytes file) {
  Edits edits;
  edits.camera_raw = true;
  return Rebuild(ReadExifTree(file, true), edits);
}

ByteBuffer ExifOfDirectories(Bytes ifd0, Bytes exif_ifd, Bytes gps_ifd) {
  std::optional<ExifTree> tree = ReadExifTree(ifd0, true);
  if (!tree) return {};
  const auto take = [&](Bytes tiff, std::size_t as) {
    const std::optional<ExifTree> part = ReadExifTree(tiff, true);
    if (!part || part->big_endian != tree->big_endian) return;
    tree->present[as] = true;
    tree->entries[as] = part->entries[ExifTree::kIfd0];
  };
  take(exif_ifd, ExifTree::kExifIfd);
  take(gps_ifd, ExifTree::kGpsIfd);
  Edits edits;
  edits.camera_raw = true;
  return Rebuild(tree, edits);
}

}  // namespace pixtrel::imaging
