// The run time's text: what names and values come back as. It owns a copy of its characters.
#pragma once

#include "jserver/export.h"
#include "jutils/string.h"

namespace J {

class JSERVER_API Text {
 public:
  Text() = default;
  Text(const char* text);
  Text(const Utils::String& text) : text_(text) {}

  unsigned int size() const { return text_.size(); }
  Text& add(const char* text);
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  operator const char*() const { return text_; }

 private:
  Utils::String text_;
};

}  // namespace J
