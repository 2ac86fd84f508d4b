#pragma once

// Texts of the entry options for tests that go over every row of the table. Header only: the
// window tests use it too.

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/resize_options.h"

namespace pixtrel::testing {

// A text `option` takes that is away from its default: the last value of a choice or a flag in
// lower case (letter case is ignored), the lowest integer, a dark colour, the two ends of a list's
// range.
inline std::string OtherText(const engine::OptionKey& option) {
  switch (option.kind) {
    case engine::OptionKind::kChoice:
    case engine::OptionKind::kFlag: {
      std::string text = option.values.back().text;
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    }
    case engine::OptionKind::kIntegerRange:
      return std::to_string(option.min);
    case engine::OptionKind::kColour:
      return "#102030";
    case engine::OptionKind::kIntegerList:
      return std::to_string(option.min) + "," + std::to_string(option.max);
  }
  return "";
}

// The options with `option` set to OtherText(option), the rest at their defaults.
inline engine::ResizeOptions WithOtherText(const engine::OptionKey& option) {
  engine::ResizeOptions options;
  option.parse(OtherText(option), options);
  return options;
}

}  // namespace pixtrel::testing
