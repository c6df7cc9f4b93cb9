// Text ownership of labels: every label holds its own heap copy of its text. The text is a plain block
// (operator new/delete), the form in which the store hands back the text of a label it loads.
#include "jkwheels/label.h"

#include <cstring>
#include <new>

Label::Label(const char* source) {
  init();
  *this = source;
}

Label::Label(const Label& other) {
  init();
  *this = other.text_;
}

Label& Label::operator=(const char* source) {
  if (source == text_) return *this;
  // The copy is made before the old text is freed, so that a source inside the old text stays readable.
  char* copy = nullptr;
  uint32_t size = 0;
  if (source != nullptr) {
    size = static_cast<uint32_t>(std::strlen(source)) + 1;
    copy = static_cast<char*>(::operator new(size));
    std::memcpy(copy, source, size);
  }
  purge();
  text_ = copy;
  space_ = size;
  return *this;
}

bool Label::operator==(const char* other) const {
  if (other == text_) return true;
  if (other == nullptr || text_ == nullptr) return false;
  return std::strcmp(text_, other) == 0;
}

void Label::init() {
  space_ = 0;
  text_ = nullptr;
}

void Label::purge() {
  ::operator delete(text_);
  init();
}
