// Rebuilding EXIF for an output and out of a TIFF file: what is carried, what is set, what is left
// out, and that no input, however malformed, gives a block that a reader trips over. Every block
// made is read back with our reader and, where it is installed, with exiftool, an independent one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imaging/codecs/exif.h"
#include "imaging/metadata.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

using Bytes8 = std::vector<std::uint8_t>;
using testing::TempDir;

constexpr std::size_t kIfd0 = ExifTree::kIfd0;
constexpr std::size_t kExifIfd = ExifTree::kExifIfd;
constexpr std::size_t kGpsIfd = ExifTree::kGpsIfd;
constexpr std::size_t kInterop = ExifTree::kInterop;

// What a JPEG APP1 segment holds after "Exif\0\0".
constexpr std::size_t kApp1Room = 65527;

// ---------------------------------------------------------------------------------------------
// A builder for TIFF-structured blocks, able to write the faults of the malformed fixtures.

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes8 data;                           // the value, in the block's byte order
  int points_to = -1;                    // a directory whose offset is the value
  std::optional<std::uint32_t> field{};  // the value field as stored, whatever the above say
};

struct Directory {
  std::vector<Entry> entries;
  int next = -1;                                  // the directory the next-IFD offset names
  std::optional<std::uint16_t> declared_count{};  // the entry count stored, when not the real one
};

class Block {
 public:
  explicit Block(bool big_endian) : big_endian_(big_endian) {}

  Bytes8 U16s(std::initializer_list<std::uint32_t> values) const {
    Bytes8 b;
    for (std::uint32_t v : values) Put(b, v, 2);
    return b;
  }
  Bytes8 U32s(std::initializer_list<std::uint32_t> values) const {
    Bytes8 b;
    for (std::uint32_t v : values) Put(b, v, 4);
    return b;
  }

  Entry Short(std::uint16_t tag, std::uint16_t v) const { return {tag, 3, 1, U16s({v})}; }
  Entry Long(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, U32s({v})}; }
  Entry Rational(std::uint16_t tag, std::uint32_t n, std::uint32_t d) const {
    return {tag, 5, 1, U32s({n, d})};
  }
  static Entry Ascii(std::uint16_t tag, const std::string& text) {
    Bytes8 data(text.begin(), text.end());
    data.push_back(0);
    return {tag, 2, static_cast<std::uint32_t>(data.size()), data};
  }
  static Entry Undefined(std::uint16_t tag, const Bytes8& data) {
    return {tag, 7, static_cast<std::uint32_t>(data.size()), data};
  }
  static Entry Pointer(std::uint16_t tag, int dir) { return {tag, 4, 1, {}, dir}; }

  // The header, then the directories in `order` (all in index order by default), each followed
  // by its values at even offsets. Directory 0 is IFD0 unless `ifd0_field` says otherwise;
  // `ifd0_at` moves it (and all after it) to an odd offset, say.
  Bytes8 Build(const std::vector<Directory>& dirs, std::vector<int> order = {},
               std::optional<std::uint32_t> ifd0_field = {}, std::size_t start = 8) const {
    if (order.empty()) {
      for (int i = 0; i < static_cast<int>(dirs.size()); ++i) order.push_back(i);
    }
    std::vector<std::size_t> dir_at(dirs.size());
    std::vector<std::vector<std::size_t>> value_at(dirs.size());
    std::size_t cursor = start;
    for (int d : order) {
      dir_at[d] = cursor;
      cursor += 2 + 12 * dirs[d].entries.size() + 4;
      for (const Entry& e : dirs[d].entries) {
        value_at[d].push_back(cursor);
        if (!e.field && e.points_to < 0 && e.data.size() > 4) {
          cursor += e.data.size() + (e.data.size() & 1);
        }
      }
    }
    Bytes8 b(cursor, 0);
    Bytes8 head = {big_endian_ ? std::uint8_t{'M'} : std::uint8_t{'I'},
                   big_endian_ ? std::uint8_t{'M'} : std::uint8_t{'I'}};
    Put(head, 42, 2);
    Put(head, ifd0_field.value_or(static_cast<std::uint32_t>(dir_at[0])), 4);
    std::copy(head.begin(), head.end(), b.begin());
    for (int d : order) {
      Bytes8 dir;
      Put(dir, dirs[d].declared_count.value_or(dirs[d].entries.size()), 2);
      for (std::size_t i = 0; i < dirs[d].entries.size(); ++i) {
        const Entry& e = dirs[d].entries[i];
        Put(dir, e.tag, 2);
        Put(dir, e.type, 2);
        Put(dir, e.count, 4);
        if (e.field) {
          Put(dir, *e.field, 4);
        } else if (e.points_to >= 0) {
          Put(dir, static_cast<std::uint32_t>(dir_at[e.points_to]), 4);
        } else if (e.data.size() <= 4) {
          Bytes8 field = e.data;
          field.resize(4, 0);
          dir.insert(dir.end(), field.begin(), field.end());
        } else {
          Put(dir, static_cast<std::uint32_t>(value_at[d][i]), 4);
          std::copy(e.data.begin(), e.data.end(), b.begin() + value_at[d][i]);
        }
      }
      Put(dir, dirs[d].next >= 0 ? static_cast<std::uint32_t>(dir_at[dirs[d].next]) : 0, 4);
      std::copy(dir.begin(), dir.end(), b.begin() + dir_at[d]);
    }
    return b;
  }

 private:
  void Put(Bytes8& b, std::uint32_t v, int size) const {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_endian_ ? size - 1 - i : i);
      b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }

  bool big_endian_;
};

