/*
 * Keeps named properties in one map whose values are either a text or a number, so a name has one
 * kind at a time. Getters leave their output untouched unless name and kind both match.
 */
#include "media_properties.h"

#include "jcom/class_factory_base.h"

namespace Net {

bool MediaProperties::getTextProperty(const char* name, Utils::String& text) {
  // A null name is turned away before find, which would build a std::string from it.
  const auto found = name ? properties_.find(name) : properties_.end();
  if (found == properties_.end() || !std::holds_alternative<std::string>(found->second)) return false;
  text = std::get<std::string>(found->second).c_str();
  return true;
}

bool MediaProperties::getNumberProperty(const char* name, unsigned int& value) {
  const auto found = name ? properties_.find(name) : properties_.end();
  if (found == properties_.end() || !std::holds_alternative<unsigned int>(found->second)) return false;
  value = std::get<unsigned int>(found->second);
  return true;
}

Com::Result MediaProperties::setTextProperty(const char* name, const char* text) {
  if (!name) return Com::kInvalidArgument;
  // A null text is stored as an empty one, so the property exists.
  properties_[name] = std::string(text ? text : "");
  return Com::kOk;
}

Com::Result MediaProperties::setNumberProperty(const char* name, unsigned int value) {
  if (!name) return Com::kInvalidArgument;
  properties_[name] = value;
  return Com::kOk;
}

namespace {

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<MediaProperties>> registrar(kMediaObjectClassId);

}  // namespace

}  // namespace Net
