// A text field of fixed width: every assignment is padded with blanks or cut.
#pragma once

#include <cstddef>
#include <string>

template <std::size_t Width>
class FixedText {
 public:
  FixedText() : text_(Width, ' ') {}
  FixedText(const std::string& s) { *this = s; }
  FixedText& operator=(const std::string& s) {
    text_ = s.substr(0, Width);
    text_.resize(Width, ' ');
    return *this;
  }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  bool operator==(const std::string& s) const { return text_ == s; }

 private:
  std::string text_;
};
