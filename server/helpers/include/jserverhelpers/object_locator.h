// The object locator knows the engine object types by their three keys: the type name of the handle classes
// and of JML documents ("Zone"), the kernel class of the stored object behind it (JtCell) and the class type
// that J::ObjectBase::type reports. It converts between the keys and finds named objects of a type.
#pragma once

#include <cstdint>

#include "jserver/object.h"
#include "jserverhelpers/export.h"
#include "jutils/object.h"
#include "jutils/string.h"

namespace JServerHelpers {

class JSERVERHELPERS_API TypeRecord : public Utils::Object {
 public:
  TypeRecord(uint32_t classType, const char* kernelClass, const char* typeName);
  ~TypeRecord() override;

  uint32_t classType;
  Utils::String kernelClass;
  Utils::String typeName;
};

// Every miss is an empty string, a class type of 0 or an invalid object handle; nothing is logged.
class JSERVERHELPERS_API ObjectLocator {
 public:
  // The process-wide locator, made with its table on the first call; never freed.
  static ObjectLocator* instance();

  virtual ~ObjectLocator() = default;
  virtual J::Object findByTypeName(const char* typeName, const char* objectName) = 0;
  virtual J::Object findByClassType(unsigned int classType, const char* objectName) = 0;
  // The object named in the knowledge base under the kernel class; invalid for a null or empty argument.
  virtual J::Object findByKernelClass(const char* kernelClass, const char* objectName) = 0;
  virtual Utils::String typeNameOfClassType(unsigned int classType) = 0;
  virtual Utils::String kernelClassOfClassType(unsigned int classType) = 0;
  // Kernel class names match in their exact case.
  virtual unsigned int classTypeOfKernelClass(const char* kernelClass) = 0;
  virtual Utils::String typeNameOfKernelClass(const char* kernelClass) = 0;
  // Type names match in any case.
  virtual Utils::String kernelClassOfTypeName(const char* typeName) = 0;
  virtual unsigned int classTypeOfTypeName(const char* typeName) = 0;
};

}  // namespace JServerHelpers
