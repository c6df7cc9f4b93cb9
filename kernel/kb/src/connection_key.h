// The OID that a connection-tree key was made from: the key type holds exactly that identifier and gives no
// way back to it.
#pragma once

#include <cstring>

#include "jkstore/oid.h"

inline OID connectionKeyOID(const OID2& key) {
  static_assert(sizeof(OID2) == sizeof(Utils::UID), "a tree key is one identifier");
  OID oid;
  std::memcpy(static_cast<void*>(&oid), static_cast<const void*>(&key), sizeof(Utils::UID));
  return oid;
}
