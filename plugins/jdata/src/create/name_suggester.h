// The names the scene-data tool proposes for new objects: the last name given to an object of the class with
// its number counted up, or the class's label and "01" when there is none; a name an object of the class
// already has is passed over by counting on.
#pragma once

#include <QtCore/QString>

#include "jewidgets/last_name_map.h"

namespace JEditor {

class NameSuggester {
 public:
  // How many taken names a suggestion counts past before it gives up and answers the last one tried.
  static constexpr int kMostTries = 10000;

  void remember(unsigned int classType, const QString& name);
  // A name no object of the class has, unless kMostTries of them are taken.
  QString suggest(unsigned int classType, const QString& label) const;

 private:
  LastNameMap lastNames_;
};

}  // namespace JEditor
