// The stream form of one field value of a described class, chosen by the field's base type code: the
// generic packing of objects without a pack of their own writes and reads their fields through these.
// `length` is the field's size in bytes (the whole array for 1-byte types, the buffer for a text).
// A reference field ('@') holds a JtOIDRefBase: it is written as the referenced OID and read back through
// the store's reference resolution.
#pragma once

#include "jkstore/dstream.h"
#include "jkstore/export.h"

// Writes the field at `field`; an unknown code is logged and gives 0x80000000.
JKSTORE_API unsigned int displaceGenericOp(DStream& stream, char code, const void* field, unsigned int length);
// Reads the field into `field`; a failed read leaves it unchanged; an unknown code is logged and gives
// 0x80000000.
JKSTORE_API unsigned int restoreGenericOp(DStream& stream, char code, void* field, unsigned int length);
