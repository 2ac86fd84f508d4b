#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"
#include "tests/imaging/modern_corpus.h"

namespace pixtrel::imaging {
namespace {

using testing::ModernRow;
using testing::Truncated;

// The references were made by dwebp (or match its output), which is libwebp as we use it: the
// pixels must be the same.
class WebpCorpus : public ::testing::TestWithParam<ModernRow> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WebpCorpus);

TEST_P(WebpCorpus, MatchesReference) { testing::CheckModernRow(GetParam(), DecodeWebp, {}); }

// ---------------------------------------------------------------------------------------------
// Hostile and broken files.

using Buffer = std::vector<std::uint8_t>;

// A RIFF WebP file of one chunk.
Buffer Riff(const char* chunk_type, const Buffer& payload) {
  Buffer out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(chunk_type[i]));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(payload.size() >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() % 2 != 0) out.push_back(0);
  const std::size_t riff = out.size() - 8;
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return out;
}

// A lossless header of 16383 x 16383 (just under the pixel limit) and 20 bytes in all.
Buffer HugeLossless() {
  const std::uint32_t bits = 16382u | 16382u << 14;
  Buffer payload = {0x2F};
  for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  payload.resize(20, 0x00);
  return Riff("VP8L", payload);
}

// A lossy key frame header of 16383 x 16383 followed by 10 bytes of nothing.
Buffer HugeLossy() {
  Buffer payload = {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0xFF, 0x3F, 0xFF, 0x3F};
  payload.resize(20, 0x00);
  return Riff("VP8 ", payload);
}

std::vector<testing::BrokenInput> BrokenCases() {
  return {
      {"empty", {}, "Not a WebP file"},
      {"png", Buffer(kPngSignature.begin(), kPngSignature.end()), "Not a WebP file"},
      {"huge_lossless_canvas_little_data", HugeLossless(), "WebP file cannot be decoded"},
      {"huge_lossy_canvas_little_data", HugeLossy(), "WebP file cannot be decoded"},
      {"header_only", Truncated(HugeLossless(), 12), "WebP file cannot be decoded"},
  };
}

class WebpBroken : public ::testing::TestWithParam<testing::BrokenInput> {};

TEST_P(WebpBroken, IsRefused) { testing::ExpectRefused(DecodeWebp, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, WebpBroken, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Modern, WebpCorpus, ::testing::ValuesIn(testing::ModernRows({"webp"})),
                         testing::ModernRowName);

}  // namespace
}  // namespace pixtrel::imaging
