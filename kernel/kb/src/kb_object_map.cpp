/*
 * Looks up the OID stored under a key OID by seeking that key in the map's own B-tree.
 */
#include "jkkb/kb_object_map.h"

JT_KB_DESCRIBE_IMAGE(JtKBObjectMap, "LBTree<OID3,OID,0>;", JT_FIELD(JtKBObjectMap, reserved_, "I"))

JtKBObjectMap::~JtKBObjectMap() = default;

bool JtKBObjectMap::lookup(const OID& key, OID& value) {
  Cursor cursor = Cursor::atTop(*this, true);
  if (!cursor.seek(OID3(key))) return false;
  value = cursor.value();
  return true;
}
