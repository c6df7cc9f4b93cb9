/*
 * Works out which object a pick stands for and fills a menu with entries that act on it.
 * fillControllerMenu adds the object's own entries first, then the creation entries, then those of
 * the registered builders. The entries capture copies of the object or pick and look up the tools
 * again when triggered. What builders hand back goes into the returned RefHolder, which the child
 * creation entries also capture by reference, so the caller has to keep that holder for as long as
 * an entry can still be triggered.
 */
#include "control/controller_menu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "jejwidgets/controller.h"
#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "tree/builders_of.h"
#include "vis/vis_manager_impl.h"

namespace JEditor {

namespace {

// Marked ordinarily: the active marker is the controller's own.
bool isMarked(VisManager& marks, const J::Object& object) {
  // The mark bits can be read only through VisManagerImpl; with another implementation the object
  // counts as unmarked.
  auto* entries = dynamic_cast<VisManagerImpl*>(&marks);
  if (!entries) return false;
  const auto marked = [entries](const Visualisee& shown) {
    return (entries->marks(shown) & VisManagerImpl::kOrdinaryMark) != 0;
  };
  // Instance, group and zone are tried in turn; an object of another class ends with an invalid
  // zone and counts as unmarked.
  if (const J::Instance instance = J::Instance::cast(object); instance.valid()) {
    return marked(InstanceVisualisee(instance));
  }
  if (const J::Group group = J::Group::cast(object); group.valid()) return marked(GroupVisualisee(group));
  const J::Zone zone = J::Zone::cast(object);
  return zone.valid() && marked(ZoneVisualisee(zone));
}

// A cast to the wrong class gives an invalid handle, whose call is skipped, so an object that is
// no instance, group or zone is left as it is.
void mark(VisManager& marks, const J::Object& object, bool on) {
  const J::Instance instance = J::Instance::cast(object);
  if (instance.valid()) marks.visualise(on, 0, instance);
  const J::Group group = J::Group::cast(object);
  if (group.valid()) marks.visualise(on, 0, group, false, false, false);
  const J::Zone zone = J::Zone::cast(object);
  if (zone.valid()) marks.visualise(on, 0, zone, false, false);
}

void addObjectEntries(QMenu& menu, const MenuPick& pick, Controller& controller) {
  const J::Object object = pick.object;
  if (!object.valid()) return;
  QAction* properties = menu.addAction(QStringLiteral("Properties"));
  // The entry stays in the menu but greyed when the builder has no JOIBProperties; a null builder
  // casts to null and is covered too.
  properties->setEnabled(dynamic_cast<JOIBProperties*>(findObjectItemBuilder(object)) != nullptr);
  QObject::connect(properties, &QAction::triggered, [object] {
    if (JData* data = getJData()) data->showProperties(object);
  });
  if (VisManager* marks = getVisManager()) {
    // Read once while the menu is filled, so text and action agree: an entry that reads "Mark"
    // switches the mark on, whatever happened to it in between.
    const bool marked = isMarked(*marks, object);
    QObject::connect(menu.addAction(marked ? QStringLiteral("Unmark") : QStringLiteral("Mark")),
                     &QAction::triggered, [object, marked] {
                       if (VisManager* now = getVisManager()) mark(*now, object, !marked);
                     });
  }
  // With the controller as context object, Qt drops the connection when the controller is
  // destroyed, so the captured reference is not used after that.
  QObject::connect(menu.addAction(QStringLiteral("Set Active")), &QAction::triggered, &controller,
                   [&controller, object] {
                     const J::Instance instance = J::Instance::cast(object);
                     // An instance brings its group along, so both become active; a picked group
                     // changes the active group alone.
                     const J::Group group = instance.valid() ? instance.group() : J::Group::cast(object);
                     if (instance.valid()) controller.setActiveObject(instance);
                     if (group.valid()) controller.setActiveGroup(group);
                   });
}

// Null without a manager or a history; the caller then runs its action without grouping the steps.
Utils::Ref<HistoryContext> historyContext(const char* text) {
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  return history ? history->createContext(text, text) : Utils::Ref<HistoryContext>();
}

void addCreateEntries(QMenu& menu, const MenuPick& pick, RefHolder& holder) {
  for (JOIBCreateAtPickPoint* atPick : buildersOf<JOIBCreateAtPickPoint>(TypeKey::kObjectItem)) {
    // The label comes from the item-builder side of the same object, so a builder without that
    // side gets no entry.
    auto* item = dynamic_cast<JObjectItemBuilder*>(atPick);
    if (!item) continue;
    const QString text = QStringLiteral("Create ") + atPick->pickPointPrefix() + item->label();
    // The builder announces what it makes; whatever steps that takes are one undo step.
    QObject::connect(menu.addAction(text), &QAction::triggered, [atPick, pick, text] {
      const QByteArray stepText = text.toUtf8();
      // Held in a named local so that the context lives until the builder returns; a temporary
      // would be gone before the call below.
      const Utils::Ref<HistoryContext> step = historyContext(stepText.constData());
      atPick->createAtPickPoint(pick.ray, pick.cameraGroup);
    });
  }
  // Child objects need a parent, so a pick that met nothing gets only the pick-point entries from
  // here.
  if (!pick.object.valid()) return;
  JData* data = getJData();
  // Without the scene-data tool nothing counts as writable, and the child entries are greyed.
  const bool writable = data && !data->isReadOnly(pick.object);
  for (JChildItemBuilder* child : buildersOf<JChildItemBuilder>(TypeKey::kChildItem)) {
    if (!child->offersCreation(pick.object.type())) continue;
    QAction* entry = menu.addAction(QStringLiteral("Create ") + child->label());
    entry->setEnabled(writable && child->canCreate());
    QObject::connect(entry, &QAction::triggered, [child, pick, &holder] {
      holder.add(child->createAtPick(pick.ray, pick.cameraGroup).get());
    });
  }
}

// A marker's object goes to the builders as an object; an instance hit where no marker stands goes as the
// pick, which carries what the ray met on it (its shader) besides the instance.
void addBuilderEntries(QMenu& menu, const MenuPick& pick, RefHolder& holder) {
  // A marker is recognised by the object differing from the instance hit. A marker that stands for
  // a group gives the group here and so objectMenuItems; an unmarked instance equals ray.instance
  // and gives pickMenuItems, as does a pick that met nothing.
  const bool marker = pick.object.valid() && pick.object != J::Object(pick.ray.instance);
  for (ControllerMenuItemBuilder* entries : buildersOf<ControllerMenuItemBuilder>(TypeKey::kControllerMenuItem)) {
    const Utils::Ref<RefHolder> kept = marker ? entries->objectMenuItems(pick.ray.instance, pick.object, &menu)
                                              : entries->pickMenuItems(pick.ray, &menu);
    holder.add(kept.get());
  }
}

}  // namespace

J::Object pickedObject(const J::RayInfo& ray) {
  if (!ray.hit || !ray.instance.valid()) return {};
  if (VisManager* marks = getVisManager()) {
    if (const Utils::Ref<Visualiser> marker = marks->visualiser(ray.instance)) {
      const J::Object shown = marker->visualisee();
      // A marker whose object has gone falls through to the hit instance.
      if (shown.valid()) return shown;
    }
  }
  return ray.instance;
}

Utils::Ref<RefHolder> fillControllerMenu(QMenu& menu, const MenuPick& pick, Controller& controller) {
  const Utils::Ref<RefHolder> holder = RefHolder::create();
  addObjectEntries(menu, pick, controller);
  addCreateEntries(menu, pick, *holder);
  addBuilderEntries(menu, pick, *holder);
  return holder;
}

}  // namespace JEditor
