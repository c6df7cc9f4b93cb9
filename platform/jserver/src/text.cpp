/*
 * Treats a null C string as an empty one when a text is made, extended or compared.
 */
#include "jserver/text.h"

#include <cstring>

namespace J {

Text::Text(const char* text) : text_(text ? text : "") {}

Text& Text::add(const char* text) {
  if (text) text_ += text;
  return *this;
}

bool Text::operator==(const char* text) const { return std::strcmp(text_, text ? text : "") == 0; }

}  // namespace J