Bytes8 Text(const std::string& s) { return Bytes8(s.begin(), s.end()); }

const Bytes8 kMakerNote = Text("PIXCAM note: lens 3, offsets counted from the TIFF header.");
const Bytes8 kThumbnail = Text("\xFF\xD8 a thumbnail of the old picture \xFF\xD9");

// A camera's EXIF: IFD0 with the sizes of a TIFF's pixels and an XMP packet beside the
// descriptive tags; Exif, GPS and interoperability directories; the maker note; IFD1 with a
// thumbnail. Directories: 0 IFD0, 1 Exif, 2 GPS, 3 interoperability, 4 IFD1.
std::vector<Directory> CameraDirectories(const Block& b, bool with_gps = true) {
  Directory ifd0{{
      b.Long(0x0100, 4000),
      b.Long(0x0101, 3000),
      {0x0102, 3, 3, b.U16s({8, 8, 8})},
      Block::Ascii(0x010F, "Pixcam"),
      Block::Ascii(0x0110, "Pixcam Z1"),
      b.Long(0x0111, 8),
      b.Short(0x0112, 6),
      b.Rational(0x011A, 72, 1),
      b.Rational(0x011B, 72, 1),
      b.Short(0x0128, 2),
      Block::Ascii(0x0132, "2024:05:06 07:08:09"),
      b.Short(0x0213, 1),
      Block::Undefined(0x02BC, Text("<x:xmpmeta/>")),
      Block::Pointer(0x8769, 1),
  }};
  if (with_gps) ifd0.entries.push_back(Block::Pointer(0x8825, 2));
  ifd0.next = 4;
  const Directory exif{{
      b.Rational(0x829A, 1, 250),
      Block::Undefined(0x9000, Text("0232")),
      Block::Ascii(0x9003, "2024:05:06 07:08:09"),
      Block::Undefined(0x9101, {1, 2, 3, 0}),
      Block::Undefined(0x927C, kMakerNote),
      Block::Undefined(0xA000, Text("0100")),
      b.Short(0xA001, 1),
      b.Short(0xA002, 4000),
      b.Short(0xA003, 3000),
      Block::Pointer(0xA005, 3),
  }};
  const Directory gps{{
      {0x0000, 1, 4, {2, 3, 0, 0}},
      Block::Ascii(0x0001, "N"),
      {0x0002, 5, 3, b.U32s({48, 1, 51, 1, 2400, 100})},
  }};
  const Directory interop{{Block::Ascii(0x0001, "R98"), Block::Undefined(0x0002, Text("0100"))}};
  const Directory ifd1{{b.Short(0x0103, 6), Block::Undefined(0xC0DE, kThumbnail)}};
  return {ifd0, exif, gps, interop, ifd1};
}

Bytes8 CameraExif(bool big_endian) {
  const Block b(big_endian);
  return b.Build(CameraDirectories(b));
}

// ---------------------------------------------------------------------------------------------
// Reading blocks back.

