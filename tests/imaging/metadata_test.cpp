#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/codecs/heif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/tiff.h"
#include "imaging/codecs/webp.h"
#include "imaging/formats.h"
#include "imaging/metadata.h"
#include "tests/imaging/heif_files.h"
#include "tests/support/test_support.h"

// x265, which codes the HEIC files of these tests, keeps blocks of its own to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace pixtrel::imaging {
namespace {

using Buffer = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Metadata made here: a small EXIF block, an ICC profile from lcms2, an XMP packet.

void PutLe(Buffer& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A little-endian TIFF stream: IFD0 with Make, Model and the Exif pointer; the Exif directory
// with DateTimeOriginal. Strings sit after the directories.
Buffer ExifBlock() {
  const std::string make = "Pixtrel Test Camera Co.";
  const std::string model = "Model T-1000";
  const std::string date = "2024:05:06 07:08:09";
  const std::uint32_t ifd0 = 8;
  const std::uint32_t ifd0_size = 2 + 3 * 12 + 4;
  const std::uint32_t exif_ifd = ifd0 + ifd0_size;
  const std::uint32_t exif_size = 2 + 1 * 12 + 4;
  std::uint32_t data_at = exif_ifd + exif_size;
  Buffer out = {'I', 'I', 42, 0};
  PutLe(out, ifd0, 4);
  std::string strings;
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, const std::string* text,
                         std::uint32_t value) {
    PutLe(out, tag, 2);
    PutLe(out, type, 2);
    if (text == nullptr) {
      PutLe(out, 1, 4);
      PutLe(out, value, 4);
      return;
    }
    PutLe(out, static_cast<std::uint32_t>(text->size() + 1), 4);
    PutLe(out, data_at + static_cast<std::uint32_t>(strings.size()), 4);
    strings += *text;
    strings += '\0';
  };
  PutLe(out, 3, 2);
  entry(0x010F, 2, &make, 0);
  entry(0x0110, 2, &model, 0);
  entry(0x8769, 4, nullptr, exif_ifd);
  PutLe(out, 0, 4);
  PutLe(out, 1, 2);
  entry(0x9003, 2, &date, 0);
  PutLe(out, 0, 4);
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

struct LcmsContextFree {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using LcmsContext = std::unique_ptr<_cmsContext_struct, LcmsContextFree>;
struct ProfileClose {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

Buffer SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Buffer icc(size);
  cmsSaveProfileToMem(profile, icc.data(), &size);
  return icc;
}

// An RGB profile of the given primaries (D65 white) and sRGB's curve, with a description.
Buffer RgbProfile(const cmsCIExyYTRIPLE& primaries, const char* description) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsFloat64Number srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const Profile profile(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(curve);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description);
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  return SaveProfile(profile.get());
}

constexpr cmsCIExyYTRIPLE kP3 = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};

Buffer P3Profile() { return RgbProfile(kP3, "Test Display P3"); }

const std::string kXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
    "xml:lang=\"x-default\">Harbour at dawn</rdf:li></rdf:Alt></dc:title></rdf:Description>"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

PhotoMetadata FullMetadata() { return {ExifBlock(), P3Profile(), kXmp}; }

// ---------------------------------------------------------------------------------------------
// Every written format that holds metadata gives back what it was given, to our reader and to
// exiftool, and decodes as before.

// What a format's reader gives back of the metadata its writer was given.
PhotoMetadata AsGiven(const PhotoMetadata& given) { return given; }
// A TIFF's EXIF is its directories, which the reader rebuilds into a block of its own layout.
PhotoMetadata AsTiffDirectories(const PhotoMetadata& given) {
  return {ExifOfTiffFile(given.exif), given.icc, given.xmp};
}
// Lossy JPEG XL codes the colours in absolute terms with the profile beside them; its pixels are
// decoded to sRGB, so no profile describes them any more.
PhotoMetadata AsSrgbPixels(const PhotoMetadata& given) { return {given.exif, {}, given.xmp}; }

struct WrittenFormat {
  const char* name;
  const char* extension;
  std::function<ByteBuffer(const Bitmap&, const PhotoMetadata*)> encode;
  PhotoMetadata (*read)(Bytes);
  PhotoMetadata (*read_back)(const PhotoMetadata& given) = AsGiven;
  // Whether exiftool finds the profile: it reads none out of a JPEG XL codestream.
  bool profile_found = true;
  // Whether the EXIF is one block, which a cut file holds whole or not at all. A TIFF's is its
  // directories, read entry by entry as far as a cut file still holds them.
  bool exif_is_a_block = true;
};
void PrintTo(const WrittenFormat& f, std::ostream* os) { *os << f.name; }

const WrittenFormat kWritten[] = {
    {"jpeg", "jpg", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeJpeg(b, 90, m); },
     ReadJpegMetadata},
    {"png", "png", [](const Bitmap& b, const PhotoMetadata* m) { return EncodePng(b, m); },
     ReadPngMetadata},
    {"webp", "webp", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeWebp(b, 90, m); },
     ReadWebpMetadata},
    {"avif", "avif", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeAvif(b, 90, m); },
     ReadHeifMetadata},
    {"heic", "heic", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeHeic(b, 90, m); },
     ReadHeifMetadata},
    {"tiff", "tif", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeTiff(b, m); },
     ReadTiffMetadata, AsTiffDirectories, true, false},
    {"jxl", "jxl", [](const Bitmap& b, const PhotoMetadata* m) { return EncodeJxl(b, 90, m); },
     ReadJxlMetadata, AsSrgbPixels, false},
};

