/*
 * Gives a portal's row its label and icon, and sends both Return and the context menu to the row's
 * helper.
 */
#include "portal/portal_item.h"

#include "common/properties_menu.h"
#include "portal/portal_builder.h"

namespace JEditor {

PortalItem::PortalItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
PortalItem::PortalItem(const J::Object& object) : JObjectItemImpl(object) {}
PortalItem::~PortalItem() = default;

QString PortalItem::typeText() { return QStringLiteral("Portal"); }

// The cast only fits the return type: the pixmap is the builder's shared one and must stay
// unchanged.
QPixmap* PortalItem::pixmap() { return const_cast<QPixmap*>(PortalBuilder::instance()->pixmap()); }

void PortalItem::returnPressed() {
  // Without a helper, Return does nothing.
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> PortalItem::contextMenu(QMenu* menu) { return propertiesMenu(helper(), menu); }

}  // namespace JEditor
