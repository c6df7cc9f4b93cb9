/*
 * Keeps the options of a handler in a tree that the handler allocates and frees with itself, and
 * answers yes-or-no questions about the options of whichever handler is registered for a type
 * name.
 */
#include "jserverhelpers/xml_handler.h"

#include "jserverhelpers/xml_registrar.h"
#include "jutils/avl_tree.h"

namespace JServerHelpers {

struct JXmlObjectHandlerImpl::Options {
  Utils::AVLTree<Utils::String, Utils::String> values;
};

JXmlObjectHandlerImpl::JXmlObjectHandlerImpl() : options_(new Options) {}

JXmlObjectHandlerImpl::~JXmlObjectHandlerImpl() { delete options_; }

void JXmlObjectHandlerImpl::setOption(const Utils::String& key, const Utils::String& value) {
  if (Utils::String* existing = options_->values.find(key)) {
    *existing = value;
  } else {
    options_->values.insert(key, value);
  }
}

bool JXmlObjectHandlerImpl::option(const Utils::String& key, Utils::String& value) const {
  const Utils::String* found = options_->values.find(key);
  // The caller's value stays as it was when the key is not set.
  if (!found) return false;
  value = *found;
  return true;
}

// An absent handler and an option never set both answer false.
bool handlerOptionIsYes(const char* typeName, const char* key) {
  const JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName(typeName);
  Utils::String value;
  return handler && handler->option(key, value) && value == "yes";
}

}  // namespace JServerHelpers
