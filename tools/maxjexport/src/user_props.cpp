/*
 * Reads a node's property text once into key and value pairs, which the typed readers convert anew
 * at each call, and shares the parsed result through a cache keyed by node pointer.
 */
#include "user_props.h"

#include "maxsdk/inode.h"
#include "value_readers.h"

UDPBuffer::UDPBuffer(INode* propertiesOf) : node(propertiesOf) {
  TSTR text;
  node->GetUserPropBuffer(text);
  parseNodeProperties(node->GetName(), text.c_str(), pairs);
}

bool UDPBuffer::boolValue(uint32_t i, bool& value) const { return parseBool(pairs[i].value, value); }

bool UDPBuffer::floatValue(uint32_t i, float& value) const { return parseFloat(pairs[i].value, value); }

bool UDPBuffer::intValue(uint32_t i, int& value) const { return parseInt(pairs[i].value, value); }

bool UDPBuffer::colorValue(uint32_t i, uint32_t& value) const { return parseColor(pairs[i].value, value); }

// A node without properties is cached too. Later edits to the node's text stay unseen until
// `forget` drops the entry.
Utils::Ref<UDPBuffer> UserPropMgr::buffer(INode* node) {
  if (const Utils::Ref<UDPBuffer>* known = buffers_.find(node)) return *known;
  Utils::Ref<UDPBuffer> parsed = new UDPBuffer(node);
  buffers_.insert(node, parsed);
  return parsed;
}

void UserPropMgr::forget(INode* node) { buffers_.remove(node); }
