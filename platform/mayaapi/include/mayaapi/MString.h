// The API's 8-bit text.
#pragma once

#include <string>

#include "mayaapi/export.h"

class MAYAAPI_API MString {
 public:
  MString() = default;
  MString(const char* text) : text_(text ? text : "") {}
  MString(const std::string& text) : text_(text) {}

  const char* asChar() const { return text_.c_str(); }
  unsigned int length() const { return static_cast<unsigned int>(text_.size()); }
  int numChars() const { return static_cast<int>(text_.size()); }
  // The position of the first or last occurrence of the character, or -1.
  int index(char c) const;
  int rindex(char c) const;
  // Characters from `start` to `end`, both included.
  MString substring(int start, int end) const;
  MString toLowerCase() const;

  MString& operator+=(const MString& other) {
    text_ += other.text_;
    return *this;
  }
  MString operator+(const MString& other) const { return MString(text_ + other.text_); }
  bool operator==(const MString& other) const { return text_ == other.text_; }
  bool operator!=(const MString& other) const { return text_ != other.text_; }
  bool operator==(const char* other) const { return text_ == (other ? other : ""); }
  bool operator!=(const char* other) const { return !(*this == other); }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