class WrittenMetadata : public ::testing::TestWithParam<WrittenFormat> {};

TEST_P(WrittenMetadata, NoneOrEmptyLeavesTheBytesAsWithout) {
  const WrittenFormat& f = GetParam();
  const Bitmap canvas = testing::PatternBitmap(24, 16);
  const PhotoMetadata empty;
  const ByteBuffer plain = f.encode(canvas, nullptr);
  EXPECT_EQ(f.encode(canvas, &empty), plain);
  EXPECT_EQ(f.read(plain), PhotoMetadata{});
  // The table's encoder passes the setting's metadata on.
  const Format* format = FindFormat(f.extension);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->encode(canvas, EncodeSettings{}), plain);
  const PhotoMetadata full = FullMetadata();
  EncodeSettings with;
  with.metadata = &full;
  EXPECT_EQ(format->read_metadata(format->encode(canvas, with)), f.read_back(full));
}

TEST_P(WrittenMetadata, EachPartAloneAndAllTogetherReadBack) {
  const WrittenFormat& f = GetParam();
  const Bitmap canvas = testing::PatternBitmap(24, 16);
  const PhotoMetadata full = FullMetadata();
  // A profile of several JPEG segments: its bytes need only a sound header for the writers.
  Buffer large = full.icc;
  for (std::size_t i = large.size(); i < 150000; ++i) large.push_back(static_cast<std::uint8_t>(i));
  const std::map<std::string, PhotoMetadata> cases = {
      {"exif", {full.exif, {}, {}}},
      {"icc", {{}, full.icc, {}}},
      {"xmp", {{}, {}, full.xmp}},
      {"all", full},
      {"profile over three segments", {full.exif, large, full.xmp}},
  };
  for (const auto& [name, metadata] : cases) {
    SCOPED_TRACE(name);
    const ByteBuffer bytes = f.encode(canvas, &metadata);
    EXPECT_EQ(f.read(bytes), f.read_back(metadata));
    const Format* format = FindFormat(f.extension);
    const std::unique_ptr<Picture> picture = format->decode(bytes);
    EXPECT_EQ(picture->Width(), 24);
    EXPECT_EQ(picture->Height(), 16);
  }
}

// What exiftool says of `path`: "Tag: value" lines for the asked tags.
std::map<std::string, std::string> ExifTool(const std::string& path) {
  std::map<std::string, std::string> tags;
  const std::string command =
      "exiftool -s2 -Make -Model -DateTimeOriginal -ProfileDescription "
      "-Title -Warning -Error '" +
      path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return tags;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos) tags[text.substr(0, colon)] = text.substr(colon + 2);
  }
  pclose(pipe);
  return tags;
}

