#include "fx_source/fxs_item.h"

#include <QtWidgets/QMenu>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/markup.h"
#include "jserver/fx_source.h"

namespace JEditor {

namespace {

constexpr unsigned int kFxObjectEntries =
    JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete | JObjectHelper::kCreate;

}  // namespace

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

bool FXSItem::expandable() { return true; }

void FXSItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> FXSItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kFxObjectEntries, 0);
  return holder;
}

}  // namespace JEditor
