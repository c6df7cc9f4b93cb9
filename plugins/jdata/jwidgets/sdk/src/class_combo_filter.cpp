/*
 * Defines the destructor of ClassComboFilter out of line, with default behaviour.
 */
#include "jejwidgets/class_combo_filter.h"

ClassComboFilter::~ClassComboFilter() = default;
