// Helpers of the tests of the field-descriptor parser and meta objects: class descriptions made from
// fields given by hand, held by the store's class descriptions.
#pragma once

#include <vector>

#include "jkstore/class_descriptions.h"
#include "jkstore/meta_object.h"

namespace JdpTest {

struct FieldEntry {
  const char* name;
  const char* descriptor;
  uint32_t access;
};

inline String& describedName() {
  static String name;
  return name;
}

// The meta object of a class with these parents, fields and destructor, held under `name` (replacing one of
// that name).
inline JtMetaObject* describeClass(const char* name, const char* parents, const std::vector<FieldEntry>& fields,
                                   uint32_t methods = 0) {
  std::vector<JtFieldDescription> table;
  for (const FieldEntry& entry : fields) table.push_back({entry.name, entry.descriptor, entry.access, 0});
  describedName() = name;
  JtClassDescription description = {[]() { return describedName(); },    parents, methods, table.data(),
                                    static_cast<uint32_t>(table.size()), 0};
  return JtClassDescriptions::theDescriptions().describe(description);
}

}  // namespace JdpTest
