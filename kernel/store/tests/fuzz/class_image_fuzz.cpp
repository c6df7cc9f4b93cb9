// Fuzz target of the class-file model: the input is a class image. A class description realizes it; when it
// is accepted, every view is read and printed, the class is consolidated, and the consolidated image must be
// accepted again, view for view. scripts/fuzz builds and runs it with clang, the model's sources compiled in
// so that the fuzzer follows their branches.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "jkstore/dstream.h"
#include "jkstore/java_class.h"
#include "jutils/result.h"

namespace {

// Reads every view; the length of all the texts, so that nothing is optimised away.
size_t readViews(JavaClass& c) {
  size_t length = c.name().size() + c.superClassName().size() + c.templateName().size() + c.asString().size();
  for (unsigned int i = 0; i < c.poolSize(); ++i) {
    CONSTANT_info* entry = c.poolDemand(i);
    if (entry) length += entry->asString().size() + entry->image().size();
  }
  for (unsigned int i = 0; i < c.fieldsCount(); ++i) {
    FieldInfo* field = c.field(i);
    if (field) length += field->asString().size();
  }
  for (unsigned int i = 0; i < c.methodsCount(); ++i) {
    FieldInfo* method = c.method(i);
    if (method) length += method->asString().size();
  }
  unsigned int position = 0;
  for (String parent = c.nextParent(position); parent.size() > 0; parent = c.nextParent(position)) {
    length += parent.size();
  }
  return length + c.hasDestructorHere() + c.magic() + c.accessFlags() + c.interfacesCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DStream stream;
  stream.writeByteArray(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  JavaClass c(static_cast<JtRegBlank*>(nullptr));
  if (c.unpack(stream) == 0) {
    readViews(c);
    JavaClass copy(c);
    c.trimUnnecessaryFeatures();
    if (c.consolidate() == 0) {
      JavaClass again(static_cast<JtRegBlank*>(nullptr));
      DStream packed;
      if (c.pack(packed) != 0 || again.unpack(packed) != 0) abort();
      if (again.fieldsCount() != c.fieldsCount() || again.methodsCount() != c.methodsCount() ||
          again.poolSize() != c.poolSize() || again.attributesCount() != c.attributesCount()) {
        abort();
      }
      readViews(again);
    }
    readViews(copy);
  }
  Utils::clearError();
  return 0;
}
