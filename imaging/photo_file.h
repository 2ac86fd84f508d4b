#pragma once

// The bytes of a photo file as the decoders read them: mapped rather than read, so that only the
// pages a decoder touches are read from the disk. A photo's header is checked from its first
// bytes and a decoder reads what its format uses, however large the file claims or happens to be
// (a sparse file of gigabytes with a small picture at its start costs its picture).
//
// A mapped file that is cut short while it is mapped (a photo rewritten during the run, a camera
// card pulled out) would make the next read of a lost page kill the process with SIGBUS. On its
// first use this code therefore installs a SIGBUS handler that gives such a read a page of zeros
// instead and notes the loss (Intact then reports it); a fault anywhere else is passed on to the
// handler that was there before, or to the default action. A handler installed later must pass on
// the faults it does not own in the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/byte_reader.h"

namespace pixtrel::imaging {

class PhotoFile {
 public:
  // Opens `path` (symbolic links followed) without waiting for anything: a FIFO or a device put
  // where a photo was expected is refused, not read. Throws ImageError with the reason: the
  // system's error text ("No such file or directory", "Is a directory") or "not a regular file".
  explicit PhotoFile(const std::string& path);
  ~PhotoFile();
  PhotoFile(const PhotoFile&) = delete;
  PhotoFile& operator=(const PhotoFile&) = delete;

  // The file's bytes as its size was when it was opened; valid while the object lives. Several
  // threads may read them at once.
  Bytes Data() const { return data_; }

  // False when a part of the file could not be read after it was opened (the file was cut short,
  // or its disk went away): that part read as zeros, and whatever was decoded from it is not the
  // photo. Throws nothing.
  bool Intact() const;

  // Throws ImageError when Intact() is false.
  void CheckIntact() const;

 private:
  Bytes data_;
  void* mapping_ = nullptr;  // null when the bytes were read into copy_ instead
  std::size_t mapped_size_ = 0;
  int slot_ = -1;  // where the SIGBUS handler finds the mapping
  std::vector<std::uint8_t> copy_;
};

}  // namespace pixtrel::imaging
