// The registrations that the knowledge-base library makes when it loads, beyond those of its own classes:
// the store's container instances that its trees use, the log category, and the description "JtKB" whose
// presence in a volume lets a scope be created there.
#include "jkkb/kb_classes.h"

#include "jkkb/kb_index_trees.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/volume_root_entry.h"
#include "jutils/log.h"

namespace {

// The instances of the store's templates that this library uses; the store registers them too, and the
// first registration of a name stays.
const StreamableRegistrar* const kStoreInstances[] = {
    &StreamableVector<OID>::reg_,
    &SIntervalSet<unsigned int>::reg_,
    &StreamableOrderedVector<VolumeRootEntry>::reg_,
    &StreamableOrderedVector<OID>::reg_,
    &StreamableOrderedVector<JtOIDiRef>::reg_,
    &StreamableVector<JtOIDiRef>::reg_,
    &StreamableVector<JtOIDRef<BTreeNode<OID, JtOIDiRef, 0>>>::reg_,
    &BTreeNode<OID, JtOIDiRef, 0>::reg_,
    &BTree<OID, JtOIDiRef, 0>::reg_,
    &PS<IndexKey>::reg_,
    &POS<IndexKey>::reg_,
};

const int kLogCategory = Utils::Log::theLog()->getCategory(kKBLogCategory);

String kbClassName() { return String("JtKB"); }

// The knowledge base is not stored; its description only marks the volumes that may hold scopes.
const JtClassDescription kKBDescription = {&kbClassName, nullptr, 0, nullptr, 0, 0};

struct KBDescriptionRegistrar {
  KBDescriptionRegistrar() { jtRegisterDescription(&kKBDescription); }
} const kKBDescriptionRegistrar;

}  // namespace

int jtKBLogCategoryIndex() { return kLogCategory; }
