// The media object of jnet: named text and number properties, names compared exactly.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "jcom/com_object.h"
#include "jnet/media_object.h"

namespace Net {

class MediaProperties : public Com::ComObject<MediaObject> {
 public:
  bool getTextProperty(const char* name, Utils::String& text) override;
  bool getNumberProperty(const char* name, unsigned int& value) override;
  Com::Result setTextProperty(const char* name, const char* text) override;
  Com::Result setNumberProperty(const char* name, unsigned int value) override;

 private:
  std::map<std::string, std::variant<std::string, unsigned int>> properties_;
};

}  // namespace Net
