// The find function of the find bar: the objects of one engine class whose names match a wildcard pattern,
// case-insensitively. No match is told through the prompter, one is shown in the tree by the scene-data tool,
// several are listed for the user to choose the one shown.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include "jserver/object.h"

class QComboBox;
class QWidget;

namespace JEditor {

class ObjectFind {
 public:
  // The labels of the object-item builders, sorted, each with its class type as the entry's data.
  static void fillClassCombo(QComboBox& combo);
  // The pattern's characters other than the wildcards *, ? and [...] match only themselves.
  static QList<J::Object> matching(unsigned int classType, const QString& pattern);
  static void run(unsigned int classType, const QString& label, const QString& pattern, QWidget* parent);
  // Has the scene-data tool show a group's or an instance's row in the tree.
  static void locate(const J::Object& object);
  static QString nameOf(const J::Object& object);
};

}  // namespace JEditor
