/*
 * Parses INI texts held in memory and checks what IniFile returns for them, then writes values and
 * checks the text produced. Tables of cases drive most tests: Parse followed by ReadString for the
 * reading rules, the encodings and the length cut, and WriteString, ToText and Parse again for
 * writing. The two halves are tied by one rule: a value that is accepted for writing must read
 * back unchanged, and one that could not must be refused without changing the IniFile.
 */
#include "lists/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixtrel::lists {
namespace {

using ::testing::ElementsAre;

struct ReadCase {
  // Becomes the suffix of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so
  // it must be unique in its table and hold only letters, digits and underscores.
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  std::string expected;  // "<default>" when the key must be missing
};
// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsTheValueTheProfileFunctionsWould) {
  const ReadCase& c = GetParam();
  const IniFile ini = IniFile::Parse(c.text);
  // The default is a text that no case stores as a value, so an empty value ("k=") can be told
  // from a missing key.
  EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
}

// A value loses its outer blanks first and then at most one pair of matching quotes, so blanks
// inside the quotes survive: ' "a b" ' becomes '"a b"' and then 'a b'. A line splits at its first
// equals sign, which leaves "a=b==c" whole. Among repeated keys the first wins, whereas a repeated
// section adds its new keys to the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    ::testing::Values(
        ReadCase{"plain", "[S]\nk=v\n", "S", "k", "v"},
        ReadCase{"key_case_ignored", "[S]\nPath=v\n", "S", "pATH", "v"},
        ReadCase{"section_case_ignored", "[PhotoSection0]\nk=v\n", "PHOTOSECTION0", "k", "v"},
        ReadCase{"blanks_around_names_and_value", "[ S \t]\n \t k \t= \t v w \t\n", "S", "k",
                 "v w"},
        ReadCase{"double_quotes_removed", "[S]\nk= \"a b\" \n", "S", "k", "a b"},
        ReadCase{"single_quotes_removed", "[S]\nk='a b'\n", "S", "k", "a b"},
        ReadCase{"blanks_inside_quotes_kept", "[S]\nk=\"  a  \"\n", "S", "k", "  a  "},
        ReadCase{"only_one_pair_removed", "[S]\nk=\"\"a\"\"\n", "S", "k", "\"a\""},
        ReadCase{"mismatched_quotes_kept", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        ReadCase{"lone_quote_kept", "[S]\nk=\"\n", "S", "k", "\""},
        ReadCase{"quote_at_one_end_kept", "[S]\nk=\"/tmp/a\n", "S", "k", "\"/tmp/a"},
        ReadCase{"equals_sign_in_value", "[S]\nk=a=b==c\n", "S", "k", "a=b==c"},
        ReadCase{"empty_value_is_not_missing", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"missing_key", "[S]\nk=v\n", "S", "other", "<default>"},
        ReadCase{"missing_section", "[S]\nk=v\n", "T", "k", "<default>"},
        ReadCase{"key_before_any_section_ignored", "k=v\n[S]\n", "S", "k", "<default>"},
        ReadCase{"comment_line_ignored", "[S]\n;k=v\n", "S", ";k", "<default>"},
        ReadCase{"line_without_equals_ignored", "[S]\nk\n", "S", "k", "<default>"},
        ReadCase{"crlf_lines", "[S]\r\nk=v\r\nl=w\r\n", "S", "l", "w"},
        ReadCase{"cr_only_lines", "[S]\rk=v\rl=w", "S", "k", "v"},
        ReadCase{"last_line_without_line_end", "[S]\nk=v", "S", "k", "v"},
        ReadCase{"byte_order_mark_skipped", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        ReadCase{"first_of_repeated_keys", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"repeated_section_adds_keys", "[S]\na=1\n[T]\n[s]\nb=2\n", "S", "b", "2"},
        ReadCase{"section_name_up_to_last_bracket", "[a]b]\nk=v\n", "a]b", "k", "v"},
        ReadCase{"non_ascii_kept_as_bytes", "[S]\nk=/fotos/Zürich ÄÖ 東京.jpg\n", "S", "k",
                 "/fotos/Zürich ÄÖ 東京.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// [misc] is the same section as [ Misc ], so it is not listed again, and the first spelling is
// kept without its blanks. PhotoSection1 stays before PhotoSection0 because the numbers in the
// names play no part, and [] counts as a section with an empty name.
TEST(IniFileTest, SectionNamesInFileOrderWhateverTheyAreCalled) {
  const IniFile ini = IniFile::Parse(
      "junk before\n[PhotoSection1]\n[ Misc ]\nx=1\n[PhotoSection0]\n[]\n[misc]\n[Ω]\n");
  EXPECT_THAT(ini.SectionNames(), ElementsAre("PhotoSection1", "Misc", "PhotoSection0", "", "Ω"));
}

// Large sections are looked up through an index; it must follow the same rules.
TEST(IniFileTest, SectionOfManyKeysFollowsTheSameRules) {
  std::string text = "[S]\n";
  for (int i = 0; i < 40; ++i) text += "Key" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  // KEY5 and key39 repeat earlier keys in another letter case, the second one after the section is
  // opened again as [s]; both must lose to the first value. Only extra is new.
  text += "KEY5=second\n[s]\nkey39=second\nextra=e\n";
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.ReadString("S", "key5", ""), "v5");
  EXPECT_EQ(ini.ReadString("S", "KEY39", ""), "v39");
  EXPECT_EQ(ini.ReadString("S", "Extra", ""), "e");
  // A write must find the existing key whatever its case and replace its value, leaving neighbours
  // such as Key21 alone.
  ini.WriteString("s", "kEy20", "new");
  const IniFile reread = IniFile::Parse(ini.ToText());
  EXPECT_EQ(reread.ReadString("S", "key20", ""), "new");
  EXPECT_EQ(reread.ReadString("S", "key21", ""), "v21");
  EXPECT_EQ(reread.ReadString("S", "extra", ""), "e");
}

// The same list as a Windows editor may save it: UTF-16 in either byte order, with or without its
// byte order mark, or UTF-8 with one. The UTF-16 bytes come from the compiler's u"" literal.
enum class Encoding { kUtf8Bom, kLittle, kLittleBom, kBig, kBigBom };
struct EncodingCase {
  const char* name;
  Encoding encoding;
};
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Writes each 16-bit unit as two bytes in the chosen order: U+00FC becomes FC 00 in little endian
// and 00 FC in big endian. A character outside the basic plane is two units; their order stays the
// same and only the bytes within each are swapped.
std::string Encoded(std::u16string_view text, Encoding encoding) {
  if (encoding == Encoding::kUtf8Bom) return "";  // built from the UTF-8 text instead
  const bool little = encoding == Encoding::kLittle || encoding == Encoding::kLittleBom;
  std::string bytes;
  if (encoding == Encoding::kLittleBom) bytes = "\xFF\xFE";
  if (encoding == Encoding::kBigBom) bytes = "\xFE\xFF";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

class IniEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Without a mark, only the bytes themselves can tell the encoding: the opening bracket is 5B 00 in
// little endian and 00 5B in big endian. The emoji needs a surrogate pair in UTF-16 and must come
// out as one four-byte UTF-8 sequence.
TEST_P(IniEncodingTest, ReadsTheListAsUtf8Text) {
  constexpr std::u16string_view kText =
      u"[PhotoSection0]\r\nPhoto=Z\u00FCrich.jpg\r\nPath=/fotos/Z\u00FCrich \u6771\u4EAC "
      u"\U0001F600.jpg\r\n[PhotoSection1]\r\nPath=b.png\r\n";
  const std::string text = GetParam().encoding == Encoding::kUtf8Bom
                               ? "\xEF\xBB\xBF[PhotoSection0]\r\nPhoto=Zürich.jpg\r\nPath=/fotos/"
                                 "Zürich 東京 😀.jpg\r\n[PhotoSection1]\r\nPath=b.png\r\n"
                               : Encoded(kText, GetParam().encoding);
  const IniFile ini = IniFile::Parse(text);
  EXPECT_THAT(ini.SectionNames(), ElementsAre("PhotoSection0", "PhotoSection1"));
  EXPECT_EQ(ini.ReadString("PhotoSection0", "Photo", ""), "Zürich.jpg");
  EXPECT_EQ(ini.ReadString("PhotoSection0", "Path", ""), "/fotos/Zürich 東京 😀.jpg");
  EXPECT_EQ(ini.ReadString("PhotoSection1", "Path", ""), "b.png");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, IniEncodingTest,
    ::testing::Values(EncodingCase{"utf8_with_mark", Encoding::kUtf8Bom},
                      EncodingCase{"utf16_little_endian", Encoding::kLittle},
                      EncodingCase{"utf16_little_endian_with_mark", Encoding::kLittleBom},
                      EncodingCase{"utf16_big_endian", Encoding::kBig},
                      EncodingCase{"utf16_big_endian_with_mark", Encoding::kBigBom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, BrokenUtf16GivesReplacementCharacters) {
  // A high surrogate alone, a low surrogate alone, then an odd last byte.
  const std::string text = Encoded(u"[S]\nk=a", Encoding::kLittleBom) +
                           std::string{'\x00', '\xD8', 'b', '\0', '\x00', '\xDC', '\n', '\0', 'x'};
  // The unit after the lone high surrogate is an ordinary b, which must not be swallowed with it.
  // The line feed ends the value, so the odd last byte falls on the next line and does not show
  // here.
  EXPECT_EQ(IniFile::Parse(text).ReadString("S", "k", ""), "a\uFFFDb\uFFFD");
}

// A name would end at the NUL for the system but not in the log; so it ends there when read.
TEST(IniFileTest, LineEndsAtANul) {
  constexpr char kText[] = "[S]\0x\nk=a.bmp\0.png\nl=\0v\n";
  // The explicit length keeps the inner NULs; sizeof minus 1 leaves out only the terminator of the
  // literal.
  const IniFile ini = IniFile::Parse(std::string(kText, sizeof kText - 1));
  EXPECT_THAT(ini.SectionNames(), ElementsAre("S"));
  EXPECT_EQ(ini.ReadString("S", "k", ""), "a.bmp");
  // The v after the NUL is dropped but the key still exists, so the result is empty and not the
  // default.
  EXPECT_EQ(ini.ReadString("S", "l", "<default>"), "");
}

TEST(IniFileTest, TextThatIsNotIniHasNoSections) {
  // The bytes include an equals sign and an opening bracket, but no line forms a bracketed section
  // name.
  const char kPngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10=\xff[";
  const std::string binary(kPngStart, sizeof kPngStart - 1);
  EXPECT_TRUE(IniFile::Parse(binary).SectionNames().empty());
  // A key line before the first section is ignored and does not create a section.
  EXPECT_TRUE(IniFile::Parse("#!/bin/sh\necho a=b\n").SectionNames().empty());
  EXPECT_TRUE(IniFile::Parse("").SectionNames().empty());
}

// The cut counts characters, each a UTF-8 sequence; a byte that is not valid UTF-8 counts as one.
struct CutCase {
  const char* name;
  std::string value;     // as it stands in the file
  std::string expected;  // as read
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class IniCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(IniCutTest, KeepsTheFirst2047Characters) {
  const CutCase& c = GetParam();
  const IniFile ini = IniFile::Parse("[S]\nk=" + c.value + "\n");
  const std::string read = ini.ReadString("S", "k", "");
  // The sizes are compared as well because a wrong length is easier to read than two dumps of
  // thousands of characters.
  EXPECT_EQ(read.size(), c.expected.size());
  EXPECT_EQ(read, c.expected);
}

// The count is in pieces, not bytes: 3000 times "é" is 6000 bytes.
std::string Repeat(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The limit is in characters: 2047 times "é" is kept as 4094 bytes. In the edge case 2046 letters
// plus 東 make 2047, so 京 goes. E6 9D followed by b is an unfinished sequence, so E6 counts as
// character 2047 and the cut falls right after it. The last case has more than 2047 characters in
// the file, but its blanks and quotes go before the count, so nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Values, IniCutTest,
    ::testing::Values(CutCase{"ascii_3000", std::string(3000, 'a'), std::string(2047, 'a')},
                      CutCase{"ascii_2048", std::string(2048, 'a'), std::string(2047, 'a')},
                      CutCase{"ascii_2047_whole", std::string(2047, 'a'), std::string(2047, 'a')},
                      CutCase{"two_byte_letters", Repeat("é", 3000), Repeat("é", 2047)},
                      CutCase{"four_byte_letters", Repeat("😀", 2100), Repeat("😀", 2047)},
                      CutCase{"letter_on_the_edge_kept_whole", std::string(2046, 'a') + "東京",
                              std::string(2046, 'a') + "東"},
                      CutCase{"letter_past_the_edge_dropped_whole", std::string(2047, 'a') + "東",
                              std::string(2047, 'a')},
                      CutCase{"invalid_bytes_count_one_each",
                              std::string(2046, '\xFF') + "\xE6\x9D" + "b",
                              std::string(2046, '\xFF') + "\xE6"},
                      CutCase{"cut_after_quotes_and_blanks_go",
                              "  \"" + std::string(2047, 'q') + "\"  ", std::string(2047, 'q')}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  std::string value;
  std::string line;  // the line written for key "k"
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, WritesKeyEqualsValueAndReadsItBack) {
  const WriteCase& c = GetParam();
  IniFile ini;
  ini.WriteString("S", "k", c.value);
  EXPECT_EQ(ini.ToText(), "[S]\n" + c.line + "\n");
  EXPECT_EQ(IniFile::Parse(ini.ToText()).ReadString("S", "k", "<default>"), c.value);
}

// Quotes are added only where reading would change the value, that is for blanks at either end or
// matching quotes around it. The value "a" with its quotes is written as ""a""; reading removes
// one pair and gives back "a". A single quote mark alone is no pair, and a semicolon starts a
// comment only at the beginning of a line, so both are written as they are.
INSTANTIATE_TEST_SUITE_P(
    Values, IniWriteTest,
    ::testing::Values(
        WriteCase{"unchanged_path", "/home/anna/Bilder/Zürich 2019/a=b.jpg",
                  "k=/home/anna/Bilder/Zürich 2019/a=b.jpg"},
        WriteCase{"unchanged_empty", "", "k="},
        WriteCase{"unchanged_inner_quotes", "say \"hi\"", "k=say \"hi\""},
        WriteCase{"unchanged_quote_at_one_end", "\"a", "k=\"a"},
        WriteCase{"unchanged_lone_quote", "'", "k='"},
        WriteCase{"unchanged_semicolon", ";x", "k=;x"},
        // Reading would drop these blanks or quotes, so one more pair of quotes keeps them.
        WriteCase{"leading_blank_quoted", " a", "k=\" a\""},
        WriteCase{"trailing_tab_quoted", "a\t", "k=\"a\t\""},
        WriteCase{"enclosing_quotes_quoted", "\"a\"", "k=\"\"a\"\""},
        WriteCase{"enclosing_single_quotes_quoted", "'a'", "k=\"'a'\""},
        WriteCase{"blank_only_quoted", " ", "k=\" \""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, WriteKeepsFirstOrderAndReplacesValuesRegardlessOfCase) {
  IniFile ini;
  ini.WriteString("B", "x", "1");
  ini.WriteString("A", "y", "2");
  // Matches section B and key x despite the other case: the value changes, but the place and the
  // first spelling stay. The z written next also joins [B], although [A] was started in between.
  ini.WriteString("b", "X", "3");
  ini.WriteString("B", "z", "4");
  EXPECT_EQ(ini.ToText(), "[B]\nx=3\nz=4\n[A]\ny=2\n");
}

TEST(IniFileTest, RefusesWhatCouldNotBeReadBack) {
  // The string with a NUL needs its length given, or it would end after the a. The last two are
  // one character over the limit of 2047.
  const std::vector<std::string> bad_values = {
      "a\nb", "a\rb", "\n", std::string("a\0b", 3), std::string(2048, 'a'), Repeat("é", 2048)};
  for (const std::string& value : bad_values) {
    IniFile ini;
    EXPECT_NE(IniFile::UnstorableReason(value), nullptr) << value.size();
    EXPECT_THROW(ini.WriteString("S", "k", value), std::invalid_argument) << value.size();
    // A refused write must not leave even an empty section S behind.
    EXPECT_EQ(ini.ToText(), "");
  }
  // This is 4094 bytes but only 2047 characters, so it can be stored.
  EXPECT_EQ(IniFile::UnstorableReason(Repeat("é", 2047)), nullptr);

  IniFile ini;
  // Each of these would read back as something else: the leading blank would be trimmed, "a=b"
  // would split into key a, and ";k" would be a comment line.
  for (const char* key : {"", " k", "a=b", "[k", ";k", "k\n"}) {
    EXPECT_THROW(ini.WriteString("S", key, "v"), std::invalid_argument) << key;
  }
  // The empty section name is refused here although Parse accepts [] in a file.
  for (const char* section : {"", "s ", "a\nb"}) {
    EXPECT_THROW(ini.WriteString(section, "k", "v"), std::invalid_argument) << section;
  }
  EXPECT_EQ(ini.ToText(), "");
}

}  // namespace
}  // namespace pixtrel::lists
