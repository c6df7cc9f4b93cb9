/*
 * Gives VrItem its zero values and describes it and VrNote field by field to the store. The macro
 * that picks the layout in the header picks the matching field list here, in the same order as the
 * members are declared.
 */
#include "versioned_classes.h"

#include <string.h>

// Both constructors call this, and its conditions must match the header's, since tag and extra
// exist only in some layouts.
void VrItem::clear() {
  count = 0;
  weight = 0;
#if !defined(JKSTORE_VERSION_LOST)
  tag = 0;
#endif
#if defined(JKSTORE_VERSION_GAINED)
  memset(extra, 0, sizeof extra);
#endif
}

#if defined(JKSTORE_VERSION_SWAPPED)
JT_DESCRIBE(VrItem, "LJtStorable<VrItem>;", JtClassDescription::kVirtualDestructor, JT_FIELD(VrItem, weight, "D"),
            JT_FIELD(VrItem, count, "I"), JT_FIELD(VrItem, tag, "I"))
#elif defined(JKSTORE_VERSION_LOST)
JT_DESCRIBE(VrItem, "LJtStorable<VrItem>;", JtClassDescription::kVirtualDestructor, JT_FIELD(VrItem, count, "I"),
            JT_FIELD(VrItem, weight, "D"))
#elif defined(JKSTORE_VERSION_GAINED)
JT_DESCRIBE(VrItem, "LJtStorable<VrItem>;", JtClassDescription::kVirtualDestructor, JT_FIELD(VrItem, count, "I"),
            JT_FIELD(VrItem, weight, "D"), JT_FIELD(VrItem, tag, "I"), JT_FIELD(VrItem, extra, "[64I"))
#else
JT_DESCRIBE(VrItem, "LJtStorable<VrItem>;", JtClassDescription::kVirtualDestructor, JT_FIELD(VrItem, count, "I"),
            JT_FIELD(VrItem, weight, "D"), JT_FIELD(VrItem, tag, "I"))
#endif

JT_DESCRIBE(VrNote, "LJtStorable<VrNote>;", JtClassDescription::kVirtualDestructor, JT_FIELD(VrNote, value, "I"),
            JT_FIELD(VrNote, item, "@LVrItem;"))
