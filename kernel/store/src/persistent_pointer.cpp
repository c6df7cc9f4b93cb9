// The pointer instances the store writes: their registrations run when the library loads.
#include "jkstore/persistent_pointer.h"

#include "jkstore/index_key.h"

template class PS<OIDInfo>;
template class POS<OIDInfo>;
template class PS<WNMInfo>;
template class POS<WNMInfo>;
template class PS<IndexKey>;
template class POS<IndexKey>;