Bytes8 ValueOf(const ExifTree& tree, std::size_t dir, std::uint16_t tag) {
  const ExifEntry* e = tree.Find(dir, tag);
  return e ? Bytes8(e->value.begin(), e->value.end()) : Bytes8();
}

// A single SHORT or LONG; -1 when the tag is absent or holds something else.
std::int64_t NumberOf(const ExifTree& tree, std::size_t dir, std::uint16_t tag) {
  const std::optional<std::uint32_t> n = tree.Number(dir, tag);
  return n ? std::int64_t{*n} : -1;
}

std::vector<std::uint16_t> TagsOf(const ExifTree& tree, std::size_t dir) {
  std::vector<std::uint16_t> tags;
  for (const ExifEntry& e : tree.entries[dir]) tags.push_back(e.tag);
  return tags;
}

// Checks what our writer promises of every block: within an APP1 segment, read without a skipped
// entry, IFD0 at an even offset with no next directory, every directory sorted by tag, every
// separate value at an even offset. Returns the block as read.
ExifTree ExpectWellFormed(const Bytes8& block) {
  EXPECT_LE(block.size(), kApp1Room);
  const std::optional<ExifTree> tree = ReadExifTree(block);
  if (!tree) {
    ADD_FAILURE() << "not readable";
    return {};
  }
  EXPECT_EQ(tree->skipped, 0u);
  const ByteReader r(
      block, tree->big_endian ? ByteReader::Order::kBigEndian : ByteReader::Order::kLittleEndian);
  const std::uint32_t ifd0 = r.U32(4);
  EXPECT_EQ(ifd0 % 2, 0u);
  EXPECT_EQ(r.U32(ifd0 + 2 + 12 * std::size_t{r.U16(ifd0)}), 0u) << "IFD1 is carried";
  for (std::size_t d = 0; d < tree->entries.size(); ++d) {
    const std::vector<std::uint16_t> tags = TagsOf(*tree, d);
    EXPECT_TRUE(std::adjacent_find(tags.begin(), tags.end(), std::greater_equal<>()) == tags.end())
        << "directory " << d << " is not sorted by tag";
    for (const ExifEntry& e : tree->entries[d]) {
      if (e.value.size() > 4) {
        EXPECT_EQ(e.value_at % 2, 0u) << "tag " << e.tag;
      }
    }
  }
  return *tree;
}

// What exiftool reads in a block: "Group:Tag" -> value (numbers as numbers), and every warning
// or error it gives about the block's structure.
struct ExiftoolReading {
  std::map<std::string, std::string> tags;
  std::vector<std::string> problems;
};

bool HasExiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }

ExiftoolReading ReadWithExiftool(const Bytes8& block) {
  TempDir dir;
  testing::WriteBytes(dir / "block.exif", block);
  const std::string command = "exiftool -validate -warning -error -all -a -G1 -n -args '" +
                              (dir / "block.exif") + "' >'" + (dir / "out.txt") + "' 2>&1";
  std::system(command.c_str());  // exits 1 when it reports an error, which is read below
  ExiftoolReading reading;
  std::ifstream in(dir / "out.txt");
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (line.rfind('-', 0) != 0 || eq == std::string::npos) {
      reading.problems.push_back(line);
      continue;
    }
    const std::string name = line.substr(1, eq - 1);
    const std::string value = line.substr(eq + 1);
    // A block made of a photo's EXIF lacks whatever the photo lacked; that is no fault of ours.
    const bool structural = value.find("Missing required") == std::string::npos;
    if ((name == "ExifTool:Warning" || name == "ExifTool:Error") && structural) {
      reading.problems.push_back(value);
    }
    reading.tags.emplace(name, value);
  }
  return reading;
}

