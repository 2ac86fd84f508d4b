#pragma once

#include <stdexcept>
#include <string>

namespace pixtrel::imaging {

// What kind of fault an ImageError reports, so that a log or a window can tell faults apart
// without reading the message.
enum class ImageErrorKind {
  kCorrupt,      // the data breaks its format's rules or ends before what it says it holds
  kTooLarge,     // a size beyond a limit: kMaxPixels, the unfilled-pixel rule, a format's own
  kUnsupported,  // a kind of file, or of picture or canvas, that no decoder or encoder here takes
  kOutOfMemory,  // a library could not get the memory it asked for
  kUnreadable,   // the file itself could not be opened, mapped or read
};

// Raised for every picture that cannot be read, made or drawn; the message is meant for the user,
// the kind for code.
class ImageError : public std::runtime_error {
 public:
  explicit ImageError(const std::string& message, ImageErrorKind kind = ImageErrorKind::kCorrupt)
      : std::runtime_error(message), kind_(kind) {}
  explicit ImageError(const char* message, ImageErrorKind kind = ImageErrorKind::kCorrupt)
      : std::runtime_error(message), kind_(kind) {}
  ImageErrorKind Kind() const { return kind_; }

 private:
  ImageErrorKind kind_;
};

}  // namespace pixtrel::imaging
