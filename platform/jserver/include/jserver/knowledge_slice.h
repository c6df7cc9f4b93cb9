// Knowledge slices: the names and facts of the knowledge base that a clump carries, so that loading the
// clump brings the knowledge about its assets with it.
#pragma once

#include "jserver/export.h"
#include "jserver/object.h"

namespace J {

class JSERVER_API KnowledgeSlice : public Object {
 public:
  KnowledgeSlice() = default;
  explicit KnowledgeSlice(Impl* impl) : Object(impl) {}
  static unsigned int classType();
  static KnowledgeSlice cast(const ObjectBase& object);

  // The names of its concepts and its facts; 0 for an invalid handle.
  unsigned int nameCount() const;
  unsigned int factCount() const;
};

}  // namespace J
