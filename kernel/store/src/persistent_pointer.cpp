// The pointer instances the store writes: their registrations run when the library loads.
#include "jkstore/persistent_pointer.h"

template class PS<OIDInfo>;
template class POS<OIDInfo>;
template class PS<WNMInfo>;
template class POS<WNMInfo>;
