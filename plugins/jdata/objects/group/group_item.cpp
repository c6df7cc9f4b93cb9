/*
 * Shows a group as a row of the object tree and carries out the commands of its menu. Name and
 * helper come from the base class, icon and children from the group builder. The markup text is
 * worked out once, on construction, and afterwards only appended to the name. Building the menu
 * reads the present state (zone root, hidden, active, marked) to choose between opposite entries,
 * and the slots behind them fetch the group again when triggered. Where the helper, the visibility
 * tool, the controller or the mark manager is absent, the calls that need it are skipped.
 */
#include "group/group_item.h"

#include <QtWidgets/QMenu>

#include "common/anim_target.h"
#include "common/vis_progress.h"
#include "group/group_builder.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/visualiser.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/playback.h"
#include "jserver/zone.h"
#include "explosion/explode_data_handler.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// The entry masks of the standard entries: an ordinary group's, and a zone root's, which has no creation
// entries and can be neither duplicated nor relocated.
constexpr unsigned int kGroupEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate |
                                       JObjectHelper::kDelete | JObjectHelper::kCreate;
constexpr unsigned int kRootEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;
// kDuplicate stands in both root masks, so the entry is requested and disabled together instead of
// being left out of the menu.
constexpr unsigned int kRootDisabled = JObjectHelper::kDuplicate | JObjectHelper::kRelocate;

// The project-data handlers of the scene tools that keep simulators and explosions.
constexpr const char kSimulations[] = "vesk/core/jdata/simulations";
constexpr const char kExplosions[] = "vesk/core/jdata/explosions";

// Looks for a project-data builder registered under this name. The answer is false, not an error,
// while there is no manager or the manager has no plugin manager.
bool handlerRegistered(const char* name) {
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  return plugins && plugins->findBuilder(QString::fromUtf8(TypeKey::kProjectDataHandler), QString::fromUtf8(name));
}

// The index of the bundle's first entry that moves the group; -1 when none does.
int entryOf(const J::AnimationBundle& bundle, const J::Group& group) {
  const unsigned int count = bundle.entryCount();
  for (unsigned int index = 0; index < count; ++index) {
    J::Group entered;
    unsigned int firstTrack = 0;
    // A result of 0 means the entry was read; one that can't be read is passed over and the search
    // goes on, so the index returned still counts it.
    if (bundle.getEntry(index, entered, firstTrack) == 0 && entered == group) return static_cast<int>(index);
  }
  return -1;
}

}  // namespace

// The markups are read in the body because readMarkup() calls object(), which needs the finished
// base class.
GroupItem::GroupItem(const J::Concept& concept) : JObjectItemImpl(concept) { markup_ = readMarkup(); }

GroupItem::GroupItem(const J::Object& object) : JObjectItemImpl(object) { markup_ = readMarkup(); }

GroupItem::~GroupItem() = default;

J::Group GroupItem::group() { return J::Group::cast(object()); }

// A group outside any zone is not a root, so it gets the ordinary group's menu.
bool GroupItem::isZoneRoot() {
  const J::Group own = group();
  return own.zone().valid() && own.zone().root() == own;
}

// Finds which entry of the heart's bundle moves this group, then gathers the names of the markups
// attached to that entry. No heart, no target for the bundle, or no entry for the group each end
// in a null string, which adds nothing to the row's text.
QString GroupItem::readMarkup() {
  BusyMark busy;
  const J::Group own = group();
  const J::Group heart = JAnimHelpers2::animHeart(own);
  if (!heart.valid()) return QString();
  const J::AnimationBundle bundle = J::AnimationBundle::find(heart.name());
  const AnimTarget target = createAnimTarget(bundle, J::Object());
  const int entry = target ? entryOf(bundle, own) : -1;
  if (entry < 0) return QString();
  QString markup;
  const unsigned int count = target->markupCount();
  for (unsigned int index = 0; index < count; ++index) {
    const char* name = nullptr;
    int transformIndex = -1;
    // A markup refers to its transform by the same index that entryOf() returns. With the group at
    // entry 2 and markups hand on 2, foot on 1 and grip on 2, the result is ", markup: hand,
    // grip".
    if (!target->markup(index, &name, &transformIndex) || transformIndex != entry) continue;
    // The null test picks the introducing form for the first match only; after it the string is no
    // longer null, even if the markup's name was empty.
    markup += (markup.isNull() ? QStringLiteral(", markup: %1") : QStringLiteral(", %1")).arg(QString::fromUtf8(name));
  }
  return markup;
}

