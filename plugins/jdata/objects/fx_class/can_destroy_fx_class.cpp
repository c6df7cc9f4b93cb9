/*
 * Finds the sequences that a deletion of an fx class would touch, by walking every sequence object
 * and searching its entries for the class.
 */
#include "fx_class/can_destroy_fx_class.h"

#include "jejwidgets/busy_mark.h"
#include "jserver/fx_class.h"
#include "jserver/object_iterator.h"

namespace JEditor {

namespace {

bool uses(const J::FxClassSequence& sequence, const J::FxClass& fxClass) {
  const unsigned int count = sequence.size();
  for (unsigned int index = 0; index < count; ++index) {
    // Stopping at the first match is enough, and it makes a sequence using the class three times
    // appear once.
    if (sequence.at(index).fxClass == fxClass) return true;
  }
  return false;
}

}  // namespace

bool canDestroyFxClass(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const J::FxClass fxClass = J::FxClass::cast(object);
  // Anything but an fx class is let through with the list untouched.
  if (!fxClass.valid()) return true;
  BusyMark busy;
  for (J::ObjectIterator all = J::ObjectIterator::create(J::FxClassSequence::classType()); all.valid(); all.next()) {
    const J::FxClassSequence sequence = J::FxClassSequence::cast(all.current());
    if (sequence.valid() && uses(sequence, fxClass)) affected.add(sequence);
  }
  return true;
}

}  // namespace JEditor
