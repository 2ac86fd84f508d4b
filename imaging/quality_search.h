#pragma once

// A byte budget for the lossy encoders: the highest quality whose file fits, found in few encodes.
//
// A file's size grows with the quality in much the same way for every photo of a format, in
// proportion: from one quality to another a photo's file grows by a factor near the one other
// photos' files grow by (the format row's quality_size_curve). The search starts at the highest
// quality allowed and, while the file is over the budget, encodes next at the quality that this
// curve, stretched and shifted to pass through the sizes seen so far for this photo, says is the
// highest to fit, never outside the qualities still open. It stops when the quality found fits
// and the one above it is known not to, or when the lowest quality allowed does not fit either.

#include <cstdint>
#include <functional>
#include <span>

#include "imaging/codecs/codec_types.h"

namespace pixtrel::imaging {

// The encoding the search settled on.
struct BudgetedEncoding {
  ByteBuffer bytes;  // the file encoded at `quality`
  int quality = 0;
  int encodes = 0;  // how often the encoder ran
  // False when even the lowest quality gave a file over the budget; `bytes` are then that file.
  bool fits = false;
};

// The file of the photo at `quality`. May throw; the search passes the exception on.
using EncodeAtQuality = std::function<ByteBuffer(int quality)>;

// The encoding at the highest quality from `lowest` to `highest` (1 <= lowest <= highest <= 100)
// whose file is at most `max_bytes` bytes (at least 1). `encode` runs once for each quality tried,
// never twice for one; the search holds at most two files at a time (the best that fits so far
// and the one just made). The quality found fits, and the one above it, unless it is `highest`,
// was tried and does not: where sizes grow with the quality that is the highest that fits, and
// where an encoder's sizes dip from one quality to the next it is still a file that was measured,
// so a file that `fits` is never over the budget. The result depends only on `encode`'s sizes: the
// same photo always gets the same quality.
//
// `curve` is the format's typical growth (as a format row's quality_size_curve: 20 natural
// logarithms of sizes at qualities 5, 10, ..., 100, less that at 90); another length, or none,
// gives a curve common to the lossy formats. It steers the guesses only: where sizes grow with
// the quality, every curve finds the same quality, in more or fewer encodes.
//
// Throws std::invalid_argument for qualities or a budget outside the ranges above.
BudgetedEncoding EncodeWithinBudget(const EncodeAtQuality& encode, std::uint64_t max_bytes,
                                    int lowest, int highest, std::span<const double> curve = {});

}  // namespace pixtrel::imaging
