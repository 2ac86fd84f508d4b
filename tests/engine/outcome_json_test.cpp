// SHA-256 against published vectors and the system's sha256sum; the outcome lines against their
// own reader, every kind and every awkward path.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/outcome_json.h"
#include "engine/sha256.h"
#include "tests/support/test_support.h"

namespace pixtrel::engine {
namespace {

// Holds the hash and the JSON outcome lines to known answers. The DigestCase rows are hashed whole
// and in pieces, and random files are hashed both here and by the sha256sum command. For the
// lines, Outcome() builds a fixed result, PairJson() turns it into text and ParseJsonObject()
// reads it back, so writer and reader check each other. The last two tests pin down what the
// Base64 decoder and the JSON reader accept and refuse.
struct DigestCase {
  const char* name;
  std::string message;
  const char* digest;
};

class Sha256VectorTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256VectorTest, GivesThePublishedDigestWholeAndInPieces) {
  const DigestCase& c = GetParam();
  EXPECT_EQ(Sha256Hex(c.message), c.digest);
  // Pieces that straddle the 64-byte blocks and the 56-byte padding edge.
  for (const std::size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
    Sha256 hash;
    // The empty message never enters this loop, so Finish() must also be right with no Update()
    // before it.
    for (std::size_t at = 0; at < c.message.size(); at += piece) {
      // substr() cuts the last piece to what is left: the 56-byte message in pieces of 55 goes in
      // as 55 bytes and then 1.
      hash.Update(std::string_view(c.message).substr(at, piece));
    }
    EXPECT_EQ(HexDigest(hash.Finish()), c.digest) << "pieces of " << piece;
  }
}

// The 56 bytes of two_blocks fit one 64-byte block, but the padding's marker byte and 8-byte
// length do not fit with them (56 + 1 + 8 = 65), so a second block is needed.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256VectorTest,
    ::testing::Values(
        DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"million_a", std::string(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages of every length around the block and padding edges, and one of a few MiB, against an
// implementation that is not ours.
TEST(Sha256Test, AgreesWithSha256sumAcrossLengths) {
  if (std::system("sha256sum --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sha256sum is not installed";
  }
  const testing::TempDir dir;
  std::mt19937 random(26);
  std::vector<std::size_t> lengths;
  // Goes past two whole blocks (128 bytes), so the padding edge is met in the first block at 55
  // and 56 and again in the second at 119 and 120.
  for (std::size_t n = 0; n <= 130; ++n) lengths.push_back(n);
  lengths.push_back(3 * 1024 * 1024 + 17);
  std::string list;
  std::vector<std::string> ours;
  for (const std::size_t n : lengths) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::string name = dir / ("m" + std::to_string(n));
    testing::WriteBytes(name, bytes);
    list += " '" + name + "'";
    // sha256sum prints its lines in the order of its arguments, so ours[i] belongs to line i.
    ours.push_back(Sha256Hex(bytes.data(), bytes.size()));
  }
  FILE* pipe = ::popen(("sha256sum" + list).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  std::size_t i = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    ASSERT_LT(i, ours.size());
    EXPECT_EQ(std::string(line, 64), ours[i]) << "length " << lengths[i];
    ++i;
  }
  ::pclose(pipe);
  // Fewer lines than files, as when sha256sum cannot read one of them, would otherwise pass
  // unnoticed.
  EXPECT_EQ(i, ours.size());
}

// Sets output_path whatever the status, so the line test can tell that the writer leaves it out
// where it does not belong. The time has a part below a second, 123 ms, which must come through as
// .123.
PairOutcome Outcome(PairStatus status, std::string photo, std::string output) {
  PairOutcome o;
  o.status = status;
  o.photo_path = std::move(photo);
  o.output_path = std::move(output);
  o.entry_index = 3;
  o.extension = ".xyz";
  o.save_path = "out";
  o.reason = "No space left on device";
  o.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1781529136123));
  return o;
}

struct PathCase {
  const char* name;
  std::string path;
};

class OutcomeLineTest : public ::testing::TestWithParam<PathCase> {};

// Whatever bytes a path holds, the line reads back to exactly them, and the text field is valid
// UTF-8 a person can read.
TEST_P(OutcomeLineTest, PathsReadBackByteForByte) {
  const std::string& path = GetParam().path;
  for (const PairStatus status :
       {PairStatus::kWritten, PairStatus::kReadFailed, PairStatus::kResizeFailed,
        PairStatus::kSavePathInvalid, PairStatus::kUnsupportedFormat, PairStatus::kWriteFailed}) {
    const std::string line = PairJson(Outcome(status, path, path + ".png"), 7, false);
    const std::optional<JsonObject> object = ParseJsonObject(line);
    ASSERT_TRUE(object) << line;
    EXPECT_EQ(object->PathBytes("photo"), path);
    EXPECT_EQ(object->Number("photo_index"), 7u);
    EXPECT_EQ(object->Number("entry_index"), 3u);
    const bool names_output = status == PairStatus::kWritten || status == PairStatus::kWriteFailed;
    EXPECT_EQ(object->PathBytes("output"),
              names_output ? std::optional<std::string>(path + ".png") : std::nullopt);
    EXPECT_EQ(object->String("time"), "2026-06-15T13:12:16.123Z");
    EXPECT_EQ(ParseJsonTime(*object->String("time")), Outcome(status, "", "").time);
    EXPECT_EQ(object->fields.front().first, "status");
  }
  const std::optional<JsonObject> missing =
      ParseJsonObject(PhotoMissingJson(2, path, "gone", true));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->PathBytes("photo"), path);
  EXPECT_EQ(missing->Find("entry_index")->kind, JsonValue::Kind::kNull);
}

