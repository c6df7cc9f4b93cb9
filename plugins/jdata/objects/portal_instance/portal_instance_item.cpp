/*
 * Provides the tree row of a portal instance and the menu command that switches its pair.
 * contextMenu() offers the one command that fits the present state; its slot calls switchPair(),
 * which opens a history context and runs setPortalActive() for the portal and then for its
 * neighbour. setPortalActive() tracks the properties around the change, files an undo item if they
 * differ and tells the tool.
 */
#include "portal_instance/portal_instance_item.h"

#include <QtWidgets/QMenu>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "portal_instance/portal_instance_builder.h"

namespace JEditor {

namespace {

// Gives an empty reference when there is no manager, so callers test it and still switch the
// portal without undo.
Utils::Ref<HistoryManager> historyManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
}

}  // namespace

PortalInstanceItem::PortalInstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
PortalInstanceItem::PortalInstanceItem(const J::Object& object) : InstanceItemBase(object) {}
PortalInstanceItem::~PortalInstanceItem() = default;

QString PortalInstanceItem::typeText() { return QStringLiteral("PortalInstance"); }

// The base signature wants a non-const pointer, but this is the builder's shared icon, so callers
// must not modify it.
QPixmap* PortalInstanceItem::pixmap() { return const_cast<QPixmap*>(PortalInstanceBuilder::instance().pixmap()); }

bool PortalInstanceItem::isCreatable() { return false; }

Utils::Ref<RefHolder> PortalInstanceItem::contextMenu(QMenu* menu) {
  const Utils::Ref<RefHolder> holder = InstanceItemBase::contextMenu(menu);
  // Separates the command from the base entries, and is left out when the base added none.
  if (!menu->isEmpty()) menu->addSeparator();
  if (J::PortalInstance::cast(object()).active()) {
    connect(menu->addAction(QStringLiteral("Deactivate portal pair")), &QAction::triggered, this,
            &PortalInstanceItem::onUnsetPortalActive);
  } else {
    connect(menu->addAction(QStringLiteral("Activate portal pair")), &QAction::triggered, this,
            &PortalInstanceItem::onSetPortalActive);
  }
  return holder;
}

void PortalInstanceItem::onSetPortalActive() { switchPair(true); }
void PortalInstanceItem::onUnsetPortalActive() { switchPair(false); }

void PortalInstanceItem::switchPair(bool active) {
  J::PortalInstance portal = J::PortalInstance::cast(object());
  if (!portal.valid()) return;
  const QString name = QString::fromUtf8(static_cast<const char*>(portal.name()));
  const QString step = active ? QStringLiteral("Activate Portal Pair") : QStringLiteral("Deactivate Portal Pair");
  const Utils::Ref<HistoryManager> history = historyManager();
  const QByteArray undoText = step.toUtf8();
  // For a portal named Door the undo text is "Activate Portal Pair" and the redo text "Activate
  // Portal Pair 'Door'".
  const QByteArray redoText = QStringLiteral("%1 '%2'").arg(step, name).toUtf8();
  // Held until the function returns, so that the undo items of both portals fall into the one
  // context.
  const Utils::Ref<HistoryContext> context =
      history ? history->createContext(undoText.constData(), redoText.constData()) : Utils::Ref<HistoryContext>();
  setPortalActive(portal, active);
  J::PortalInstance neighbour = portal.neighbour();
  // A portal without a neighbour is switched alone.
  if (neighbour.valid()) setPortalActive(neighbour, active);
}

void PortalInstanceItem::setPortalActive(J::PortalInstance& portal, bool active) {
  const Utils::Ref<JData> tool(getJData());
  BusyMark busy;
  // Tracking must start before setActive(), or the old state would be lost; finish() below then
  // tells whether anything changed. Activating an already active portal therefore adds no undo
  // item.
  const Utils::Ref<JObjectPropsHistory> undo =
      tool ? tool->trackPropertyChanges(portal) : Utils::Ref<JObjectPropsHistory>();
  portal.setActive(active);
  if (undo && undo->finish()) {
    if (const Utils::Ref<HistoryManager> history = historyManager()) history->add(undo);
  }
  // Reported even when no undo item was added.
  if (tool) tool->onObjectChanged(portal);
}

}  // namespace JEditor
