/*
 * Forwards registration of class descriptions, and requests for a class's meta reference by name,
 * to one shared table.
 */
#include "jkstore/described_class.h"

#include "jkstore/class_descriptions.h"

void jtRegisterDescription(const JtClassDescription* description) {
  JtClassDescriptions::theDescriptions().add(description);
}

const JtOIDRefBase& jtDescribedMeta(const String& className) {
  return JtClassDescriptions::theDescriptions().metaRef(className);
}
