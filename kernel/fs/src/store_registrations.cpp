// The store's template classes that this library compiles: the interval set and vectors of the volume and
// its indexes, and the B-tree of the OID index with its nodes. Each registers with the class factory, with
// its builder, when the library loads; a class registered before keeps its first registration.
#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/class_registrar.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/volume_root_entry.h"

namespace {

template <class T>
StreamableRegistrar registration() {
  return StreamableRegistrar(T::thisClassName(), T::builderFn, nullptr, 0);
}

const StreamableRegistrar kRegistrations[] = {
    registration<SIntervalSet<unsigned int>>(),
    registration<StreamableOrderedVector<JtOIDiRef>>(),
    registration<StreamableOrderedVector<VolumeRootEntry>>(),
    registration<StreamableOrderedVector<OID>>(),
    registration<StreamableVector<JtOIDiRef>>(),
    registration<StreamableVector<JtOIDRef<OIDIndexNode>>>(),
    registration<OIDIndexTree>(),
    registration<OIDIndexNode>(),
};

}  // namespace
