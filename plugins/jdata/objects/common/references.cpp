/*
 * Turns an object into its concept's name and back; an empty name and an invalid object both stand
 * for "no reference", so an absent reference stays absent through the round trip.
 */
#include "common/references.h"

#include "jserver/concept.h"

namespace JEditor {

QString referenceName(const J::Object& object) {
  if (!object.valid() || !object.isPersistent()) return QString();
  const J::Concept concept(object);
  return concept.valid() ? QString::fromUtf8(static_cast<const char*>(concept.name())) : QString();
}

J::Object referencedObject(const QString& name) {
  if (name.isEmpty()) return J::Object();
  const J::Concept concept(name.toUtf8().constData());
  return concept.valid() ? concept.object() : J::Object();
}

}  // namespace JEditor
