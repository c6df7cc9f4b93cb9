/*
 * Reads a knowledge slice's name and fact counts through its handle, with 0 as the fallback.
 */
#include "jserver/knowledge_slice.h"

#include "jkkb/kb_slice.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

// Taken straight from the kernel class, but cast still needs the JtKBSlice row in the kind table,
// since an object's own type comes from there.
unsigned int KnowledgeSlice::classType() { return JtKBSlice::mybrand(); }

KnowledgeSlice KnowledgeSlice::cast(const ObjectBase& object) { return castTo<KnowledgeSlice>(object); }

unsigned int KnowledgeSlice::nameCount() const {
  return readFrom<JtKBSlice>(*this, 0u, [](const JtKBSlice& slice) { return slice.nameCount(); });
}

unsigned int KnowledgeSlice::factCount() const {
  return readFrom<JtKBSlice>(*this, 0u, [](const JtKBSlice& slice) { return slice.factCount(); });
}

}  // namespace J
