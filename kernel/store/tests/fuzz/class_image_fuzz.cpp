// Fuzz target of the class-file model: the input is a class image. A class description realizes it; when it
// is accepted, every view is read and printed, the class is consolidated, and the consolidated image must be
// accepted again, view for view. It is built outside CMake with clang, from /work/main, against a build of
// the libraries without sanitizers (the fuzzer brings its own), for example:
//   cmake -S . -B build/fuzz -G Ninja -DJKIT_TESTS=OFF && cmake --build build/fuzz
//   clang++ -std=c++17 -g -fsanitize=fuzzer,address,undefined -Ikernel/store/include -Ikernel/wheels/include
//     -Iutils/sdk/include -Isys/include kernel/store/tests/fuzz/class_image_fuzz.cpp -Lbuild/fuzz/lib
//     -Wl,-rpath,$PWD/build/fuzz/lib -lJKstore -lJKwheels -ljutils -ljsys -o class_image_fuzz
//   JIF_CONFIG_FILE=/tmp/class-image-fuzz.config ./class_image_fuzz -detect_leaks=0
// (the process-wide log keeps its categories until the process ends, which the leak check would report).
// The libraries carry no coverage marks: to guide the fuzzer through the model itself, add its sources to
// the clang command (kernel/store/src/java_class.cpp, field_info.cpp, attributed.cpp, attrib_info.cpp,
// constant_info.cpp, jcf_info.cpp and class_image.cpp); their definitions take the place of the library's.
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
