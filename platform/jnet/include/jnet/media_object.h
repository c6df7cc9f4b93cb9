// What a stream carries, as named properties: texts ("Content-Type" holds the media type) and unsigned
// numbers ("Content-Length" holds a size). jcom makes a media object of its own of class kMediaObjectClassId,
// empty, for the streams that describe themselves.
#pragma once

#include "jcom/unknown.h"
#include "jutils/string.h"

namespace Net {

constexpr Com::UUID kMediaObjectClassId{
    0x0723319F, 0x3B3F, 0x49D1, {0xBC, 0x19, 0xE4, 0x7E, 0x0F, 0xF0, 0xB7, 0x73}};

class MediaObject : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xFEF22F3A, 0xD3F5, 0x498B, {0xAE, 0xA9, 0x49, 0xFC, 0x28, 0xA5, 0xAF, 0x3C}};

  // True and the text when the property exists as a text.
  virtual bool getTextProperty(const char* name, Utils::String& text) = 0;
  // True and the number when the property exists as a number.
  virtual bool getNumberProperty(const char* name, unsigned int& value) = 0;
  // Adds the property or replaces it, whichever kind it had; 0, or kInvalidArgument for a null name.
  virtual Com::Result setTextProperty(const char* name, const char* text) = 0;
  virtual Com::Result setNumberProperty(const char* name, unsigned int value) = 0;
};

}  // namespace Net
