/*
 * Ties an instance's tree row to a context menu whose actions come back to the item's own slots.
 * contextMenu lets the helper fill the menu first, then appends entries chosen from the state at
 * that moment: hidden or not, active or not, marked or not. The slots for these look up the data
 * tool, the controller or the mark manager afresh and do nothing where it is absent. The returned
 * holder keeps the items behind the menu, so the caller needs to hold it as long as the menu is in
 * use.
 */
#include "instance/instance_item_base.h"

#include <QtWidgets/QMenu>

#include "common/vis_progress.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jemanager/visualiser.h"
#include "jewidgets/markup.h"
#include "jserver/group.h"
#include "jserver/light.h"
#include "jserver/list.h"
#include "jserver/scope.h"

namespace JEditor {

namespace {

constexpr unsigned int kCreatableEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate |
                                           JObjectHelper::kDelete | JObjectHelper::kCreate;

// The persistent light instances among those whose lights reach the instance.
unsigned int lightsOn(const J::Instance& instance) {
  BusyMark busy;
  const J::Scope scope = J::Scope::create(instance.group(), 1);
  const J::List lights = instance.litBy();
  unsigned int count = 0;
  // An entry counts when it is persistent, is an instance and has a light as its geometry. Three
  // entries, one of them transient and one with another kind of geometry, give 1.
  for (unsigned int index = 0; index < lights.size(); ++index) {
    const J::Object entry = lights.at(index);
    const J::Instance light = J::Instance::cast(entry);
    if (entry.isPersistent() && light.valid() && J::Light::cast(light.geom()).valid()) ++count;
  }
  return count;
}

}  // namespace

InstanceItemBase::InstanceItemBase(const J::Concept& concept) : JObjectItemImpl(concept) {}
InstanceItemBase::InstanceItemBase(const J::Object& object) : JObjectItemImpl(object) {}
InstanceItemBase::~InstanceItemBase() = default;

J::Instance InstanceItemBase::instance() { return J::Instance::cast(object()); }

// The children come from the builder found for the object's class; without a helper or a builder
// the row simply gets none.
void InstanceItemBase::populate() {
  JObjectItemBuilder* builder = findObjectItemBuilder(object());
  if (helper() && builder) helper()->populate(builder->children(object()));
}

// True even when populate would add nothing, so that asking costs no search for children.
bool InstanceItemBase::expandable() { return true; }

void InstanceItemBase::returnPressed() {
  if (helper()) helper()->showProperties();
}

// Gives an empty reference, and leaves the menu untouched, when the item has no helper; callers
// have to allow for that.
Utils::Ref<RefHolder> InstanceItemBase::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The actions below are connected to slots of this item, so it has to stay referenced while the
  // menu can still trigger them.
  holder->add(this);
  if (!menu->isEmpty()) menu->addSeparator();
  // Kinds that are not created from the tree get the properties entry alone, without duplicate,
  // delete or create.
  helper()->addStandardMenuItems(menu, isCreatable() ? kCreatableEntries : JObjectHelper::kProperties, 0);
  addVisibilityEntry(menu);
  addActiveEntry(menu);
  addMarkEntries(menu);
  if (instance().lightable()) {
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Calculate # lights")), &QAction::triggered, this,
            &InstanceItemBase::onCalcNumLights);
  }
  addGeomMenu(menu, *holder);
  return holder;
}

void InstanceItemBase::addVisibilityEntry(QMenu* menu) {
  menu->addSeparator();
  JData* tool = getJData();
  // Without the data tool nothing can be known as hidden, so the menu falls through to Hide.
  if (tool && tool->isHidden(object())) {
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this, &InstanceItemBase::onShow);
    return;
  }
  QAction* hide = menu->addAction(QStringLiteral("Hide"));
  const J::Instance shown = instance();
  // Hide is greyed only for an instance that is both disabled and not intersectable. A disabled
  // one that can still be picked keeps the entry.
  hide->setEnabled(!shown.disabled() || shown.intersectable());
  connect(hide, &QAction::triggered, this, &InstanceItemBase::onHide);
}

void InstanceItemBase::addActiveEntry(QMenu* menu) {
  Controller* controller = getController();
  if (!controller) return;
  menu->addSeparator();
  // Compares the instances themselves, so just one of the two entries appears, and Unset Active is
  // offered only while this very instance is the active one.
  if (controller->activeObject() != instance()) {
    connect(menu->addAction(QStringLiteral("Set Active")), &QAction::triggered, this, &InstanceItemBase::onSetActive);
  } else {
    connect(menu->addAction(QStringLiteral("Unset Active")), &QAction::triggered, this,
            &InstanceItemBase::onUnsetActive);
  }
}

