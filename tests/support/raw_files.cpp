/*
 * Builds little-endian TIFF streams in memory and, on top of them, DNG files of a known picture.
 * The adding methods of the builder only record entries and strips, because no offset is known
 * until every directory has its final size. Build then fixes the directory positions, writes the
 * entries, appends long values and strips, and fills in the strip offsets last. MakeDng turns a
 * bitmap into a colour mosaic of linear light and describes it through that builder, while
 * MarkedScene draws a picture fit to be such a scene.
 */
#include "tests/support/raw_files.h"

#include <algorithm>
#include <cmath>

namespace pixtrel::testing {

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// Overwrites four bytes already in the stream, for an offset learnt after its field was written.
// `at` + 3 must lie inside `out`, as nothing checks it here.
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

}  // namespace

// Directories are only ever appended, so an index stays good for the builder's life. The first one
// added becomes IFD0, since the header's offset points at it.
std::size_t TiffBuilder::AddDirectory() {
  dirs_.emplace_back();
  return dirs_.size() - 1;
}

// An index that AddDirectory has not returned makes at() throw std::out_of_range.
void TiffBuilder::Add(std::size_t dir, Entry entry) { dirs_.at(dir).push_back(std::move(entry)); }

void TiffBuilder::Shorts(std::size_t dir, std::uint16_t tag,
                         const std::vector<std::uint16_t>& values) {
  // The count is in values, not bytes: two shorts give a count of 2 and four bytes of data, which
  // still fit in the entry itself.
  Entry e{tag, kTypeShort, static_cast<std::uint32_t>(values.size()), {}};
  for (const std::uint16_t v : values) PutU16(e.value, v);
  Add(dir, std::move(e));
}

void TiffBuilder::Longs(std::size_t dir, std::uint16_t tag,
                        const std::vector<std::uint32_t>& values) {
  Entry e{tag, kTypeLong, static_cast<std::uint32_t>(values.size()), {}};
  for (const std::uint32_t v : values) PutU32(e.value, v);
  Add(dir, std::move(e));
}

void TiffBuilder::Ascii(std::size_t dir, std::uint16_t tag, const std::string& text) {
  // The count takes in the closing NUL, as TIFF asks: "Pixtrel" counts 8.
  Entry e{tag, 2, static_cast<std::uint32_t>(text.size() + 1), {text.begin(), text.end()}};
  e.value.push_back(0);
  Add(dir, std::move(e));
}

void TiffBuilder::Bytes(std::size_t dir, std::uint16_t tag, std::uint16_t type,
                        const std::vector<std::uint8_t>& values) {
  Add(dir, {tag, type, static_cast<std::uint32_t>(values.size()), values});
}

