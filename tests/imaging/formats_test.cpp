// The table of formats, and the loader that dispatches on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"
#include "imaging/formats.h"
#include "imaging/load_picture.h"
#include "tests/support/test_support.h"

namespace pixtrel::imaging {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Checks the table that Formats() returns, then the functions that rest on it: lookup by
// extension, the sentence lists of names, and loading by file name. The table tests walk its rows,
// so a new format is covered without a new test, while loading and error kinds are driven by case
// tables whose names become the test names. The loading tests write their small inputs into a
// temporary folder or take them from tests/data/hostile, call LoadPicture, and compare the
// ImageError it throws with the case. No state passes from one test to another, so they can run in
// any order.
TEST(Formats, RowsAreWellFormed) {
  std::set<std::string_view> names;
  std::set<std::string_view> extensions;
  std::set<std::string_view> display_names;
  for (const Format& f : Formats()) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_TRUE(names.insert(f.name).second) << "name used twice";
    EXPECT_NE(f.decode, nullptr);
    // An ASSERT ends the whole test here, so the rows after a failing one go unchecked in that
    // run, while an EXPECT lets the walk go on.
    ASSERT_FALSE(f.extensions.empty());
    for (const std::string_view ext : f.extensions) {
      EXPECT_TRUE(extensions.insert(ext).second) << ext << " belongs to two formats";
      ASSERT_FALSE(ext.empty());
      for (const char c : ext) {
        // Upper case and dots both fail, so "JPG" or ".jpg" cannot stand in the table. The cast
        // matters because islower and isdigit are undefined for a negative char.
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)))
            << ext;
      }
    }
    EXPECT_FALSE(f.display_name.empty());
    EXPECT_TRUE(display_names.insert(f.display_name).second) << "display name used twice";
    // This holds in one direction only: a format may have an encoder and still be offered nowhere.
    if (f.OfferedIn(kOfferedAsOutput) || f.OfferedIn(kOfferedForSameFormat)) {
      EXPECT_NE(f.encode, nullptr) << "offered but not written";
    }
    if (f.encode == nullptr) {
      EXPECT_TRUE(f.settings.empty()) << "settings without an encoder";
      EXPECT_EQ(f.metadata_kept, 0u) << "metadata kept without an encoder";
    }
    // Clearing the three known parts must leave nothing, so a stray fourth bit in metadata_kept
    // shows up as a nonzero rest.
    EXPECT_EQ(f.metadata_kept & ~unsigned{kExifPart | kIccProfilePart | kXmpPart}, 0u);
    std::set<EncodeSetting> taken;
    for (const SettingRange& range : f.settings) {
      EXPECT_TRUE(taken.insert(range.setting).second) << "a setting listed twice";
      // Together with the next check this also proves min <= max, so a range written the wrong way
      // round fails at least one of the two.
      EXPECT_LE(range.min, range.default_value);
      EXPECT_LE(range.default_value, range.max);
    }
    // The quality a run passes unless told is each encoder's own default.
    if (const SettingRange* quality = f.Setting(EncodeSetting::kQuality)) {
      EXPECT_EQ(quality->default_value, EncodeSettings{}.quality);
    }
    if (f.OfferedIn(kOfferedInOpenDialog)) {
      EXPECT_FALSE(f.open_dialog_caption.empty());
    }
    for (const std::string_view ext : f.output_extensions) {
      EXPECT_NE(std::find(f.extensions.begin(), f.extensions.end(), ext), f.extensions.end())
          << ext << " is offered but not the format's";
    }
    // A photo kept in its format goes to a writer, never to another format read only.
    if (!f.same_format_extension.empty()) {
      const Format* to = FindFormat(f.same_format_extension);
      // Has to be an ASSERT, since the next line dereferences the pointer.
      ASSERT_NE(to, nullptr) << f.same_format_extension;
      EXPECT_NE(to->encode, nullptr) << f.same_format_extension;
      EXPECT_EQ(f.encode, nullptr) << "written, so kept in its own format";
    }
  }
}

