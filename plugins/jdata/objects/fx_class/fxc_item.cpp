/*
 * Gives an fx class its tree row, reading the texture from the object and handing children,
 * properties and menu on through the row's helper.
 */
#include "fx_class/fxc_item.h"

#include "fx_source/fx_object_menu.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/markup.h"
#include "jserver/fx_class.h"
#include "jserver/texture.h"

namespace JEditor {

FXCItem::FXCItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
FXCItem::FXCItem(const J::Object& object) : JObjectItemImpl(object) {}
FXCItem::~FXCItem() = default;

void FXCItem::populate() {
  Utils::Vector<J::Concept> concepts;
  {
    BusyMark busy;
    const J::Texture texture = J::FxClass::cast(object()).texture();
    // A texture that fails this test leaves the list empty, and the helper is still given the
    // empty list.
    if (heavyObject(texture)) concepts.add(J::Concept(texture));
  }
  if (helper()) helper()->populate(concepts);
}

bool FXCItem::expandable() { return true; }

void FXCItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> FXCItem::contextMenu(QMenu* menu) { return fxObjectMenu(helper(), menu); }

}  // namespace JEditor
