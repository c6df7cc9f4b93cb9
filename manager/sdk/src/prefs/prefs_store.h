// Property bags in the configuration store under a dotted prefix P: P.Size holds the count of entries, and for
// the i-th entry in key order P.Attr<i> its key and P.Value<i> its text, or "__BAG__" for a nested bag, whose
// own entries lie under P.<key>. Keys of an earlier, larger bag stay in the store and are never read.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jemanager/property_bag.h"

namespace JEditor {

// The prefix of the application page with that path: "JEditor.Preferences.<path>".
JEMANAGER_API QString appPrefsPrefix(const QString& path);
JEMANAGER_API void writeBagToStore(const QString& prefix, const Utils::Ref<PropertyBag>& bag);
// An empty reference when P.Size is missing. Entries whose key or text cannot be read are skipped, and so are
// nested bags whose own Size is missing.
JEMANAGER_API Utils::Ref<PropertyBag> readBagFromStore(const QString& prefix);

}  // namespace JEditor
