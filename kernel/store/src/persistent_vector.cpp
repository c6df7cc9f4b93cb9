// The vector instances the store writes: their registrations run when the library loads.
#include "jkstore/persistent_vector.h"

#include "jkstore/index_key.h"
#include "jkstore/oid.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_pointer.h"

template class StreamableVector<OID>;
template class StreamableOrderedVector<OID>;
template class StreamableOrderedVector<POS<WNMInfo>>;
template class StreamableVector<JtOIDiRef>;
template class StreamableOrderedVector<JtOIDiRef>;
template class StreamableOrderedVector<POS<IndexKey>>;