// The fuzz targets are made from the table, one per format, and replay the inputs in the folder
// of the format's name.
TEST(Formats, EveryFormatHasFuzzInputs) {
  for (const Format& f : Formats()) {
    // Only the folder's existence is checked; an empty one passes.
    EXPECT_TRUE(fs::is_directory(fs::path(PIXTREL_SOURCE_DIR) / "tests/data/fuzz" / f.name))
        << "tests/data/fuzz/" << f.name;
  }
}

TEST(FindFormat, MatchesWholeExtensionsInAnyCase) {
  ASSERT_NE(FindFormat("jpg"), nullptr);
  EXPECT_EQ(FindFormat("jpg")->name, "jpeg");
  // These compare pointers, so both spellings must lead to the same row of the table, not merely
  // to an equal one.
  EXPECT_EQ(FindFormat("JPEG"), FindFormat("jpg"));
  EXPECT_EQ(FindFormat("TiF"), FindFormat("tiff"));
  // The near misses cover a prefix of an extension, a longer word, a leading dot, a trailing space
  // and a name with an inner dot. FindFormat trims and splits nothing, so the caller must pass the
  // bare extension.
  for (const char* unknown : {"", "jp", "pngx", ".png", "png ", "txt", "tar.png"}) {
    EXPECT_EQ(FindFormat(unknown), nullptr) << '"' << unknown << '"';
  }
}

TEST(FormatNames, ListsAsASentenceDoes) {
  const std::string three[] = {"PNG", "JPEG", "BMP"};
  EXPECT_EQ(SentenceList(std::span(three).first(0)), "");
  EXPECT_EQ(SentenceList(std::span(three).first(1)), "PNG");
  // The second argument replaces the "and" used by default; with two names the joining word stands
  // alone, without a comma.
  EXPECT_EQ(SentenceList(std::span(three).first(2), "or"), "PNG or JPEG");
  EXPECT_EQ(SentenceList(three), "PNG, JPEG and BMP");
}

// The README's lists of formats read and written name the table's formats, in its order and in the
// order of the output formats; its lists of what takes a quality and keeps metadata are the ones
// the window and --help give.
TEST(FormatNames, TheReadmeListsTheTablesFormats) {
  std::ifstream in(std::string(PIXTREL_SOURCE_DIR) + "/README.md");
  std::string readme;
  // Joining the words with single spaces makes the README's line breaks irrelevant, so the
  // searches below may span what are several lines in the file. If the file cannot be opened, the
  // text stays empty and the searches fail.
  for (std::string word; in >> word;) readme += word + " ";
  // "Formats read: PNG, JPEG, WebP (lossy, ...) and JPEG XL (...)." as its names.
  const auto names_after = [&](const std::string& head) {
    const std::size_t start = readme.find(head);
    // A missing heading returns a made-up entry rather than an empty list, so the failed
    // comparison names the heading that was not found.
    if (start == std::string::npos) return std::vector<std::string>{"no " + head};
    std::string list;
    int depth = 0;
    // The list ends at the first full stop outside parentheses; one inside them, as in "(...)",
    // does not end it.
    for (std::size_t i = start + head.size();
         i < readme.size() && !(depth == 0 && readme[i] == '.'); ++i) {
      // The depth is updated before the character is judged, so a closing parenthesis already sees
      // depth 0 and needs its own exclusion below. "WebP (lossy) and BMP" thus becomes "WebP  and
      // BMP", with the two spaces left for the separator to absorb.
      depth += readme[i] == '(' ? 1 : readme[i] == ')' ? -1 : 0;
      if (depth == 0 && readme[i] != ')') list += readme[i];
    }
    std::vector<std::string> names;
    // The word "and" separates only with a space on both sides. In "JPEG, and BMP" the comma takes
    // the space after it and "and BMP" is left as a name, so the README has to write its lists as
    // SentenceList does, with no comma before "and".
    const std::regex separator(R"(\s*(,| and )\s*)");
    // The -1 asks for the text between the matches instead of the matches themselves.
    for (std::sregex_token_iterator it(list.begin(), list.end(), separator, -1), end; it != end;
         ++it) {
      std::string name = *it;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty()) names.push_back(name);
    }
    return names;
  };
  std::vector<std::string> read;
  std::vector<std::string> written;
  for (const Format& f : Formats()) read.emplace_back(f.display_name);
  for (const Format* f : OutputFormats()) written.emplace_back(f->display_name);
  // Comparing vectors checks the order and the number of names as well as their spelling.
  EXPECT_EQ(names_after("Formats read: "), read);
  EXPECT_EQ(names_after("Formats written: "), written);
  EXPECT_NE(readme.find(WrittenFormatNames(Written::kTakingQuality) + " files take"),
            std::string::npos);
  EXPECT_NE(readme.find(WrittenFormatNames(Written::kKeepingMetadata) + " files keep them; " +
                        WrittenFormatNames(Written::kKeepingNoMetadata) + " files keep nothing."),
            std::string::npos);
}