void ExpectExiftoolReadsCleanly(const Bytes8& block,
                                const std::map<std::string, std::string>& expected,
                                const std::vector<std::string>& absent = {}) {
  if (!HasExiftool()) return;
  const ExiftoolReading reading = ReadWithExiftool(block);
  EXPECT_TRUE(reading.problems.empty()) << ::testing::PrintToString(reading.problems);
  for (const auto& [name, value] : expected) {
    const auto found = reading.tags.find(name);
    if (found == reading.tags.end()) {
      ADD_FAILURE() << name << " missing";
    } else {
      EXPECT_EQ(found->second, value) << name;
    }
  }
  for (const std::string& prefix : absent) {
    for (const auto& tag : reading.tags) {
      EXPECT_NE(tag.first.rfind(prefix, 0), 0u) << tag.first << " is there";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What an output carries, and what the EXIF of a TIFF file keeps.

struct EditCase {
  const char* name;
  bool big_endian;
  bool tiff_file;  // ExifOfTiffFile instead of ExifForOutput
  bool keep_location;
};

class ExifRewrite : public ::testing::TestWithParam<EditCase> {};

TEST_P(ExifRewrite, CarriesTheDescriptionAndSetsWhatTheOutputChanged) {
  const EditCase& c = GetParam();
  const Bytes8 source = CameraExif(c.big_endian);
  const Bytes8 out =
      c.tiff_file ? ExifOfTiffFile(source) : ExifForOutput(source, 640, 480, c.keep_location);
  const ExifTree tree = ExpectWellFormed(out);
  const ExifTree before = *ReadExifTree(source);
  const bool location = c.tiff_file || c.keep_location;

  EXPECT_EQ(tree.big_endian, c.big_endian);
  // The pixel data's own description and the containers an output carries apart are gone.
  EXPECT_EQ(TagsOf(tree, kIfd0), (std::vector<std::uint16_t>{0x010F, 0x0110, 0x0112, 0x011A, 0x011B,
                                                             0x0128, 0x0132, 0x0213}));
  for (std::uint16_t tag : {0x010F, 0x0110, 0x011A, 0x0132}) {
    EXPECT_EQ(ValueOf(tree, kIfd0, tag), ValueOf(before, kIfd0, tag)) << tag;
  }
  EXPECT_EQ(NumberOf(tree, kIfd0, 0x0112), c.tiff_file ? 6 : 1);
  EXPECT_EQ(NumberOf(tree, kExifIfd, 0xA002), c.tiff_file ? 4000 : 640);
  EXPECT_EQ(NumberOf(tree, kExifIfd, 0xA003), c.tiff_file ? 3000 : 480);
  EXPECT_EQ(tree.Find(kExifIfd, 0xA002)->type, c.tiff_file ? 3 : 4)
      << "stored as SHORT, set as LONG";
  EXPECT_EQ(ValueOf(tree, kExifIfd, 0x829A), ValueOf(before, kExifIfd, 0x829A));
  EXPECT_EQ(ValueOf(tree, kInterop, 0x0001), Text(std::string("R98\0", 4)));
  EXPECT_EQ(tree.present[kGpsIfd], location);
  if (location) {
    EXPECT_EQ(ValueOf(tree, kGpsIfd, 0x0002), ValueOf(before, kGpsIfd, 0x0002));
  }
  // Its offsets count from the TIFF header, so the maker note stays where it was; without
  // location it is left out, as makers' notes may record the position too.
  if (location) {
    EXPECT_EQ(ValueOf(tree, kExifIfd, 0x927C), kMakerNote);
    EXPECT_EQ(tree.Find(kExifIfd, 0x927C)->value_at, before.Find(kExifIfd, 0x927C)->value_at);
  } else {
    EXPECT_EQ(tree.Find(kExifIfd, 0x927C), nullptr);
  }
  EXPECT_TRUE(std::search(out.begin(), out.end(), kThumbnail.begin(), kThumbnail.end()) ==
              out.end());

  std::map<std::string, std::string> expected = {
      {"IFD0:Model", "Pixcam Z1"},
      {"IFD0:Orientation", c.tiff_file ? "6" : "1"},
      {"IFD0:ModifyDate", "2024:05:06 07:08:09"},
      {"ExifIFD:ExposureTime", "0.004"},
      {"ExifIFD:ExifImageWidth", c.tiff_file ? "4000" : "640"},
      {"ExifIFD:ExifImageHeight", c.tiff_file ? "3000" : "480"},
      {"InteropIFD:InteropIndex", "R98"},
  };
  std::vector<std::string> absent = {"IFD1:", "IFD0:ImageWidth", "IFD0:XMP", "IFD0:StripOffsets"};
  if (location) {
    expected.emplace("GPS:GPSLatitudeRef", "N");
  } else {
    absent.push_back("GPS:");
    absent.push_back("ExifIFD:MakerNote");
  }
  ExpectExiftoolReadsCleanly(out, expected, absent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExifRewrite,
    ::testing::Values(EditCase{"output_little_endian_with_location", false, false, true},
                      EditCase{"output_big_endian_without_location", true, false, false},
                      EditCase{"output_little_endian_without_location", false, false, false},
                      EditCase{"tiff_file_big_endian", true, true, false},
                      EditCase{"tiff_file_little_endian", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the photo lies on the earth outside the GPS directory: GeoTIFF's georeferencing, given per
// pixel of the photo's grid, is never carried (it would misplace a resized output); a maker note,
// even one stored in IFD0, is carried only with the location.
TEST(ExifRewrite, GeoreferencingNeverAndMakerNotesOnlyWithLocation) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big endian" : "little endian");
    const Block b(big_endian);
    const auto doubles = [&](std::uint16_t tag, std::size_t count) {
      return Entry{tag, 12, static_cast<std::uint32_t>(count), Bytes8(8 * count, 0x40)};
    };
    const Bytes8 source = b.Build({Directory{{
        Block::Ascii(0x010F, "Pixcam"),
        doubles(0x830E, 3),                                   // ModelPixelScale
        doubles(0x8482, 6),                                   // ModelTiepoint
        doubles(0x85D8, 16),                                  // ModelTransformation
        {0x87AF, 3, 8, b.U16s({1, 1, 0, 1, 1024, 0, 1, 2})},  // GeoKeyDirectory
        doubles(0x87B0, 2),                                   // GeoDoubleParams
        Block::Ascii(0x87B1, "WGS 84|"),                      // GeoAsciiParams
        Block::Ascii(0x927C, "GPS 48.8584 N"),                // a maker note out of place
        Block::Ascii(0xA480, "<GDALMetadata/>"),
        Block::Ascii(0xA481, "-9999"),
    }}});
    for (const bool keep_location : {true, false}) {
      SCOPED_TRACE(keep_location ? "with location" : "without location");
      const ExifTree tree = ExpectWellFormed(ExifForOutput(source, 8, 8, keep_location));
      EXPECT_EQ(TagsOf(tree, kIfd0), keep_location
                                         ? (std::vector<std::uint16_t>{0x010F, 0x0112, 0x927C})
                                         : (std::vector<std::uint16_t>{0x010F, 0x0112}));
    }
    EXPECT_EQ(TagsOf(ExpectWellFormed(ExifOfTiffFile(source)), kIfd0),
              (std::vector<std::uint16_t>{0x010F, 0x927C}));
    ExpectExiftoolReadsCleanly(ExifForOutput(source, 8, 8, false), {{"IFD0:Make", "Pixcam"}},
                               {"IFD0:ModelTiePoint", "IFD0:PixelScale", "IFD0:ModelTransform",
                                "IFD0:GeoTiff", "GeoTiff:", "IFD0:GDAL", "IFD0:MakerNote"});
  }
}

// An output's EXIF states the orientation even when the photo's did not, and the pixel sizes only
// where it has an Exif directory to hold them; a block that carries nothing gives nothing.
TEST(ExifRewrite, AddsOrientationAndLeavesOutWhatIsNotThere) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big endian" : "little endian");
    const Block b(big_endian);
    const Bytes8 make_only = b.Build({Directory{{Block::Ascii(0x010F, "Pixcam")}}});
    const Bytes8 out = ExifForOutput(make_only, 33, 44, true);
    const ExifTree tree = ExpectWellFormed(out);
    EXPECT_EQ(TagsOf(tree, kIfd0), (std::vector<std::uint16_t>{0x010F, 0x0112}));
    EXPECT_EQ(NumberOf(tree, kIfd0, 0x0112), 1);
    EXPECT_FALSE(tree.present[kExifIfd]);

    // Only what describes a TIFF's pixels, and a GPS directory that is not kept.
    const Bytes8 nothing_to_carry =
        b.Build({Directory{{b.Long(0x0100, 10), b.Long(0x0101, 10), Block::Pointer(0x8825, 1)}},
                 Directory{{Block::Ascii(0x0001, "N")}}});
    EXPECT_TRUE(ExifForOutput(nothing_to_carry, 10, 10, false).empty());
    EXPECT_TRUE(ExifOfTiffFile(b.Build({Directory{{b.Long(0x0100, 10)}}})).empty());
    EXPECT_FALSE(ExifForOutput(nothing_to_carry, 10, 10, true).empty());
  }
}

// ---------------------------------------------------------------------------------------------
// The size limit and where the maker note goes.

enum class NotePlace { kAtItsOffset, kAfterTheRest, kLeftOut, kNoBlock };

struct NoteCase {
  const char* name;
  std::function<Bytes8()> source;
  NotePlace want;
};

// The camera block with the maker note's value moved to `at`: the block grows to hold it, or its
// directories start after it.
Bytes8 NoteAt(std::size_t at, const Bytes8& note) {
  const Block b(false);
  std::vector<Directory> dirs = CameraDirectories(b);
  for (Entry& e : dirs[1].entries) {
    if (e.tag == 0x927C) {
      e = Block::Undefined(0x927C, note);
      e.field = static_cast<std::uint32_t>(at);
    }
  }
  Bytes8 block = b.Build(dirs);
  if (at < block.size()) block = b.Build(dirs, {}, {}, (at + note.size() + 1) & ~std::size_t{1});
  block.resize(std::max(block.size(), at + note.size()), 0);
  std::copy(note.begin(), note.end(), block.begin() + at);
  return block;
}

class ExifMakerNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ExifMakerNote, KeepsItsPlaceWhenItCanAndTheBlockWithinASegment) {
  const NoteCase& c = GetParam();
  const Bytes8 source = c.source();
  const ExifTree before = *ReadExifTree(source);
  const Bytes8 out = ExifForOutput(source, 100, 100, true);
  if (c.want == NotePlace::kNoBlock) {
    EXPECT_TRUE(out.empty());
    return;
  }
  const ExifTree tree = ExpectWellFormed(out);
  EXPECT_EQ(ValueOf(tree, kIfd0, 0x0110), Text(std::string("Pixcam Z1\0", 10)));
  const ExifEntry* note = tree.Find(kExifIfd, 0x927C);
  if (c.want == NotePlace::kLeftOut) {
    EXPECT_EQ(note, nullptr);
    EXPECT_EQ(NumberOf(tree, kExifIfd, 0xA002), 100);
    return;
  }
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(ValueOf(tree, kExifIfd, 0x927C), ValueOf(before, kExifIfd, 0x927C));
  const std::size_t was_at = before.Find(kExifIfd, 0x927C)->value_at;
  if (c.want == NotePlace::kAtItsOffset) {
    EXPECT_EQ(note->value_at, was_at);
  } else {
    EXPECT_NE(note->value_at, was_at);
    EXPECT_EQ(note->value_at + note->value.size(), out.size()) << "not after the rest";
  }
  ExpectExiftoolReadsCleanly(out, {{"IFD0:Model", "Pixcam Z1"}, {"ExifIFD:ExifImageWidth", "100"}});
}

const Bytes8 kBigNote(30000, 0x5A);
const Bytes8 kHugeNote(65400, 0x5A);

INSTANTIATE_TEST_SUITE_P(
    Cases, ExifMakerNote,
    ::testing::Values(NoteCase{"where_the_camera_put_it", [] { return CameraExif(false); },
                               NotePlace::kAtItsOffset},
                      // The rest goes around it: directories before it and after it.
                      NoteCase{"near_the_header", [] { return NoteAt(10, kMakerNote); },
                               NotePlace::kAtItsOffset},
                      NoteCase{"far_out_but_within_a_segment",
                               [] { return NoteAt(34000, kBigNote); }, NotePlace::kAtItsOffset},
                      // Values start at even offsets.
                      NoteCase{"at_an_odd_offset", [] { return NoteAt(1001, kMakerNote); },
                               NotePlace::kAfterTheRest},
                      NoteCase{"where_it_would_end_past_a_segment",
                               [] { return NoteAt(40000, kBigNote); }, NotePlace::kAfterTheRest},
                      NoteCase{"too_big_for_a_segment_with_the_rest",
                               [] { return NoteAt(200, kHugeNote); }, NotePlace::kLeftOut},
                      NoteCase{"too_big_without_it",
                               [] {
                                 const Block b(true);
                                 std::vector<Directory> dirs = CameraDirectories(b);
                                 dirs[0].entries.push_back(
                                     Block::Ascii(0x010E, std::string(kApp1Room, 'd')));
                                 return b.Build(dirs);
                               },
                               NotePlace::kNoBlock}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Malformed blocks: read as far as they can be, never giving a broken block.

struct MalformedCase {
  const char* name;
  Bytes8 source;
  // What the output's IFD0 holds besides its pointers, and which of the Exif, GPS and
  // interoperability directories it has; an empty list means no block at all.
  std::vector<std::uint16_t> ifd0_tags;
  std::array<bool, 3> present = {false, false, false};
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

std::vector<MalformedCase> MalformedCases() {
  const Block le(false);
  const Block be(true);
  const Entry make = Block::Ascii(0x010F, "Pixcam");
  const Entry model = Block::Ascii(0x0110, "Pixcam Z1");
  const Directory exif{{le.Rational(0x829A, 1, 250)}};
  const Directory gps{{Block::Ascii(0x0001, "N")}};
  const auto with = [](Entry e, auto change) {
    change(e);
    return e;
  };
  std::vector<MalformedCase> cases = {
      {"truncated_header", Bytes8{'I', 'I', 42, 0, 8}, {}},
      {"bad_magic", [&] {
         Bytes8 b = le.Build({Directory{{make}}});
         b[2] = 43;
         return b;
       }(), {}},
      {"bad_byte_order", [&] {
         Bytes8 b = le.Build({Directory{{make}}});
         b[0] = 'M';
         return b;
       }(), {}},
      {"ifd0_past_the_end", le.Build({Directory{{make}}}, {}, 0xFFFFFFF0u), {}},
      {"ifd0_inside_the_header", le.Build({Directory{{make}}}, {}, 4), {}},
      {"value_past_the_end",
       le.Build({Directory{{with(make, [](Entry& e) { e.field = 0x7FFFFFF0u; }), model}}}),
       {0x0110, 0x0112}},
      {"value_running_past_the_end",
       [&] {
         Bytes8 b = le.Build({Directory{{model, make}}});
         b.resize(b.size() - 2);  // the last value, Make's, loses its end
         return b;
       }(),
       {0x0110, 0x0112}},
      {"count_whose_size_overflows",
       be.Build({Directory{{with(be.Rational(0x011A, 72, 1), [](Entry& e) { e.count = 0x20000001u; }),
                            with(make, [](Entry& e) { e.count = 0xFFFFFFFFu; }), model}}}),
       {0x0110, 0x0112}},
      {"unknown_type_and_zero_count",
       le.Build({Directory{{with(make, [](Entry& e) { e.type = 99; }),
                            with(model, [](Entry& e) { e.count = 0; }), le.Short(0x0128, 2)}}}),
       {0x0112, 0x0128}},
      {"ifd0_next_is_ifd0",
       [&] {
         Directory ifd0{{make}};
         ifd0.next = 0;
         return be.Build({ifd0});
       }(),
       {0x010F, 0x0112}},
      {"exif_ifd_points_back_to_ifd0",
       le.Build({Directory{{make, Block::Pointer(0x8769, 0)}}}), {0x010F, 0x0112}},
      {"exif_ifd_past_the_end",
       le.Build({Directory{{make, with(Block::Pointer(0x8769, 0), [](Entry& e) {
                                e.field = 0xFFFFFF00u;
                              })}}}),
       {0x010F, 0x0112}},
      {"gps_pointer_to_the_exif_ifd",
       le.Build({Directory{{make, Block::Pointer(0x8769, 1), Block::Pointer(0x8825, 1)}}, exif}),
       {0x010F, 0x0112},
       {true, false, false}},
      {"interop_pointer_to_its_own_directory",
       le.Build({Directory{{make, Block::Pointer(0x8769, 1)}},
                 Directory{{le.Rational(0x829A, 1, 250), Block::Pointer(0xA005, 1)}}}),
       {0x010F, 0x0112},
       {true, false, false}},
      {"pointers_where_they_do_not_belong",
       le.Build({Directory{{make, Block::Pointer(0x8769, 1), Block::Pointer(0xA005, 2)}},
                 Directory{{le.Rational(0x829A, 1, 250), Block::Pointer(0x8825, 2)}}, gps}),
       {0x010F, 0x0112},
       {true, false, false}},
      {"pointer_of_the_wrong_type",
       le.Build({Directory{{make, with(Block::Pointer(0x8825, 1), [](Entry& e) { e.type = 3; })}},
                 gps}),
       {0x010F, 0x0112}},
      {"pointer_tag_twice",
       be.Build({Directory{{make, Block::Pointer(0x8825, 1), Block::Pointer(0x8825, 2)}}, gps,
                 Directory{{Block::Ascii(0x0001, "S")}}}),
       {0x010F, 0x0112},
       {false, true, false}},
      {"65535_entries_in_100_bytes",
       [&] {
         // Seven entries fit in the 100 bytes, all with their values inside them.
         Directory ifd0{{Block::Ascii(0x010F, "Px"), Block::Ascii(0x0110, "Z1"), le.Short(0x0128, 2),
                         Block::Ascii(0x0131, "v1"), Block::Ascii(0x013B, "me"),
                         Block::Ascii(0x013C, "pc"), le.Short(0x0213, 1)}};
         ifd0.declared_count = 0xFFFF;
         Bytes8 b = le.Build({ifd0});
         b.resize(100);
         return b;
       }(),
       {0x010F, 0x0110, 0x0112, 0x0128, 0x0131, 0x013B, 0x013C, 0x0213}},
      {"odd_offsets", be.Build({Directory{{model, make, be.Rational(0x011A, 72, 1)}}}, {}, {}, 9),
       {0x010F, 0x0110, 0x0112, 0x011A}},
      {"unsorted_with_a_tag_twice",
       le.Build({Directory{{model, make, Block::Ascii(0x0110, "Other"), le.Short(0x0112, 8)}}}),
       {0x010F, 0x0110, 0x0112}},
  };
  return cases;
}

class ExifMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ExifMalformed, ReadsWhatItCanAndWritesAWellFormedBlock) {
  const MalformedCase& c = GetParam();
  for (bool tiff_file : {false, true}) {
    SCOPED_TRACE(tiff_file ? "tiff file" : "output");
    const Bytes8 out = tiff_file ? ExifOfTiffFile(c.source) : ExifForOutput(c.source, 7, 9, true);
    if (c.ifd0_tags.empty()) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    const ExifTree tree = ExpectWellFormed(out);
    std::vector<std::uint16_t> ifd0_tags = c.ifd0_tags;
    if (tiff_file && !ReadExifTree(c.source)->Find(kIfd0, 0x0112)) {
      ifd0_tags.erase(std::find(ifd0_tags.begin(), ifd0_tags.end(), 0x0112));
    }
    if (ifd0_tags.empty()) {
      // Nothing but the orientation that an output adds: nothing to carry.
      EXPECT_TRUE(out.empty());
      continue;
    }
    EXPECT_EQ(TagsOf(tree, kIfd0), ifd0_tags);
    EXPECT_EQ(tree.present[kExifIfd], c.present[0]);
    EXPECT_EQ(tree.present[kGpsIfd], c.present[1]);
    EXPECT_EQ(tree.present[kInterop], c.present[2]);
    if (!tiff_file) {
      EXPECT_EQ(NumberOf(tree, kIfd0, 0x0112), 1);
      ExpectExiftoolReadsCleanly(out, {{"IFD0:Orientation", "1"}});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExifMalformed, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good block, and every byte of its directories changed, is read safely (the
// sanitizer build checks the bounds) and never gives a broken block.
TEST(ExifMalformed, CutsAndChangedBytesOfACameraBlock) {
  for (bool big_endian : {false, true}) {
    const Bytes8 good = CameraExif(big_endian);
    for (std::size_t n = 0; n <= good.size(); ++n) {
      SCOPED_TRACE("cut at " + std::to_string(n));
      const Bytes8 cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
      for (const Bytes8& out : {ExifForOutput(cut, 5, 5, true), ExifOfTiffFile(cut)}) {
        if (!out.empty()) ExpectWellFormed(out);
      }
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
      for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
        Bytes8 changed = good;
        changed[at] = value;
        SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value));
        const Bytes8 out = ExifForOutput(changed, 5, 5, false);
        if (!out.empty()) ExpectWellFormed(out);
      }
    }
  }
}

}  // namespace
}  // namespace pixtrel::imaging
