// The process-wide registry of class factories by class id. A class that is not registered yet is looked for
// in the component library that the caller names: "lib<name>.so", searched for in the kit's folders and loaded
// by the full path found; its static registrars add its factories as it loads. Safe from any thread.
#pragma once

#include "jcom/class_factory.h"
#include "jcom/export.h"

namespace Com {

class JCOM_API FactoryManager {
 public:
  // Asks the class's factory for a new object. `library` names the component library that holds the class,
  // or is null for a class registered in this process; a name holding a path separator or ".." is refused
  // (kInvalidArgument). kClassNotRegistered when no factory is found, else the factory's result.
  static Result createInstance(const UUID& classId, Unknown* outer, const UUID& interfaceId, void** out,
                               const char* library);
  // Loads the component library now, so that its factories register: kOk, also when it was loaded before;
  // kInvalidArgument for a name that createInstance refuses; kFail when no such library can be loaded.
  static Result loadLibrary(const char* library);
  // Keeps a reference to the factory until removeClassFactory; a later factory of the same class replaces it.
  static Result addClassFactory(const UUID& classId, ClassFactory* factory);
  // kClassNotRegistered when the class has no factory.
  static Result removeClassFactory(const UUID& classId);

 private:
  class Impl;
};

}  // namespace Com
