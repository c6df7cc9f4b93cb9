// The store's template classes that this library compiles for the values it prints: the containers of the
// volume root, the class factory and the indexes, and the B-trees of the OID index and the generic index.
// Each registers with the class factory, with its builder, when the library loads; a class registered
// before keeps its first registration.
#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/class_factory.h"
#include "jkstore/class_registrar.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/volume_root_entry.h"

namespace {

template <class T>
StreamableRegistrar registration() {
  return StreamableRegistrar(T::thisClassName(), T::builderFn, nullptr, 0);
}

const StreamableRegistrar kRegistrations[] = {
    registration<StreamableVector<OID>>(),
    registration<StreamableVector<JtOIDiRef>>(),
    registration<StreamableVector<JtOIDRef<OIDIndexNode>>>(),
    registration<StreamableOrderedVector<OID>>(),
    registration<StreamableOrderedVector<JtOIDiRef>>(),
    registration<StreamableOrderedVector<VolumeRootEntry>>(),
    registration<StreamableOrderedVector<POS<IndexKey>>>(),
    registration<StreamableOrderedVector<POS<WNMInfo>>>(),
    registration<SIntervalSet<unsigned int>>(),
    registration<JtOIDiRef>(),
    registration<OIDIndexTree>(),
    registration<OIDIndexNode>(),
    registration<JtGenericIndex::Node>(),
};

}  // namespace
