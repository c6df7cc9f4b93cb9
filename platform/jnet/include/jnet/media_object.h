// What a stream carries, as named text properties ("Content-Type" holds the media type).
#pragma once

#include "jcom/unknown.h"
#include "jutils/string.h"

namespace Net {

class MediaObject : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x5B0C7E21, 0x9F3A, 0x4D61, {0xA2, 0x0E, 0x6C, 0x41, 0x8B, 0x93, 0x27, 0x5D}};

  // True and the text when the property exists.
  virtual bool getTextProperty(const char* name, Utils::String& text) = 0;
};

}  // namespace Net
