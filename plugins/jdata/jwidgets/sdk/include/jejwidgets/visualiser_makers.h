// The makers of the visualisers that jejwidgets' visualisee kinds cannot build themselves: the plug-in that
// draws a kind files a maker under the kind's type name ("Group", "Zone", ...) when it loads and withdraws it
// when it unloads. A kind without a maker stays undrawn.
#pragma once

#include <QtCore/QString>

#include <functional>

#include "jejwidgets/export.h"
#include "jejwidgets/visualisee.h"

namespace JEditor {

using VisualiserMaker = std::function<Utils::Ref<Visualiser>(Visualisee& visualisee, VisType type)>;

class JEJWIDGETS_API VisualiserMakers {
 public:
  // Files the maker of a kind, in place of any filed before.
  static void file(const QString& typeName, VisualiserMaker maker);
  static void withdraw(const QString& typeName);
  static bool has(const QString& typeName);
  // The visualiser the kind's maker makes; empty when no maker is filed for the visualisee's type name.
  static Utils::Ref<Visualiser> make(Visualisee& visualisee, VisType type);
};

}  // namespace JEditor
