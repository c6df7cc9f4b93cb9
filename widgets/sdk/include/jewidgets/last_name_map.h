// The last name the user gave to a new object, by engine class type or by a text key, and the name to suggest
// next: the number at the end of the last name counted up (after Light07, Light08).
#pragma once

#include <QtCore/QString>

#include "jewidgets/export.h"
#include "jutils/avl_tree.h"
#include "jutils/object.h"

namespace JEditor {

class JEWIDGETS_API LastNameMap : public Utils::Object {
 public:
  LastNameMap() = default;
  LastNameMap(const LastNameMap& other);
  LastNameMap& operator=(const LastNameMap& other);
  ~LastNameMap() override;

  void setLastName(const QString& key, const QString& name);
  void setLastName(unsigned int classType, const QString& name);
  // A null string when the key has no entry or its last name ends in no digits.
  QString suggestName(const QString& key) const;
  QString suggestName(unsigned int classType) const;

 private:
  QString _suggestName(const QString& lastName) const;

  Utils::AVLTree<QString, QString> byKey_;
  Utils::AVLTree<unsigned int, QString> byClassType_;
};

}  // namespace JEditor