struct LoadCase {
  const char* name;
  const char* file;     // holds a 2 x 1 PNG
  const char* message;  // "" when it loads
};

class LoadPictureTest : public ::testing::TestWithParam<LoadCase> {};

// The extension alone picks the decoder: a PNG named .jpg goes to the JPEG decoder, and an
// unknown extension is refused before the file is read.
TEST_P(LoadPictureTest, DispatchesOnTheExtension) {
  const LoadCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir.Path() / "d.png");
  // The bytes are the same PNG in all cases, so any difference in outcome comes from the file
  // name.
  testing::WriteBytes(dir / c.file, EncodePng(testing::PatternBitmap(2, 1)));
  try {
    const auto picture = LoadPicture(dir / c.file);
    // Reached only when loading succeeded, so a case that expects a refusal fails here. The other
    // way round, a case with "" that throws fails in the catch, where the message is compared with
    // "".
    EXPECT_STREQ(c.message, "");
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_EQ(picture->Height(), 1);
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadPictureTest,
    ::testing::Values(LoadCase{"lower", "a.png", ""}, LoadCase{"upper", "a.PNG", ""},
                      LoadCase{"last_dot_counts", "a.txt.png", ""},
                      LoadCase{"png_named_jpg", "a.Jpg", "Not a JPEG file: starts with 0x89 0x50"},
                      LoadCase{"unknown", "a.TXT", "Unknown picture file extension (.TXT)"},
                      LoadCase{"no_extension", "d.png/noext", "Unknown picture file extension (.)"},
                      LoadCase{"trailing_dot", "a.png.", "Unknown picture file extension (.)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every refusal says what kind of fault it is, by loading and by encoding, so that a log or a
// window can tell them apart without reading the message.
struct KindCase {
  const char* name;
  const char* file;  // in the test's folder, or under tests/data/hostile/ with "hostile/"
  ImageErrorKind kind;
};

class ErrorKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ErrorKindTest, LoadingSaysTheKindOfFault) {
  const KindCase& c = GetParam();
  TempDir dir;
  const ByteBuffer png = EncodePng(testing::PatternBitmap(2, 1));
  testing::WriteBytes(dir / "png_named.jpg", png);
  // Twenty bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and the 4 of the
  // width: the file still starts as a PNG but ends before its height.
  testing::WriteBytes(dir / "cut.png", ByteBuffer(png.begin(), png.begin() + 20));
  ByteBuffer bmp = EncodeBmp(testing::PatternBitmap(2, 1));
  bmp[30] = 9;  // the compression field: no such compression
  testing::WriteBytes(dir / "compression_9.bmp", bmp);
  // Encoded afresh, because the buffer still carries the bad compression value, which could be
  // reported instead of the size.
  bmp = EncodeBmp(testing::PatternBitmap(2, 1));
  // Width and height are 4-byte little-endian fields at 18 and 22. Their upper two bytes are
  // already 0 for a 2 x 1 picture, so filling the lower two gives 0x0000FFFF in both.
  for (const int at : {18, 22}) bmp[at] = bmp[at + 1] = 0xFF;  // 65535 x 65535
  testing::WriteBytes(dir / "claims_65535_square.bmp", bmp);
  // A folder with a known extension gets past the extension check and must fail on reading
  // instead.
  fs::create_directories(dir / "folder.png");
  const std::string file = c.file;
  const std::string path = file.starts_with("hostile/")
                               ? std::string(PIXTREL_SOURCE_DIR) + "/tests/data/" + file
                               : dir / file;
  try {
    LoadPicture(path);
    FAIL() << "loaded";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.Kind(), c.kind) << e.what();
  }
}

// The row of the wide PNG takes 268435456 x 8 bytes = 2^31, one more than a signed 32-bit int
// holds. A file may claim a large size and still count as corrupt, as the cut JPEG does.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorKindTest,
    ::testing::Values(
        KindCase{"unknown_extension", "notes.txt", ImageErrorKind::kUnsupported},
        KindCase{"missing_file", "missing.png", ImageErrorKind::kUnreadable},
        KindCase{"folder", "folder.png", ImageErrorKind::kUnreadable},
        KindCase{"png_named_jpg", "png_named.jpg", ImageErrorKind::kCorrupt},
        KindCase{"cut_png", "cut.png", ImageErrorKind::kCorrupt},
        KindCase{"bmp_compression_9", "compression_9.bmp", ImageErrorKind::kUnsupported},
        KindCase{"bmp_claims_65535_square", "claims_65535_square.bmp", ImageErrorKind::kTooLarge},
        KindCase{"png_rows_of_2_gib", "hostile/png_268435456x1_rgba16.png",
                 ImageErrorKind::kTooLarge},
        KindCase{"gif_screen_around_nothing",
                 "hostile/gif_4080x65535_screen_around_an_empty_image.gif",
                 ImageErrorKind::kTooLarge},
        KindCase{"bmp_data_for_16_rows", "hostile/bmp_256x1048576_data_for_16_rows.bmp",
                 ImageErrorKind::kTooLarge},
        KindCase{"avif_grid_canvas",
                 "hostile/avif_grid_canvas_32855x28004_over_two_64x64_tiles.avif",
                 ImageErrorKind::kTooLarge},
        KindCase{"jpeg_cut", "hostile/jpeg_16384x16384_baseline_cut.jpg",
                 ImageErrorKind::kCorrupt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorKind, EncodersSayTheKindOfFault) {
  const auto kind_of = [](const auto& encode) {
    try {
      encode();
    } catch (const ImageError& e) {
      return std::optional(e.Kind());
    }
    // An encoder that throws nothing yields an empty optional, which equals no kind, so an
    // unexpected success fails the comparison. The type is spelled out because both returns of the
    // lambda must have the same one.
    return std::optional<ImageErrorKind>();
  };
  EXPECT_EQ(kind_of([] { EncodeBmp(Bitmap()); }), ImageErrorKind::kUnsupported);
  // One row high, so the length of a side is at fault and not the number of pixels; the same goes
  // for WebP, whose largest side is 16383.
  EXPECT_EQ(kind_of([] { EncodeJpeg(Bitmap(65501, 1)); }), ImageErrorKind::kTooLarge);
  EXPECT_EQ(kind_of([] { EncodeWebp(Bitmap(16384, 1)); }), ImageErrorKind::kTooLarge);
  EXPECT_EQ(kind_of([] { EncodeAvif(Bitmap()); }), ImageErrorKind::kUnsupported);
}

// Both faults apply to this path, so the message shows which check runs first. Opening the file
// before looking up the extension would report a read error instead.
TEST(LoadPicture, UnknownExtensionWinsOverAMissingFile) {
  try {
    LoadPicture("/nonexistent/photo.xyz");
    FAIL() << "loaded";
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
  }
}

}  // namespace
}  // namespace pixtrel::imaging
