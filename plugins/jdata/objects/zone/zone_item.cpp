/*
 * Shows a zone as a row of the object tree and turns its context menu into actions on the scene.
 * The menu entries are connected to slots that look up their tool when they run, so an entry does
 * nothing if its tool has gone since the menu was built. The mark and unmark slots share visualise
 * and differ in its flags, while the children and the icon come from ZoneBuilder.
 */
#include "zone/zone_item.h"

#include <QtWidgets/QMenu>

#include "common/vis_progress.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/visualiser.h"
#include "jeplugcore/camera_select.h"
#include "zone/zone_builder.h"

namespace JEditor {

namespace {

constexpr unsigned int kZoneEntries =
    JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete | JObjectHelper::kCreate;

}  // namespace

ZoneItem::ZoneItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
ZoneItem::ZoneItem(const J::Object& object) : JObjectItemImpl(object) {}
ZoneItem::~ZoneItem() = default;

J::Zone ZoneItem::zone() { return J::Zone::cast(object()); }

QString ZoneItem::typeText() { return QStringLiteral("Zone"); }

// The cast only fits the builder's const icon to the return type; a caller that altered the pixmap
// would alter the builder's.
QPixmap* ZoneItem::pixmap() { return const_cast<QPixmap*>(ZoneBuilder::instance()->pixmap()); }

void ZoneItem::populate() {
  if (helper()) helper()->populate(ZoneBuilder::instance()->children(object()));
}

bool ZoneItem::rebuildOnOpen() { return true; }
bool ZoneItem::expandable() { return true; }

void ZoneItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> ZoneItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The entries below call slots of this item, so the holder takes it in; the caller has to keep
  // the returned holder while the menu is in use.
  holder->add(this);
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kZoneEntries, 0);
  if (!menu->isEmpty()) menu->addSeparator();
  QAction* view = menu->addAction(QStringLiteral("Put Camera in Zone"));
  view->setEnabled(static_cast<bool>(getCameraSelect()));
  connect(view, &QAction::triggered, this, &ZoneItem::onView);
  menu->addSeparator();
  JData* tool = getJData();
  // One of Show and Hide is offered, and without the scene-data tool it is Hide.
  if (tool && tool->isHidden(zone())) {
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this, &ZoneItem::onShow);
  } else {
    connect(menu->addAction(QStringLiteral("Hide")), &QAction::triggered, this, &ZoneItem::onHide);
  }
  menu->addSeparator();
  addMarkEntries(menu);
  return holder;
}

void ZoneItem::addMarkEntries(QMenu* menu) {
  VisManager* marks = getVisManager();
  // Without a visualiser manager marked is false, so the Mark entries are the ones offered.
  const bool marked = marks && marks->findVisualiser(zone());
  using Slot = void (ZoneItem::*)();
  struct Entry {
    const char* text;
    Slot slot;
  };
  // The two tables must stay the same length: the loop below chooses between them as arrays, and
  // arrays of different sizes would decay to pointers, which a range loop does not accept.
  static const Entry kUnmarks[] = {{"Unmark", &ZoneItem::onUnvisualise},
                                   {"Unmark tree", &ZoneItem::onUnvisualiseHierarchy},
                                   {"Unmark tree + instances", &ZoneItem::onUnvisualiseHierarchyInst}};
  static const Entry kMarks[] = {{"Mark", &ZoneItem::onVisualise},
                                 {"Mark tree", &ZoneItem::onVisualiseHierarchy},
                                 {"Mark tree + instances", &ZoneItem::onVisualiseHierarchyInst}};
  for (const Entry& entry : marked ? kUnmarks : kMarks) {
    connect(menu->addAction(QString::fromUtf8(entry.text)), &QAction::triggered, this, entry.slot);
  }
}

void ZoneItem::visualise(bool mark, bool tree, bool instances) {
  const J::Zone own = zone();
  // The zone handle is captured by value and this item is not captured, so the action does not
  // depend on the row still being there when it runs.
  changeVisualisation([own, mark, tree, instances] {
    if (VisManager* marks = getVisManager()) marks->visualise(mark, 0, own, tree, instances);
  });
}

void ZoneItem::onView() {
  if (const Utils::Ref<CameraSelect> cameras = getCameraSelect()) cameras->setZone(zone(), true);
}

void ZoneItem::onShow() {
  if (JData* tool = getJData()) tool->setVisibility(zone(), true, 0);
}

void ZoneItem::onHide() {
  if (JData* tool = getJData()) tool->setVisibility(zone(), false, 0);
}

// The flags are mark, tree and instances in that order: "Unmark tree" is false, true, false.
void ZoneItem::onVisualise() { visualise(true, false, false); }
void ZoneItem::onVisualiseHierarchy() { visualise(true, true, false); }
void ZoneItem::onVisualiseHierarchyInst() { visualise(true, true, true); }
void ZoneItem::onUnvisualise() { visualise(false, false, false); }
void ZoneItem::onUnvisualiseHierarchy() { visualise(false, true, false); }
void ZoneItem::onUnvisualiseHierarchyInst() { visualise(false, true, true); }

}  // namespace JEditor
