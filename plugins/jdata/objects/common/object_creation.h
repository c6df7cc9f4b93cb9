// What the builders ask before they make an object from the tree, new or as a copy of another, and the making
// of an object that stands in no group (an asset such as an audio effect or a simple sound).
#pragma once

#include <QtCore/QString>

#include "jserver/database.h"
#include "jserver/object.h"

namespace JEditor {

class JObjectItemBuilder;

// The name, the source's or else the one the tool suggests for the builder's class, and the database, as the
// user confirms them for the parent; false when the user cancelled.
bool askNameAndDatabase(JObjectItemBuilder* builder, const J::Object& source, const J::Object& parent, QString& name,
                        J::Database& database);

// What the engine does for one kind of asset, each called with the editor marked busy.
struct AssetKind {
  // The kind's new object in the database; invalid when the engine refuses.
  J::Object (*make)(const char* name, const J::Database& database);
  // The source's settings onto the copy.
  void (*copy)(const J::Object& source, const J::Object& made);
};

// A new asset, or with a source a copy of it, named and placed as the user confirms. Invalid when the user
// cancelled or the engine refused.
J::Object createAsset(JObjectItemBuilder* builder, const AssetKind& kind, const J::Object& source,
                      const J::Object& parent);

}  // namespace JEditor
