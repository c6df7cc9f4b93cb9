// The process-wide registry of JML handlers, keyed by type name (compared byte for byte). It is made on
// first use; handlers register themselves while their library loads, a later registration under a name
// replaces the earlier one, and the registry does not own the handlers.
#pragma once

#include "jserverhelpers/export.h"

namespace JServerHelpers {

class JXmlObjectHandler;

class JSERVERHELPERS_API JXmlRegistrar {
 public:
  static JXmlRegistrar* instance();

  virtual ~JXmlRegistrar() = default;
  // Files the handler under its typeName.
  virtual void registerHandler(JXmlObjectHandler* handler) = 0;
  // The handler of the type name that the object locator gives the class type; null when there is none.
  virtual JXmlObjectHandler* handlerForClassType(unsigned int classType) = 0;
  // The handler filed under exactly that name; null when there is none.
  virtual JXmlObjectHandler* handlerForTypeName(const char* typeName) = 0;
};

}  // namespace JServerHelpers
