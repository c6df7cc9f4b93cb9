// The kinds of engine objects by their three keys: the handle class's type name, the kernel class of the
// stored object and the class type, which is the kernel class's brand.
#pragma once

class JtStorableBase;

namespace J {

struct KindRow {
  const char* typeName;
  const char* kernelClass;
  unsigned int classType;
};

// Null for a class type or a kernel class that no kind has.
const KindRow* kindOfClassType(unsigned int classType);
const KindRow* kindOfKernelClass(const char* kernelClass);
// The class type of a loaded object; 0 for a class that no kind has.
unsigned int typeOfLoaded(const JtStorableBase& object);
// An object of class type `type` is of the kind `classType` or of a kind below it.
inline bool isKindOf(unsigned int type, unsigned int classType) { return classType != 0 && type % classType == 0; }

}  // namespace J
