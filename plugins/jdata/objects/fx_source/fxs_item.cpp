/*
 * Gives a source's tree row its behaviour, reading the sequence from the source each time the row
 * is filled and passing the rest to the helper, if there is one.
 */
#include "fx_source/fxs_item.h"

#include "fx_source/fx_object_menu.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/markup.h"
#include "jserver/fx_source.h"

namespace JEditor {

FXSItem::FXSItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
FXSItem::FXSItem(const J::Object& object) : JObjectItemImpl(object) {}
FXSItem::~FXSItem() = default;

void FXSItem::populate() {
  Utils::Vector<J::Concept> concepts;
  {
    BusyMark busy;
    const J::FxClassSequence sequence = J::FxSource::cast(object()).fxClassSequence();
    if (heavyObject(sequence)) concepts.add(J::Concept(sequence));
  }
  if (helper()) helper()->populate(concepts);
}

// Answers without looking at the sequence, so an opened row may turn out to have no child.
bool FXSItem::expandable() { return true; }

void FXSItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> FXSItem::contextMenu(QMenu* menu) { return fxObjectMenu(helper(), menu); }

}  // namespace JEditor
