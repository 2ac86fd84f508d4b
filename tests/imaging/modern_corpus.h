#pragma once

// The rows of the modern formats' corpora (../shared/corpora/modern/<suite>/INDEX.tsv), and the
// comparison of a decode with the reference rendering beside the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codecs/png.h"
#include "tests/imaging/flatten.h"
#include "tests/support/test_support.h"

namespace pixtrel::testing {

struct ModernRow {
  std::string suite;  // the folder under modern/
  std::string file;   // relative to the suite
  std::string format;
  std::string features;
  std::string expected;  // decode, optional or fail
  std::string reference;
  std::string ref_decoder;
};

inline void PrintTo(const ModernRow& row, std::ostream* os) { *os << row.suite << '/' << row.file; }

// Every row whose format is one of `formats`; none when the corpora are absent.
inline std::vector<ModernRow> ModernRows(const std::vector<std::string>& formats) {
  std::vector<ModernRow> rows;
  const std::filesystem::path modern = CorporaDir("modern");
  if (modern.empty()) return rows;
  std::vector<std::filesystem::path> suites;
  for (const auto& entry : std::filesystem::directory_iterator(modern)) {
    if (entry.is_directory()) suites.push_back(entry.path());
  }
  std::sort(suites.begin(), suites.end());
  for (const auto& suite : suites) {
    for (const std::vector<std::string>& cells : ReadTsvRows(suite / "INDEX.tsv")) {
      if (cells.size() < 8) continue;
      if (std::find(formats.begin(), formats.end(), cells[1]) == formats.end()) continue;
      rows.push_back(
          {suite.filename().string(), cells[0], cells[1], cells[4], cells[5], cells[6], cells[7]});
    }
  }
  return rows;
}

// A test name from the row: its suite and file with every other character as "_".
inline std::string ModernRowName(const ::testing::TestParamInfo<ModernRow>& info) {
  std::string name = info.param.suite + "_" + info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
}

// The reference PNG over white. References deeper than 8 bits hold the sample in their top bits,
// which our PNG decoder keeps as the 8-bit value. A reference made by a tool that writes
// premultiplied samples as they are (heif-convert does) is composited as premultiplied when
// `premultiplied` is set.
inline Flat FlattenReference(const std::filesystem::path& path, bool premultiplied) {
  imaging::RasterImage reference = imaging::DecodePng(ReadBytes(path));
  if (premultiplied && reference.alpha == imaging::Alpha::kStraight) {
    reference.alpha = imaging::Alpha::kPremultiplied;
  }
  return FlattenDecoded(reference);
}

// How a row's decode is compared with its reference.
struct Comparison {
  int tolerance = 0;                // largest difference of a channel over white
  std::filesystem::path reference;  // empty: the row's own reference, when it is a PNG
  bool premultiplied_reference = false;
};

// Decodes the row's file with `decode` and checks it as the row expects: a decode that matches its
// reference as `how` says, a clean refusal, or either for an optional row.
template <class Decode>
void CheckModernRow(const ModernRow& row, Decode decode, const Comparison& how) {
  const std::filesystem::path dir = CorporaDir("modern/" + row.suite);
  if (dir.empty()) GTEST_SKIP() << "corpora not present";
  imaging::RasterImage image;
  try {
    image = decode(ReadBytes(dir / row.file));
  } catch (const imaging::ImageError& e) {
    EXPECT_NE(row.expected, "decode") << e.what();
    return;
  }
  EXPECT_NE(row.expected, "fail") << "decoded a file that must be refused";
  std::filesystem::path reference = how.reference;
  if (reference.empty()) {
    if (row.reference.size() < 4 || row.reference.substr(row.reference.size() - 4) != ".png") {
      return;
    }
    reference = dir / row.reference;
  }
  const Flat want = FlattenReference(
      reference, how.premultiplied_reference && image.alpha == imaging::Alpha::kPremultiplied);
  const Flat got = FlattenDecoded(image);
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  const FlatDiff diff = CompareFlat(got, want);
  EXPECT_LE(diff.max, how.tolerance) << Describe(diff) << " (" << row.ref_decoder << ")";
}

}  // namespace pixtrel::testing
