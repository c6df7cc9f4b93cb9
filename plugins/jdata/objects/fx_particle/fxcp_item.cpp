/*
 * Supplies the type text and icon for a particle class's tree row.
 */
#include "fx_particle/fxcp_item.h"

#include "fx_particle/fxcp_builder.h"

namespace JEditor {

FXCPItem::FXCPItem(const J::Concept& concept) : FXCItem(concept) {}
FXCPItem::FXCPItem(const J::Object& object) : FXCItem(object) {}
FXCPItem::~FXCPItem() = default;

QString FXCPItem::typeText() { return QStringLiteral("FxClassParticle"); }

// The cast only fits the return type; the pixmap is shared and must not be modified.
QPixmap* FXCPItem::pixmap() { return const_cast<QPixmap*>(FXCPBuilder::instance().pixmap()); }

}  // namespace JEditor
