/*
 * Proposes a free name by starting from the last one remembered for the class and counting up past
 * names in use.
 */
#include "create/name_suggester.h"

#include "jserver/object.h"

namespace JEditor {

namespace {

bool taken(const QString& name, unsigned int classType) {
  return J::Object::find(name.toUtf8().constData(), classType).valid();
}

// The name after `name` by the count-up rule; null when it ends in no digits.
QString following(const QString& name) {
  // A fresh map does the counting, so the remembered names stay untouched.
  LastNameMap counter;
  counter.setLastName(QString(), name);
  return counter.suggestName(QString());
}

}  // namespace

void NameSuggester::remember(unsigned int classType, const QString& name) {
  if (!name.isEmpty()) lastNames_.setLastName(classType, name);
}

QString NameSuggester::suggest(unsigned int classType, const QString& label) const {
  QString name = lastNames_.suggestName(classType);
  // The label "Lamp" gives "Lamp01".
  if (name.isEmpty()) name = label + QStringLiteral("01");
  for (int tries = 0; tries < kMostTries && taken(name, classType); ++tries) {
    const QString next = following(name);
    // A name without final digits cannot be counted on and is answered although taken.
    if (next.isEmpty()) break;
    name = next;
  }
  return name;
}

}  // namespace JEditor
