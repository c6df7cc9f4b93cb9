// A node's user-defined properties as the exporter reads them: the pairs of its property text (UDPBuffer), and
// the per-run cache that parses a node's text on the first request for it (UserPropMgr).
#pragma once

#include <stdint.h>

#include "jutils/avl_tree.h"
#include "jutils/object.h"
#include "property_text.h"

class INode;

class UDPBuffer : public Utils::Object {
 public:
  // Parses the node's text now.
  explicit UDPBuffer(INode* node);

  uint32_t count() const { return pairs.count(); }
  const Utils::String& key(uint32_t i) const { return pairs[i].key; }
  const Utils::String& value(uint32_t i) const { return pairs[i].value; }
  // The value of pair i read as a bool, a float, an integer or a colour; false, the out value left as it was,
  // when the text is no such value.
  bool boolValue(uint32_t i, bool& value) const;
  bool floatValue(uint32_t i, float& value) const;
  bool intValue(uint32_t i, int& value) const;
  bool colorValue(uint32_t i, uint32_t& value) const;

  // Not owned.
  INode* node;
  UDPPairs pairs;
};

class UserPropMgr : public Utils::Object {
 public:
  // The node's properties, parsed on the first request and the same object until `forget`.
  Utils::Ref<UDPBuffer> buffer(INode* node);
  void forget(INode* node);

 private:
  Utils::AVLTree<INode*, Utils::Ref<UDPBuffer>> buffers_;
};
