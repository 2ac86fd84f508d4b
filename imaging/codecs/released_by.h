#pragma once

// A std::unique_ptr deleter that hands the pointer to the C library function that releases it:
// std::unique_ptr<heif_context, ReleasedBy<heif_context_free>>.

namespace pixtrel::imaging {

template <auto Release>
struct ReleasedBy {
  template <typename T>
  void operator()(T* handle) const {
    Release(handle);
  }
};

}  // namespace pixtrel::imaging
