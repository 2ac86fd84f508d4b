#pragma once

#include <string>
#include <vector>

namespace pixtrel::engine {

// The names tried for a file whose own name "<dir><base><ext>" is taken: "<dir><base>(2)<ext>",
// "(3)", ... in that order. Once a good many have been handed out, the directory is read (once),
// and from then on the numbers listed there are left out: saving the thousandth file of the same
// name then costs one directory read instead of a thousand tries. A name that is left out was
// taken a moment ago; one that is handed out may have been taken since, so the caller still
// creates it exclusively and asks for the next one when that fails. When the directory cannot be
// read, every number is handed out. Holds no shared state: any number of them may be used at once.
class NumberedNames {
 public:
  explicit NumberedNames(const std::string& name);
  std::string Next();

 private:
  void ReadDirectory();

  std::string dir_;
  std::string base_;
  std::string ext_;
  long long n_ = 2;
  long long read_at_;  // the number at which the directory is read
  bool read_ = false;
  std::vector<long long> taken_;  // the numbers listed, ascending
  std::size_t next_taken_ = 0;
};

}  // namespace pixtrel::engine