// Both parts go into one arg() call, which replaces them in a single pass, so a "%2" inside a
// group's name stays as it is.
QString GroupItem::text() { return QStringLiteral("%1%2").arg(JObjectItemImpl::text(), markup_); }

QString GroupItem::typeText() { return QStringLiteral("Group"); }

// The pixmap is the builder's own and const there; the cast only fits the return type of the row,
// so callers must not alter or delete it.
QPixmap* GroupItem::pixmap() { return const_cast<QPixmap*>(GroupBuilder::instance().pixmap()); }

void GroupItem::populate() {
  if (helper()) helper()->populate(GroupBuilder::instance().children(object()));
}

bool GroupItem::expandable() { return true; }

void GroupItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

// Returns a null reference and leaves the menu untouched when the row has no helper. Otherwise the
// helper's own entries come first, then the standard ones, then those of the group, with
// separators between the blocks.
Utils::Ref<RefHolder> GroupItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The actions added below call slots on this item, so it joins whatever the helper already put
  // into the holder that goes back to the caller.
  holder->add(this);
  if (!menu->isEmpty()) menu->addSeparator();
  const bool root = isZoneRoot();
  helper()->addStandardMenuItems(menu, root ? kRootEntries : kGroupEntries, root ? kRootDisabled : 0);
  if (root) {
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Create Group")), &QAction::triggered, this, &GroupItem::onCreateGroup);
  }
  menu->addSeparator();
  JData* tool = getJData();
  // Without the tool the state is unknown and "Hide" is offered; onHide() then finds no tool
  // either and does nothing.
  if (tool && tool->isHidden(group())) {
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this, &GroupItem::onShow);
  } else {
    connect(menu->addAction(QStringLiteral("Hide")), &QAction::triggered, this, &GroupItem::onHide);
  }
  addActiveEntries(menu);
  addMarkEntries(menu);
  addEffectEntries(menu);
  return holder;
}

// Adds one entry, the opposite of the present state. Without a controller not even the separator
// is added.
void GroupItem::addActiveEntries(QMenu* menu) {
  Controller* controller = getController();
  if (!controller) return;
  menu->addSeparator();
  if (controller->activeGroup() == group()) {
    connect(menu->addAction(QStringLiteral("Unset Active")), &QAction::triggered, this, &GroupItem::onUnsetActive);
  } else {
    connect(menu->addAction(QStringLiteral("Set Active")), &QAction::triggered, this, &GroupItem::onSetActive);
  }
}

void GroupItem::addMarkEntries(QMenu* menu) {
  menu->addSeparator();
  VisManager* marks = getVisManager();
  // One existing mark on the group is enough to offer the four unmark entries; with no mark, or no
  // mark manager, the four mark entries appear.
  const Utils::Ref<Visualiser> shown = marks ? marks->findVisualiser(group()) : Utils::Ref<Visualiser>();
  using Slot = void (GroupItem::*)();
  struct Entry {
    const char* text;
    Slot slot;
  };
  static const Entry kUnmarks[] = {{"Unmark", &GroupItem::onUnvisualise},
                                   {"Unmark + instances", &GroupItem::onUnvisualiseInst},
                                   {"Unmark tree", &GroupItem::onUnvisualiseHierarchy},
                                   {"Unmark tree + instances", &GroupItem::onUnvisualiseHierarchyInst}};
  static const Entry kMarks[] = {{"Mark", &GroupItem::onVisualise},
                                 {"Mark + instances", &GroupItem::onVisualiseInst},
                                 {"Mark tree", &GroupItem::onVisualiseHierarchy},
                                 {"Mark tree + instances", &GroupItem::onVisualiseHierarchyInst}};
  // The controller's own mark on its active group goes only with the controller.
  const bool enabled = !shown || shown->type() != 1;
  // The two tables must keep the same length: the conditional yields an array to loop over only
  // when both arms have the same array type.
  for (const Entry& entry : shown ? kUnmarks : kMarks) {
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, entry.slot);
  }
}