void InstanceItemBase::addMarkEntries(QMenu* menu) {
  menu->addSeparator();
  VisManager* marks = getVisManager();
  // Without a mark manager the reference is empty and the menu offers the two Mark entries, whose
  // slots then do nothing.
  const Utils::Ref<Visualiser> shown = marks ? marks->findVisualiser(instance()) : Utils::Ref<Visualiser>();
  if (shown) {
    QAction* unmark = menu->addAction(QStringLiteral("Unmark"));
    // A visualiser of type 1 cannot be removed from here: the entry is shown but greyed. setMarked
    // passes 0 to the manager for marking and unmarking alike.
    unmark->setEnabled(shown->type() != 1);
    connect(unmark, &QAction::triggered, this, &InstanceItemBase::onUnvisualise);
    return;
  }
  connect(menu->addAction(QStringLiteral("Mark")), &QAction::triggered, this, &InstanceItemBase::onVisualise);
  connect(menu->addAction(QStringLiteral("Mark Instance only")), &QAction::triggered, this,
          &InstanceItemBase::onVisualiseInst);
}

// The geometry item stays in the holder while the menu is open; an empty submenu stays a hidden child.
void InstanceItemBase::addGeomMenu(QMenu* menu, RefHolder& holder) {
  const J::Geom geom = instance().geom();
  if (!heavyObject(geom)) return;
  menu->addSeparator();
  JObjectItemBuilder* builder = findObjectItemBuilder(geom);
  if (!builder) return;
  const Utils::Ref<TreeItem> item = builder->createConceptItem(geom);
  if (!item) return;
  // Owned by the outer menu, so the early return for an empty submenu leaks nothing.
  auto* submenu = new QMenu(menu);
  const Utils::Ref<RefHolder> geomHolder = item->contextMenu(submenu);
  if (submenu->isEmpty()) return;
  submenu->setTitle(QStringLiteral("%1 %2").arg(item->typeText(), item->text()));
  menu->addMenu(submenu);
  // Both local references end with this method, while the submenu's actions still lead to the
  // geometry's item. The inner holder can be empty, as contextMenu gives none for an item without
  // a helper.
  holder.add(item.get());
  if (geomHolder) holder.add(geomHolder.get());
}

void InstanceItemBase::setMarked(bool on, bool withGroup, bool withGeom) {
  const J::Instance own = instance();
  if (!own.valid()) return;
  // The handle and the flags are captured by value, so the change does not depend on this item and
  // works on the instance as it was at the call.
  changeVisualisation([own, on, withGroup, withGeom] {
    VisManager* marks = getVisManager();
    if (!marks) return;
    marks->visualise(on, 0, own);
    const J::Group group = own.group();
    if (group.valid() && withGroup) marks->visualise(on, 0, group, false, false, false);
    const J::Geom geom = own.geom();
    // The instance goes along with the geometry, which other instances may share, so that the mark
    // concerns the geometry as placed here.
    if (geom.valid() && withGeom) marks->visualise(on, 0, geom, own);
  });
}

void InstanceItemBase::onShow() { setVisibility(true); }
void InstanceItemBase::onHide() { setVisibility(false); }

void InstanceItemBase::setVisibility(bool visible) {
  if (JData* tool = getJData()) tool->setVisibility(object(), visible, 0);
}

void InstanceItemBase::onSetActive() {
  if (Controller* controller = getController()) controller->setActiveObject(instance());
}

void InstanceItemBase::onUnsetActive() {
  // An empty instance clears whatever is active; there is no check here that it is this one, since
  // the menu offers the entry only then.
  if (Controller* controller = getController()) controller->setActiveObject(J::Instance());
}

void InstanceItemBase::onVisualise() { setMarked(true, true, true); }
void InstanceItemBase::onVisualiseInst() { setMarked(true, false, false); }
// Unmarking takes in the group and the geometry too, even when the mark was made by
// onVisualiseInst for the instance alone.
void InstanceItemBase::onUnvisualise() { setMarked(false, true, true); }

void InstanceItemBase::onCalcNumLights() {
  const J::Instance counted = instance();
  if (!counted.valid()) return;
  // The lights are counted before the message opens, so the busy mark inside lightsOn has ended by
  // the time the user reads the result.
  Prompter::information(nullptr, QStringLiteral("Light Count"),
                        QStringLiteral("Instance %1 has %2 lights on it")
                            .arg(QString::fromUtf8(static_cast<const char*>(counted.name())))
                            .arg(lightsOn(counted)));
}

}  // namespace JEditor