TEST_P(WrittenMetadata, AnIndependentReaderFindsEveryPart) {
  if (std::system("command -v exiftool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "exiftool not installed";
  }
  const WrittenFormat& f = GetParam();
  const PhotoMetadata full = FullMetadata();
  testing::TempDir dir;
  const std::string path = dir / (std::string("out.") + f.extension);
  testing::WriteBytes(path, f.encode(testing::PatternBitmap(24, 16), &full));
  std::map<std::string, std::string> expected = {
      {"Make", "Pixtrel Test Camera Co."},
      {"Model", "Model T-1000"},
      {"DateTimeOriginal", "2024:05:06 07:08:09"},
      {"ProfileDescription", "Test Display P3"},
      {"Title", "Harbour at dawn"},
  };
  if (!f.profile_found) expected.erase("ProfileDescription");
  EXPECT_EQ(ExifTool(path), expected);
}

// The other way round: files whose EXIF and XMP exiftool wrote, from the small fuzz seeds of the
// formats we only read or whose reader differs from the ones above.
TEST(MetadataReaders, FindWhatAnIndependentWriterAdded) {
  if (std::system("command -v exiftool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "exiftool not installed";
  }
  const std::string seeds = std::string(PIXTREL_SOURCE_DIR) + "/tests/data/fuzz/";
  const std::map<std::string, std::string> sources = {
      {"heic", "heif/seed-hevc.heic"},
      {"avif", "avif/seed-av1.avif"},
      {"jxl", "jxl/seed-lossy.jxl"},
      {"tif", "tiff/seed-grey.tif"},
  };
  for (const auto& [extension, seed] : sources) {
    SCOPED_TRACE(extension);
    testing::TempDir dir;
    const std::string path = dir / ("photo." + extension);
    testing::WriteBytes(path, testing::ReadBytes(seeds + seed));
    // -m lets exiftool put a bare JPEG XL codestream into a container first.
    const std::string command =
        "exiftool -m -q -overwrite_original -Make='Independent Maker' "
        "-XMP-dc:Title='Independent title' '" +
        path + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Buffer bytes = testing::ReadBytes(path);
    const PhotoMetadata metadata = FindFormat(extension)->read_metadata(bytes);
    const std::string exif(metadata.exif.begin(), metadata.exif.end());
    // The TIFF's own tags are its EXIF, which the EXIF code takes out of the file.
    if (extension != "tif") {
      EXPECT_TRUE(exif.rfind("MM", 0) == 0 || exif.rfind("II", 0) == 0) << exif.substr(0, 8);
      EXPECT_NE(exif.find("Independent Maker"), std::string::npos);
    }
    EXPECT_NE(metadata.xmp.find("Independent title"), std::string::npos) << metadata.xmp;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenMetadata, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

// Every written format carries the parts of the metadata its row says, each given alone, and
// leaves the others aside: a part it does not keep changes no byte of its file.
TEST(WrittenMetadata, EveryWrittenFormatKeepsThePartsItsRowSays) {
  const Bitmap canvas = testing::PatternBitmap(24, 16);
  const PhotoMetadata full = FullMetadata();
  const std::pair<MetadataPart, PhotoMetadata> parts[] = {{kExifPart, {full.exif, {}, {}}},
                                                          {kIccProfilePart, {{}, full.icc, {}}},
                                                          {kXmpPart, {{}, {}, full.xmp}}};
  for (const Format& format : Formats()) {
    if (format.encode == nullptr) continue;
    SCOPED_TRACE(std::string(format.name));
    const ByteBuffer plain = format.encode(canvas, {});
    for (const auto& [part, metadata] : parts) {
      SCOPED_TRACE(part);
      EncodeSettings settings;
      settings.metadata = &metadata;
      const ByteBuffer bytes = format.encode(canvas, settings);
      if ((format.metadata_kept & part) == 0) {
        EXPECT_TRUE(bytes == plain) << "a part the row does not keep changed the file";
        continue;
      }
      ASSERT_NE(format.read_metadata, nullptr);
      EXPECT_FALSE(bytes == plain) << "a part the row keeps left the file as it was";
      // Our reader gives it back as the format holds it (a TIFF's EXIF as its directories).
      const auto written =
          std::find_if(std::begin(kWritten), std::end(kWritten),
                       [&](const WrittenFormat& f) { return FindFormat(f.extension) == &format; });
      const auto read_back = written == std::end(kWritten) ? AsGiven : written->read_back;
      EXPECT_EQ(format.read_metadata(bytes), read_back(metadata));
    }
  }
}

// Some writers keep JPEG's "Exif\0\0" in front of the TIFF stream in other formats too.
TEST(ExifBlock, IdentifierInFrontIsDropped) {
  Buffer prefixed = {'E', 'x', 'i', 'f', 0, 0};
  const Buffer tiff = ExifBlock();
  prefixed.insert(prefixed.end(), tiff.begin(), tiff.end());
  const PhotoMetadata given{prefixed, {}, {}};
  const Bitmap canvas = testing::SolidBitmap(8, 8, 0xFF336699);
  EXPECT_EQ(ReadWebpMetadata(EncodeWebp(canvas, 90, &given)).exif, tiff);
  EXPECT_EQ(ReadPngMetadata(EncodePng(canvas, &given)).exif, tiff);
}

// ---------------------------------------------------------------------------------------------
// Malformed containers: what is broken is left out, the rest is still read, nothing crashes.

ByteBuffer JpegSegment(int marker, const Buffer& payload) {
  ByteBuffer out = {0xFF, static_cast<std::uint8_t>(marker),
                    static_cast<std::uint8_t>((payload.size() + 2) >> 8),
                    static_cast<std::uint8_t>(payload.size() + 2)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Buffer IccChunk(int sequence, int count, const Buffer& part) {
  Buffer payload = {'I',
                    'C',
                    'C',
                    '_',
                    'P',
                    'R',
                    'O',
                    'F',
                    'I',
                    'L',
                    'E',
                    0,
                    static_cast<std::uint8_t>(sequence),
                    static_cast<std::uint8_t>(count)};
  payload.insert(payload.end(), part.begin(), part.end());
  return payload;
}

// A JPEG header with the given APP2 chunks and an EXIF block, ending at its first scan.
ByteBuffer JpegWithChunks(const std::vector<Buffer>& chunks) {
  ByteBuffer out = {0xFF, 0xD8};
  Buffer exif = {'E', 'x', 'i', 'f', 0, 0};
  const Buffer tiff = ExifBlock();
  exif.insert(exif.end(), tiff.begin(), tiff.end());
  const ByteBuffer app1 = JpegSegment(0xE1, exif);
  out.insert(out.end(), app1.begin(), app1.end());
  for (const Buffer& chunk : chunks) {
    const ByteBuffer app2 = JpegSegment(0xE2, chunk);
    out.insert(out.end(), app2.begin(), app2.end());
  }
  out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
  return out;
}

TEST(JpegMetadata, ProfileChunksMustAllBeThereOnceAndAgree) {
  const Buffer a = {1, 2, 3}, b = {4, 5}, c = {6};
  struct Case {
    const char* name;
    std::vector<Buffer> chunks;
    Buffer icc;
  };
  const Case cases[] = {
      {"in order", {IccChunk(1, 3, a), IccChunk(2, 3, b), IccChunk(3, 3, c)}, {1, 2, 3, 4, 5, 6}},
      {"out of order",
       {IccChunk(3, 3, c), IccChunk(1, 3, a), IccChunk(2, 3, b)},
       {1, 2, 3, 4, 5, 6}},
      {"one missing", {IccChunk(1, 3, a), IccChunk(3, 3, c)}, {}},
      {"one twice", {IccChunk(1, 2, a), IccChunk(1, 2, a), IccChunk(2, 2, b)}, {}},
      {"counts disagree", {IccChunk(1, 2, a), IccChunk(2, 3, b)}, {}},
      {"number zero", {IccChunk(0, 1, a), IccChunk(1, 1, b)}, {}},
      {"number above count", {IccChunk(1, 1, a), IccChunk(2, 1, b)}, {}},
      {"header cut short",
       {Buffer{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhotoMetadata metadata = ReadJpegMetadata(JpegWithChunks(c.chunks));
    EXPECT_EQ(metadata.icc, c.icc);
    EXPECT_EQ(metadata.exif, ExifBlock());
  }
}

// One JPEG segment holds 65533 bytes: a larger EXIF block or XMP packet is left out (no extended
// XMP is written), while the profile is split over as many segments as it needs.
TEST(JpegMetadata, PartsBeyondOneSegmentAreLeftOutButTheProfileIsSplit) {
  const PhotoMetadata full = FullMetadata();
  Buffer long_exif = full.exif;
  long_exif.resize(65533 - 6 + 1, 0);  // with "Exif\0\0", one byte more than a segment holds
  const std::string long_xmp = kXmp + std::string(65533 - 29 + 1 - kXmp.size(), ' ');
  Buffer large_icc = full.icc;
  large_icc.resize(3 * 65519 + 1, 7);
  const PhotoMetadata given{long_exif, large_icc, long_xmp};
  const PhotoMetadata read = ReadJpegMetadata(EncodeJpeg(testing::PatternBitmap(8, 8), 90, &given));
  EXPECT_TRUE(read.exif.empty());
  EXPECT_TRUE(read.xmp.empty());
  EXPECT_EQ(read.icc, large_icc);
  Buffer fitting_exif = long_exif;
  fitting_exif.pop_back();
  const PhotoMetadata fitting{fitting_exif, {}, long_xmp.substr(1)};
  EXPECT_EQ(ReadJpegMetadata(EncodeJpeg(testing::PatternBitmap(8, 8), 90, &fitting)), fitting);
}

// Every cut of a file with all three parts reads without a fault, and what it gives is either a
// part as written or nothing.
TEST(MetadataReaders, EveryTruncationGivesWholePartsOrNone) {
  const PhotoMetadata full = FullMetadata();
  const Bitmap canvas = testing::PatternBitmap(8, 8);
  for (const WrittenFormat& f : kWritten) {
    SCOPED_TRACE(f.name);
    const ByteBuffer bytes = f.encode(canvas, &full);
    const PhotoMetadata whole = f.read_back(full);
    for (std::size_t keep = 0; keep < bytes.size(); keep += 7) {
      const PhotoMetadata cut = f.read(testing::Truncated(bytes, keep));
      if (f.exif_is_a_block) {
        EXPECT_TRUE(cut.exif.empty() || cut.exif == whole.exif) << keep;
      }
      EXPECT_TRUE(cut.icc.empty() || cut.icc == whole.icc) << keep;
      EXPECT_TRUE(cut.xmp.empty() || cut.xmp == whole.xmp) << keep;
    }
  }
}

void PutBe(Buffer& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutPngChunk(Buffer& out, const char* type, const Buffer& body, bool good_crc = true) {
  PutBe(out, static_cast<std::uint32_t>(body.size()));
  Buffer typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  const auto crc = static_cast<std::uint32_t>(crc32(0, typed.data(), typed.size()));
  PutBe(out, good_crc ? crc : crc ^ 1);
}

Buffer Deflated(const Buffer& data) {
  uLongf size = compressBound(data.size());
  Buffer out(size);
  compress2(out.data(), &size, data.data(), data.size(), 9);
  out.resize(size);
  return out;
}

Buffer IccpBody(const Buffer& profile) {
  Buffer body = {'p', 0, 0};
  const Buffer z = Deflated(profile);
  body.insert(body.end(), z.begin(), z.end());
  return body;
}

TEST(PngMetadata, DamagedOrOversizedChunksAreLeftOut) {
  const Buffer icc = P3Profile();
  const Buffer huge(64u << 20, 0);  // inflates far beyond what a profile may have
  const Buffer huge_iccp = IccpBody(huge);
  Buffer cut_stream = IccpBody(icc);
  cut_stream.resize(cut_stream.size() - 8);
  struct Case {
    const char* name;
    std::function<void(Buffer&)> chunks;
    bool icc_kept;
  };
  const Case cases[] = {
      {"sound", [&](Buffer& out) { PutPngChunk(out, "iCCP", IccpBody(icc)); }, true},
      {"inflates huge", [&](Buffer& out) { PutPngChunk(out, "iCCP", huge_iccp); }, false},
      {"stream cut short", [&](Buffer& out) { PutPngChunk(out, "iCCP", cut_stream); }, false},
      {"bad CRC", [&](Buffer& out) { PutPngChunk(out, "iCCP", IccpBody(icc), false); }, false},
      {"unknown method",
       [&](Buffer& out) {
         Buffer body = IccpBody(icc);
         body[2] = 1;
         PutPngChunk(out, "iCCP", body);
       },
       false},
      {"runs past the end",
       [&](Buffer& out) {
         PutPngChunk(out, "iCCP", IccpBody(icc));
         out[out.size() - 12 - IccpBody(icc).size() + 3] += 1;  // its length one byte too long
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer file(kPngSignature.begin(), kPngSignature.end());
    PutPngChunk(file, "eXIf", ExifBlock());
    c.chunks(file);
    const PhotoMetadata metadata = ReadPngMetadata(file);
    EXPECT_EQ(metadata.icc, c.icc_kept ? icc : Buffer());
    EXPECT_EQ(metadata.exif, ExifBlock());
  }
}

TEST(PngMetadata, CompressedXmpAfterTheImageData) {
  Buffer body = {'X', 'M', 'L', ':', 'c', 'o', 'm', '.', 'a', 'd', 'o', 'b',
                 'e', '.', 'x', 'm', 'p', 0,   1,   0,   'e', 'n', 0,   0};
  const Buffer z = Deflated(Buffer(kXmp.begin(), kXmp.end()));
  body.insert(body.end(), z.begin(), z.end());
  ByteBuffer file = EncodePng(testing::SolidBitmap(4, 4, 0xFF000000));
  file.resize(file.size() - 12);  // IEND
  PutPngChunk(file, "iTXt", body);
  PutPngChunk(file, "IEND", {});
  EXPECT_EQ(ReadPngMetadata(file).xmp, kXmp);
}

// ---------------------------------------------------------------------------------------------
// TIFF: the profile and XMP tags of the first directory.

TEST(TiffMetadata, ProfileAndXmpTagsAreRead) {
  testing::TempDir dir;
  const std::string path = dir / "tagged.tif";
  const Buffer icc = P3Profile();
  {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
    TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(kXmp.size()), kXmp.data());
    std::uint8_t row[6] = {255, 0, 0, 0, 255, 0};
    TIFFWriteScanline(tif, row, 0, 0);
    TIFFWriteScanline(tif, row, 1, 0);
    TIFFClose(tif);
  }
  const Buffer bytes = testing::ReadBytes(path);
  const PhotoMetadata metadata = ReadTiffMetadata(bytes);
  EXPECT_EQ(metadata.icc, icc);
  EXPECT_EQ(metadata.xmp, kXmp);
  for (std::size_t keep = 0; keep < bytes.size(); keep += 5) {
    const PhotoMetadata cut = ReadTiffMetadata(testing::Truncated(bytes, keep));
    EXPECT_TRUE(cut.icc.empty() || cut.icc == icc) << keep;
  }
}

// ---------------------------------------------------------------------------------------------
// HEIF and AVIF whose colours are stated by code points: the profile built for them converts
// colours as those code points say.

struct CodePoints {
  const char* name;
  int primaries;
  int transfer;
  bool profile;
};
void PrintTo(const CodePoints& c, std::ostream* os) { *os << c.name; }

ByteBuffer AvifWithCodePoints(int primaries, int transfer) {
  return testing::heif::CodePointsAvif(
      16, 16, [](int, int) { return 0xFF808080u; }, primaries, transfer);
}

// The XYZ (D50) of an 8-bit RGB value in `icc`.
cmsCIEXYZ ToXyz(const Buffer& icc, std::array<std::uint8_t, 3> rgb) {
  const Profile source(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  const Profile xyz(cmsCreateXYZProfile());
  cmsHTRANSFORM transform = cmsCreateTransform(source.get(), TYPE_RGB_8, xyz.get(), TYPE_XYZ_DBL,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsCIEXYZ out{};
  cmsDoTransform(transform, rgb.data(), &out, 1);
  cmsDeleteTransform(transform);
  return out;
}

class HeifCodePoints : public ::testing::TestWithParam<CodePoints> {};

TEST_P(HeifCodePoints, ProfileOnlyWhereNotSrgb) {
  const CodePoints& c = GetParam();
  const PhotoMetadata metadata = ReadHeifMetadata(AvifWithCodePoints(c.primaries, c.transfer));
  EXPECT_TRUE(metadata.exif.empty());
  ASSERT_EQ(!metadata.icc.empty(), c.profile);
  if (!c.profile) return;
  const Profile profile(cmsOpenProfileFromMem(metadata.icc.data(),
                                              static_cast<cmsUInt32Number>(metadata.icc.size())));
  ASSERT_NE(profile.get(), nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigRgbData);
  // Undated, so that reading the photo again gives the same bytes.
  EXPECT_EQ(Buffer(metadata.icc.begin() + 24, metadata.icc.begin() + 36), Buffer(12, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HeifCodePoints,
    ::testing::Values(CodePoints{"srgb", 1, 13, false}, CodePoints{"unspecified", 2, 2, false},
                      CodePoints{"bt709_primaries_unspecified_curve", 1, 2, false},
                      CodePoints{"display_p3", 12, 13, true}, CodePoints{"bt2020_pq", 9, 16, true},
                      CodePoints{"bt2020_hlg", 9, 18, true}, CodePoints{"bt709_curve", 1, 1, true},
                      CodePoints{"linear", 1, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The built profiles against independent expectations: P3 primaries match a P3 profile made
// here; PQ puts its 203 cd/m2 reference white at the profile's white; BT.709's curve is darker
// than sRGB's in the middle; linear is linear.
TEST(HeifCodePoints, ProfilesConvertAsTheCodePointsSay) {
  const Buffer p3 = ReadHeifMetadata(AvifWithCodePoints(12, 13)).icc;
  const Buffer reference = P3Profile();
  for (const std::array<std::uint8_t, 3> rgb :
       {std::array<std::uint8_t, 3>{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 120, 40}}) {
    const cmsCIEXYZ got = ToXyz(p3, rgb);
    const cmsCIEXYZ want = ToXyz(reference, rgb);
    EXPECT_NEAR(got.X, want.X, 0.003);
    EXPECT_NEAR(got.Y, want.Y, 0.003);
    EXPECT_NEAR(got.Z, want.Z, 0.003);
  }

  const Buffer pq = ReadHeifMetadata(AvifWithCodePoints(9, 16)).icc;
  // PQ's code value of 203 cd/m2 is 0.5806: 148 of 255.
  EXPECT_NEAR(ToXyz(pq, {148, 148, 148}).Y, 1.0, 0.02);
  EXPECT_NEAR(ToXyz(pq, {255, 255, 255}).Y, 1.0, 0.001);
  EXPECT_LT(ToXyz(pq, {100, 100, 100}).Y, 0.3);

  const Buffer bt709 = ReadHeifMetadata(AvifWithCodePoints(1, 1)).icc;
  // ((128/255 + 0.099) / 1.099)^(1/0.45) = 0.2597; sRGB gives 0.2158.
  EXPECT_NEAR(ToXyz(bt709, {128, 128, 128}).Y, 0.2597, 0.005);

  const Buffer linear = ReadHeifMetadata(AvifWithCodePoints(1, 8)).icc;
  EXPECT_NEAR(ToXyz(linear, {128, 128, 128}).Y, 128.0 / 255, 0.005);
}

// ---------------------------------------------------------------------------------------------
// JPEG XL: boxes put around a codestream from cjxl, and the profile of what cjxl made.

void PutBe(Buffer& out, std::uint32_t value);

Buffer IsoBox(const char* type, const Buffer& payload) {
  Buffer out;
  PutBe(out, static_cast<std::uint32_t>(payload.size() + 8));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A "brob" box: the type of the box it stands for, then that box's payload through Brotli.
Buffer BrotliBox(const char* type, const Buffer& payload, int quality = BROTLI_DEFAULT_QUALITY) {
  std::size_t size = BrotliEncoderMaxCompressedSize(payload.size());
  Buffer body(type, type + 4);
  body.resize(4 + size);
  BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, payload.size(),
                        payload.data(), &size, body.data() + 4);
  body.resize(4 + size);
  return IsoBox("brob", body);
}

// An Exif box's payload: the count of bytes before the TIFF header, those bytes, the block.
Buffer ExifBoxPayload(std::uint32_t skip, const Buffer& before) {
  Buffer out;
  PutBe(out, skip);
  out.insert(out.end(), before.begin(), before.end());
  const Buffer tiff = ExifBlock();
  out.insert(out.end(), tiff.begin(), tiff.end());
  return out;
}

// cjxl's container for `png` at `distance`: its signature and ftyp boxes, and the rest.
struct JxlParts {
  Buffer head;  // signature box and ftyp
  Buffer rest;  // the codestream box
};
JxlParts CjxlContainer(const ByteBuffer& png, const char* distance) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "in.png", png);
  const std::string command = std::string("cjxl --quiet --container=1 -d ") + distance + " '" +
                              (dir / "in.png") + "' '" + (dir / "out.jxl") + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const Buffer bytes = testing::ReadBytes(dir / "out.jxl");
  constexpr std::size_t kHead = 12 + 20;  // "JXL " box and an ftyp of one brand
  if (bytes.size() < kHead) return {};
  return {Buffer(bytes.begin(), bytes.begin() + kHead), Buffer(bytes.begin() + kHead, bytes.end())};
}

TEST(JxlMetadata, ExifAndXmpBoxesPlainOrCompressed) {
  if (std::system("command -v cjxl >/dev/null 2>&1") != 0) GTEST_SKIP() << "cjxl not installed";
  const JxlParts jxl = CjxlContainer(EncodePng(testing::PatternBitmap(16, 16)), "1");
  ASSERT_FALSE(jxl.rest.empty());
  const Buffer xmp(kXmp.begin(), kXmp.end());
  const Buffer exif_id = {'E', 'x', 'i', 'f', 0, 0};
  struct Case {
    const char* name;
    Buffer before;  // boxes between ftyp and the codestream
    Buffer after;   // boxes after the codestream
    bool exif;
    bool xmp;
  };
  const auto cat = [](Buffer a, const Buffer& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"after the codestream",
       {},
       cat(IsoBox("Exif", ExifBoxPayload(0, {})), IsoBox("xml ", xmp)),
       true,
       true},
      {"before the codestream",
       cat(IsoBox("xml ", xmp), IsoBox("Exif", ExifBoxPayload(0, {}))),
       {},
       true,
       true},
      {"compressed",
       {},
       cat(BrotliBox("Exif", ExifBoxPayload(0, {})), BrotliBox("xml ", xmp)),
       true,
       true},
      {"identifier skipped by the offset",
       {},
       IsoBox("Exif", ExifBoxPayload(6, exif_id)),
       true,
       false},
      {"offset past the end",
       {},
       cat(IsoBox("Exif", ExifBoxPayload(4000, {})), IsoBox("xml ", xmp)),
       false,
       true},
      {"compressed beyond what is kept",
       {},
       cat(BrotliBox("Exif", ExifBoxPayload(0, Buffer(16u << 20, 0)), 1), IsoBox("xml ", xmp)),
       false,
       true},
      {"no boxes", {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Buffer file = cat(cat(cat(jxl.head, c.before), jxl.rest), c.after);
    const PhotoMetadata metadata = ReadJxlMetadata(file);
    EXPECT_EQ(metadata.exif, c.exif ? ExifBlock() : Buffer());
    EXPECT_EQ(metadata.xmp, c.xmp ? kXmp : std::string());
    EXPECT_TRUE(metadata.icc.empty());
    EXPECT_EQ(DecodeJxl(file).pixels.Width(), 16);
  }
}

// A lossless file keeps its profile as it was; a lossy one is decoded into a space libjxl chooses,
// whose profile still has the P3 primaries.
TEST(JxlMetadata, ProfileOfTheDecodedPixels) {
  if (std::system("command -v cjxl >/dev/null 2>&1") != 0) GTEST_SKIP() << "cjxl not installed";
  const PhotoMetadata p3{{}, P3Profile(), {}};
  const ByteBuffer png = EncodePng(testing::PatternBitmap(16, 16), &p3);
  const auto whole = [](const JxlParts& parts) {
    Buffer out = parts.head;
    out.insert(out.end(), parts.rest.begin(), parts.rest.end());
    return out;
  };
  EXPECT_EQ(ReadJxlMetadata(whole(CjxlContainer(png, "0"))).icc, p3.icc);
  // Stored in absolute colours, the lossy file is decoded to sRGB, which needs no profile.
  EXPECT_TRUE(ReadJxlMetadata(whole(CjxlContainer(png, "1"))).icc.empty());
}

}  // namespace
}  // namespace pixtrel::imaging