void TiffBuilder::Rationals(std::size_t dir, std::uint16_t tag, std::uint16_t type,
                            const std::vector<std::pair<std::int32_t, std::uint32_t>>& values) {
  Entry e{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (const auto& [numerator, denominator] : values) {
    // The cast keeps the two's complement bits, so negative numerators survive for the signed
    // type: -15372 is stored as 0xFFFFC3F4.
    PutU32(e.value, static_cast<std::uint32_t>(numerator));
    PutU32(e.value, denominator);
  }
  Add(dir, std::move(e));
}

void TiffBuilder::PointTo(std::size_t dir, std::uint16_t tag, std::size_t target) {
  // The zero bytes only hold the place. Build looks up the target's position, so a target may gain
  // entries after this call.
  Entry e{tag, kTypeLong, 1, {0, 0, 0, 0}};
  e.points_to = static_cast<int>(target);
  Add(dir, std::move(e));
}

void TiffBuilder::Strip(std::size_t dir, std::vector<std::uint8_t> data,
                        std::uint32_t stated_bytes) {
  Entry offsets{0x0111, kTypeLong, 1, {0, 0, 0, 0}};
  // Taken before the push at the end, so it is the index this strip is about to get. The size of
  // `data` is likewise read before the data is moved away.
  offsets.strip = static_cast<int>(strips_.size());
  Add(dir, std::move(offsets));
  Longs(dir, 0x0117, {stated_bytes != 0 ? stated_bytes : static_cast<std::uint32_t>(data.size())});
  strips_.push_back(std::move(data));
}

// Works on a copy of the directories, so the builder is left as it was and may be added to and
// built again. Positions of all directories are worked out before any is written, because an entry
// may point to a later one.
std::vector<std::uint8_t> TiffBuilder::Build() const {
  std::vector<std::vector<Entry>> dirs = dirs_;
  for (auto& entries : dirs) {
    // TIFF wants entries in ascending tag order. The stable sort keeps entries of the same tag in
    // the order they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  }
  std::vector<std::size_t> dir_at;
  // The header takes 8 bytes. A directory takes a 2-byte count, 12 bytes an entry and a 4-byte
  // link, so one of 3 entries fills 42 bytes and the next starts at 50. After the loop `at` is
  // where the long values begin.
  std::size_t at = 8;
  for (const auto& entries : dirs) {
    dir_at.push_back(at);
    at += 2 + 12 * entries.size() + 4;
  }
  // Values longer than four bytes, then the strips, each at an even offset.
  std::vector<std::uint8_t> out = {'I', 'I'};
  PutU16(out, version_);
  PutU32(out, 8);
  std::vector<std::uint8_t> values;
  std::vector<std::pair<std::size_t, int>> strip_fields;  // where each strip's offset goes
  for (const auto& entries : dirs) {
    PutU16(out, static_cast<std::uint16_t>(entries.size()));
    for (const Entry& e : entries) {
      PutU16(out, e.tag);
      PutU16(out, e.type);
      PutU32(out, e.count);
      if (e.points_to >= 0) {
        PutU32(out, static_cast<std::uint32_t>(dir_at.at(static_cast<std::size_t>(e.points_to))));
      } else if (e.strip >= 0) {
        // The stream's size at this moment is the position of the field about to be written, which
        // is patched once the strips are placed.
        strip_fields.emplace_back(out.size(), e.strip);
        PutU32(out, 0);
      } else if (e.value.size() <= 4) {
        // Short values sit in the field itself from its first byte, padded with zeros: the single
        // short 16 becomes 10 00 00 00.
        std::vector<std::uint8_t> field = e.value;
        field.resize(4, 0);
        out.insert(out.end(), field.begin(), field.end());
      } else {
        // `at` is even, being a sum of even sizes, and the padding below keeps `values` even, so
        // each offset is even too.
        PutU32(out, static_cast<std::uint32_t>(at + values.size()));
        values.insert(values.end(), e.value.begin(), e.value.end());
        if (values.size() % 2 != 0) values.push_back(0);
      }
    }
    // No directory links to a next one, so those after the first are reached only through PointTo.
    PutU32(out, 0);
  }
  out.insert(out.end(), values.begin(), values.end());
  std::vector<std::size_t> strip_at;
  for (const auto& strip : strips_) {
    if (out.size() % 2 != 0) out.push_back(0);
    strip_at.push_back(out.size());
    out.insert(out.end(), strip.begin(), strip.end());
  }
  for (const auto& [field, strip] : strip_fields) {
    SetU32(out, field, static_cast<std::uint32_t>(strip_at.at(static_cast<std::size_t>(strip))));
  }
  return out;
}

std::vector<std::uint8_t> MakeDng(const DngLayout& layout) {
  const int width = layout.scene.Width();
  const int height = layout.scene.Height();
  // Linear light at 12 bits from each sRGB level.
  std::uint16_t linear[256];
  // Level 128 gives about 0.2159 and so 884; level 255 gives 4095, the WhiteLevel stated below.
  for (int v = 0; v < 256; ++v) {
    const double s = v / 255.0;
    const double l = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    linear[v] = static_cast<std::uint16_t>(std::lround(l * 4095));
  }
  std::vector<std::uint8_t> cfa;
  cfa.reserve(static_cast<std::size_t>(width) * height * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // RGGB: red on even rows and columns, blue on odd ones, green between.
      const std::uint8_t* p = layout.scene.Pixel(x, y);
      // Indexes the pixel's bytes, where 2 is red, 1 green and 0 blue: (0,0) takes red, (1,0) and
      // (0,1) green, (1,1) blue. The CFA pattern tag below must describe the same layout.
      const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 2 : 1) : (x % 2 == 0 ? 1 : 0);
      PutU16(cfa, linear[p[channel]]);
    }
  }
  // Taken before the cut, so the strip still states its full size. A 4 x 4 scene with 10 bytes
  // kept states 32 and holds 10; the min keeps the resize from growing the data.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(cfa.size());
  if (layout.kept_data_bytes != 0) cfa.resize(std::min(cfa.size(), layout.kept_data_bytes));

  TiffBuilder tiff;
  const std::size_t raw = tiff.AddDirectory();
  tiff.Longs(raw, 0x00FE, {0});
  // A stated size changes only the tags; the mosaic keeps the scene's own size.
  tiff.Longs(raw, 0x0100,
             {layout.stated_width != 0 ? layout.stated_width : static_cast<std::uint32_t>(width)});
  tiff.Longs(
      raw, 0x0101,
      {layout.stated_height != 0 ? layout.stated_height : static_cast<std::uint32_t>(height)});
  tiff.Shorts(raw, 0x0102, {16});
  tiff.Shorts(raw, 0x0103, {1});
  tiff.Shorts(raw, 0x0106, {32803});  // colour filter array
  tiff.Ascii(raw, 0x010F, layout.make);
  tiff.Ascii(raw, 0x0110, layout.model);
  tiff.Shorts(raw, 0x0112, {static_cast<std::uint16_t>(layout.orientation)});
  tiff.Shorts(raw, 0x0115, {1});
  // As many rows as the stated height, so that the single strip covers the whole image.
  tiff.Longs(
      raw, 0x0116,
      {layout.stated_height != 0 ? layout.stated_height : static_cast<std::uint32_t>(height)});
  tiff.Shorts(raw, 0x011C, {1});
  tiff.Strip(raw, std::move(cfa), data_bytes);
  tiff.Shorts(raw, 0x828D, {2, 2});
  // 0, 1 and 2 stand for red, green and blue, row by row over the 2 x 2 cell.
  tiff.Bytes(raw, 0x828E, 1, {0, 1, 1, 2});
  tiff.Bytes(raw, 0xC612, 1, {1, 4, 0, 0});  // DNGVersion
  tiff.Ascii(raw, 0xC614, layout.model);     // UniqueCameraModel
  tiff.Longs(raw, 0xC61D, {4095});           // WhiteLevel
  // ColorMatrix1, XYZ (D65) to the camera's space: that of linear sRGB.
  tiff.Rationals(raw, 0xC621, 10,
                 {{32406, 10000},
                  {-15372, 10000},
                  {-4986, 10000},
                  {-9689, 10000},
                  {18758, 10000},
                  {415, 10000},
                  {557, 10000},
                  {-2040, 10000},
                  {10570, 10000}});
  tiff.Rationals(raw, 0xC628, 5, {{1, 1}, {1, 1}, {1, 1}});  // AsShotNeutral
  tiff.Shorts(raw, 0xC65A, {21});                            // CalibrationIlluminant1: D65
  if (!layout.xmp.empty()) {
    tiff.Bytes(raw, 0x02BC, 1, std::vector<std::uint8_t>(layout.xmp.begin(), layout.xmp.end()));
  }
  // The preview's width and height are taken from the layout, not from the JPEG, so the caller
  // must set them to match.
  if (!layout.preview_jpeg.empty()) {
    const std::size_t preview = tiff.AddDirectory();
    tiff.PointTo(raw, 0x014A, preview);  // SubIFDs
    tiff.Longs(preview, 0x00FE, {1});
    tiff.Longs(preview, 0x0100, {static_cast<std::uint32_t>(layout.preview_width)});
    tiff.Longs(preview, 0x0101, {static_cast<std::uint32_t>(layout.preview_height)});
    tiff.Shorts(preview, 0x0102, {8, 8, 8});
    tiff.Shorts(preview, 0x0103, {7});  // JPEG
    tiff.Shorts(preview, 0x0106, {6});  // YCbCr
    tiff.Shorts(preview, 0x0115, {3});
    tiff.Longs(preview, 0x0116, {static_cast<std::uint32_t>(layout.preview_height)});
    tiff.Strip(preview, layout.preview_jpeg);
  }
  if (!layout.date_time_original.empty()) {
    const std::size_t exif = tiff.AddDirectory();
    tiff.PointTo(raw, 0x8769, exif);
    tiff.Ascii(exif, 0x9003, layout.date_time_original);
  }
  return tiff.Build();
}

imaging::Bitmap MarkedScene(int width, int height) {
  imaging::Bitmap scene(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The ramps run from 96 up to at most 159, in red across and in green down, with blue fixed.
      const std::uint32_t r = 96 + 64 * x / width;
      const std::uint32_t g = 96 + 64 * y / height;
      std::uint32_t argb = 0xFF000000u | r << 16 | g << 8 | 112;
      // Later marks paint over earlier ones, so the red block must follow the green band to own
      // the corner. At 80 x 48 the band is rows 0 to 5, red is x below 20 and y below 16, and blue
      // starts at (60, 32).
      if (y < height / 8) argb = 0xFF30C040;
      if (x < width / 4 && y < height / 3) argb = 0xFFE02020;
      if (x >= width * 3 / 4 && y >= height * 2 / 3) argb = 0xFF2030E0;
      scene.SetArgb(x, y, argb);
    }
  }
  return scene;
}

}  // namespace pixtrel::testing
