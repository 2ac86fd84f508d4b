#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names are bytes; these helpers tell which of them are UTF-8 text and show the others.
namespace pixtrel::engine {

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0 when the bytes there are
// not one: a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a
// code point above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// The text with every byte that is not part of a well-formed UTF-8 sequence written as "\xNN"
// (upper-case hex), for messages a person reads; valid text comes back unchanged.
std::string ShowInvalidUtf8(std::string_view text);

}  // namespace pixtrel::engine