// The entries are greyed rather than left out, both for a zone root and when the handler that
// would make the object is not registered.
void GroupItem::addEffectEntries(QMenu* menu) {
  menu->addSeparator();
  const bool root = isZoneRoot();
  QAction* simulator = menu->addAction(QStringLiteral("Create Simulator"));
  simulator->setEnabled(!root && handlerRegistered(kSimulations));
  connect(simulator, &QAction::triggered, this, &GroupItem::onCreateSimulator);
  QAction* explosion = menu->addAction(QStringLiteral("Create Explosion"));
  explosion->setEnabled(!root && handlerRegistered(kExplosions));
  connect(explosion, &QAction::triggered, this, &GroupItem::onCreateExplosion);
}

// Common path of the eight mark and unmark slots, which differ only in their three flags. The
// group is captured by value, so the change passed to changeVisualisation() does not refer to this
// item, and the instances flag fills both of the last two parameters.
void GroupItem::visualise(bool mark, bool hierarchy, bool instances) {
  const J::Group own = group();
  changeVisualisation([own, mark, hierarchy, instances] {
    if (VisManager* marks = getVisManager()) marks->visualise(mark, 0, own, hierarchy, instances, instances);
  });
}

void GroupItem::onShow() {
  if (JData* tool = getJData()) tool->setVisibility(group(), true, 1);
}

void GroupItem::onHide() {
  if (JData* tool = getJData()) tool->setVisibility(group(), false, 1);
}

void GroupItem::onCreateGroup() {
  if (JData* tool = getJData()) tool->createObject(QStringLiteral("JtMover"), group(), J::Object(), nullptr, false);
}

void GroupItem::onVisualise() { visualise(true, false, false); }
void GroupItem::onVisualiseHierarchy() { visualise(true, true, false); }
void GroupItem::onUnvisualise() { visualise(false, false, false); }
void GroupItem::onUnvisualiseHierarchy() { visualise(false, true, false); }
void GroupItem::onVisualiseInst() { visualise(true, false, true); }
void GroupItem::onVisualiseHierarchyInst() { visualise(true, true, true); }
void GroupItem::onUnvisualiseInst() { visualise(false, false, true); }
void GroupItem::onUnvisualiseHierarchyInst() { visualise(false, true, true); }

void GroupItem::onSetActive() {
  if (Controller* controller = getController()) controller->setActiveGroup(group());
}

// Passing a default-constructed group is how the active group is cleared.
void GroupItem::onUnsetActive() {
  if (Controller* controller = getController()) controller->setActiveGroup(J::Group());
}

void GroupItem::onCreateSimulator() {
  SimDataHandler* handler = SimDataHandler::instance();
  const Utils::Ref<Simulation> simulation = handler->createSimulation();
  // The group is set before the properties are shown, so they open on a simulation that already
  // has it; onCreateExplosion() keeps the same order.
  simulation->setGroup(group());
  handler->showProperties(simulation.get(), projectReadOnly(), false);
}

void GroupItem::onCreateExplosion() {
  ExplodeDataHandler* handler = ExplodeDataHandler::instance();
  const Utils::Ref<Explosion> explosion = handler->createExplosion();
  explosion->setGroup(group());
  handler->showProperties(explosion.get(), projectReadOnly(), false);
}

}  // namespace JEditor
