/*
 * Hands construction from a concept or an object to the fx source row and replaces only its type
 * text and icon.
 */
#include "fx_cuboid/fxsc_item.h"

#include "fx_cuboid/fxsc_builder.h"

namespace JEditor {

FXSCItem::FXSCItem(const J::Concept& concept) : FXSItem(concept) {}
FXSCItem::FXSCItem(const J::Object& object) : FXSItem(object) {}
FXSCItem::~FXSCItem() = default;

QString FXSCItem::typeText() { return QStringLiteral("FxSourceCuboid"); }
// The cast only fits the builder's const pixmap to the return type; callers get the builder's own
// pixmap.
QPixmap* FXSCItem::pixmap() { return const_cast<QPixmap*>(FXSCBuilder::instance().pixmap()); }

}  // namespace JEditor
