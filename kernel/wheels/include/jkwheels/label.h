// An owned, heap-allocated, NUL-terminated byte string: the kernel's name and tag text. A copy owns a copy
// of the text; an empty label holds no text at all (a null pointer), which is not the same as "".
#pragma once

#include <cstdint>

#include "jkwheels/export.h"

class JKWHEELS_API Label {
 public:
  Label() { init(); }
  Label(const char* source);
  Label(const Label& other);
  ~Label() { purge(); }

  Label& operator=(const char* source);
  Label& operator=(const Label& other) { return *this = other.text_; }

  bool operator==(const Label& other) const { return *this == other.text_; }
  bool operator==(const char* other) const;

  const char* text() const { return text_; }
  operator const char*() const { return text_; }
  uint32_t space() const { return space_; }

  void init();
  void purge();

 private:
  uint32_t space_;
  char* text_;
};
