// The class descriptions a volume stores for the classes described in C++ (described_class.h): a writable
// volume receives a copy of a class's description the first time it is asked for it, after the descriptions
// of the parents and embedded classes it names and before those of the described classes derived from it
// (the kinds that a pointer to it may point at), so that a fresh volume needs no description from outside.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jutils/kernel_string.h"

class JtVolume;

// The volume's description of the class; for a creatable volume that has none, the copy interned of the
// process's own description. Null when the volume has none and cannot be given one.
JKSTORE_API JtOIDRefBase jtVolumeDescription(const String& className, JtVolume& volume);

// Whether the meta object is one of the process's own descriptions rather than one a volume stores.
JKSTORE_API bool jtIsProcessDescription(const JtOIDRefBase& meta);
