// Components of the libraries that the viewer loads by name.
#pragma once

#include "jcom/factory_manager.h"

namespace JServerHelpers {

// A new component of the class from the library, asked for the interface; null when it cannot be made.
template <class Interface>
Interface* createComponent(const Com::UUID& classId, const char* library) {
  Interface* made = nullptr;
  Com::FactoryManager::createInstance(classId, nullptr, Interface::iid, reinterpret_cast<void**>(&made), library);
  return made;
}

}  // namespace JServerHelpers
