/*
 * Remembers the last name used for each string key or class type and suggests the next one by
 * counting up its trailing number. The two kinds of key live in separate trees, and an unknown key
 * yields a null string.
 */
#include "jewidgets/last_name_map.h"

#include <QtCore/QRegularExpression>

namespace JEditor {

namespace {

// Overwrites the value of an existing key in place, so a key has one entry holding its latest
// name.
template <class K>
void setEntry(Utils::AVLTree<K, QString>& tree, const K& key, const QString& name) {
  Utils::AVLTreeIter<K, QString> at(tree);
  if (at.find(key)) {
    at.value() = name;
  } else {
    tree.insert(key, name);
  }
}

template <class K>
void copyEntries(const Utils::AVLTree<K, QString>& from, Utils::AVLTree<K, QString>& to) {
  to.clear();
  // The iterator takes a non-const tree, hence the cast; the loop only reads from it.
  Utils::AVLTreeIter<K, QString> at(const_cast<Utils::AVLTree<K, QString>&>(from));
  for (bool more = at.first(); more; more = at.next()) to.insert(at.key(), at.value());
}

}  // namespace

LastNameMap::LastNameMap(const LastNameMap& other) : Utils::Object() { *this = other; }

LastNameMap& LastNameMap::operator=(const LastNameMap& other) {
  // Without this test, self-assignment would lose everything, because copyEntries clears the
  // target before it reads the source.
  if (this == &other) return *this;
  copyEntries(other.byKey_, byKey_);
  copyEntries(other.byClassType_, byClassType_);
  return *this;
}

LastNameMap::~LastNameMap() = default;

void LastNameMap::setLastName(const QString& key, const QString& name) { setEntry(byKey_, key, name); }

void LastNameMap::setLastName(unsigned int classType, const QString& name) {
  setEntry(byClassType_, classType, name);
}

QString LastNameMap::suggestName(const QString& key) const {
  const QString* last = byKey_.find(key);
  return last ? _suggestName(*last) : QString();
}

QString LastNameMap::suggestName(unsigned int classType) const {
  const QString* last = byClassType_.find(classType);
  return last ? _suggestName(*last) : QString();
}

// Gives an empty string when the name is empty or does not end in a digit.
QString LastNameMap::_suggestName(const QString& lastName) const {
  static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
  if (lastName.isEmpty()) return QString();
  const QRegularExpressionMatch match = trailingDigits.match(lastName);
  if (!match.hasMatch()) return QString();
  const QString digits = match.captured(0);
  const QString prefix = lastName.left(match.capturedStart(0));
  const unsigned int next = digits.toUInt(nullptr, 10) + 1u;
  // Only a leading zero asks for padding: "box009" has width 3 and becomes "box010", while "box9"
  // has width 0 and becomes "box10".
  const int width = digits.startsWith(QLatin1Char('0')) ? int(digits.size()) : 0;
  return prefix + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
}

}  // namespace JEditor
