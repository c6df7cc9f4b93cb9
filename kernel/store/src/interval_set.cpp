// The interval set instance the store writes (a volume's free space): its registration runs when the
// library loads.
#include "jkstore/interval_set.h"

template class IntervalSet<unsigned int>;
template class SIntervalSet<unsigned int>;