// latin1_byte, cut_utf8 and lone_continuation are not valid UTF-8, so a valid text field alone
// could not bring them back; PathBytes() must still return the exact bytes.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutcomeLineTest,
    ::testing::Values(PathCase{"plain", "photos/a.jpg"}, PathCase{"quote_and_backslash", "a\"b\\c"},
                      PathCase{"line_break_and_tab", "a\nb\tc\r"},
                      PathCase{"escape_and_delete", "\x1b[31m\x7f"},
                      PathCase{"utf8", "été/写真/🌊.jpg"}, PathCase{"latin1_byte", "caf\xe9.jpg"},
                      PathCase{"cut_utf8", "a\xe2\x82"}, PathCase{"lone_continuation", "\x80z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Test, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::string bytes;
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(DecodeBase64(Base64(bytes)), bytes);
    // The values wrap at 256 (200, 237, then 274 as 18), which brings in bytes above 127. Lengths
    // 0 to 19 cover endings with no, one and two padding signs.
    bytes += static_cast<char>(n * 37 + 200);
  }
  EXPECT_EQ(Base64("Ma"), "TWE=");
  for (const char* bad : {"TWE", "T=E=", "TW=E", "TWE=TWE=", "TW\xff=", "====", "TWE!"}) {
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
  }
}

TEST(JsonReaderTest, ReadsEscapesAndRefusesWhatIsNotOneFlatObject) {
  const std::optional<JsonObject> good = ParseJsonObject(
      R"( { "a" : "x\u00e9\ud83c\udf0a\/\"" , "n":0, "m":-12, "t":true, "f":false, "z":null } )");
  ASSERT_TRUE(good);
  // The surrogate pair d83c df0a joins into the one code point 1f30a, four bytes in UTF-8.
  EXPECT_EQ(good->String("a"), "x\xc3\xa9\xf0\x9f\x8c\x8a/\"");
  EXPECT_EQ(good->Number("n"), 0u);
  EXPECT_EQ(good->Number("m"), std::nullopt);
  EXPECT_EQ(good->Find("t")->text, "true");
  EXPECT_EQ(good->Find("z")->kind, JsonValue::Kind::kNull);
  // A high surrogate without its partner becomes the replacement character (ef bf bd), and the x
  // after it is kept.
  EXPECT_EQ(ParseJsonObject(R"({"s":"\ud800x"})")->String("s"), "\xef\xbf\xbdx");
  // The nested values and 1.5 are valid JSON yet refused here: the reader takes one flat object
  // with whole numbers.
  for (const char* bad :
       {"", "{", "}", "[]", R"({"a":1} x)", R"({"a":1,})", R"({"a" 1})", R"({"a":01})",
        R"({"a":"b)", R"({"a":{"b":1}})", R"({"a":[1]})", "{\"a\":\"\x01\"}", R"({"a":"\q"})",
        R"({"a":"\u12"})", R"({a:1})", "{\"a\":\"\xff\"}", R"({"a":nul})", R"({"a":1.5})"}) {
    EXPECT_FALSE(ParseJsonObject(bad)) << bad;
  }
}

}  // namespace
}  // namespace pixtrel::engine
