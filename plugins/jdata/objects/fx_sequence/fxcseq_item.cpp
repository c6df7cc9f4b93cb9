/*
 * Shows a sequence as a tree row, taking its icon and child list from the sequence builder so that
 * both are defined in one place.
 */
#include "fx_sequence/fxcseq_item.h"

#include "fx_source/fx_object_menu.h"
#include "fx_sequence/fxcseq_builder.h"

namespace JEditor {

FXCSeqItem::FXCSeqItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
FXCSeqItem::FXCSeqItem(const J::Object& object) : JObjectItemImpl(object) {}
FXCSeqItem::~FXCSeqItem() = default;

QString FXCSeqItem::typeText() { return QStringLiteral("FxClassSequence"); }

QPixmap* FXCSeqItem::pixmap() { return const_cast<QPixmap*>(FXCSeqBuilder::instance().pixmap()); }

void FXCSeqItem::populate() {
  // Without a helper there is nothing to fill, so the child list is not even computed.
  if (helper()) helper()->populate(FXCSeqBuilder::instance().children(object()));
}

// True for an empty sequence as well; the uses are not looked at here.
bool FXCSeqItem::expandable() { return true; }

void FXCSeqItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> FXCSeqItem::contextMenu(QMenu* menu) { return fxObjectMenu(helper(), menu); }

}  // namespace JEditor
