/*
 * Keeps a table from a visualisee's type name to the function that makes its visualiser. Makers
 * are filed and withdrawn by name, and make() looks one up and calls it.
 */
#include "jejwidgets/visualiser_makers.h"

#include <QtCore/QHash>

namespace JEditor {

namespace {

// Filed and used on the GUI thread only, as the visualisers are.
QHash<QString, VisualiserMaker>& makers() {
  static QHash<QString, VisualiserMaker> table;
  return table;
}

}  // namespace

// Filing under a name already in use replaces the earlier maker.
void VisualiserMakers::file(const QString& typeName, VisualiserMaker maker) { makers().insert(typeName, std::move(maker)); }

void VisualiserMakers::withdraw(const QString& typeName) { makers().remove(typeName); }

bool VisualiserMakers::has(const QString& typeName) { return makers().contains(typeName); }

Utils::Ref<Visualiser> VisualiserMakers::make(Visualisee& visualisee, VisType type) {
  const auto found = makers().constFind(visualisee.typeName());
  // An unknown name and an empty maker both yield no visualiser.
  if (found == makers().constEnd() || !*found) return {};
  return (*found)(visualisee, type);
}

}  // namespace JEditor
