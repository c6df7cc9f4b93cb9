/*
 * Finds how many lights reach each lightable instance of the camera's zone and shows the result as
 * a tree of counts, instances and lights. A refresh looks up the zone first, then walks its groups
 * from the root and files each accepted instance under the row for its count. A changed limit or
 * check box rebuilds the tree from the remembered zone without asking the camera again. The
 * buttons act on the selected row's instance and are set anew after each rebuild, selection change
 * or action that may alter its marker. Closing and destruction share one finishing step, which
 * stores the settings and announces the end.
 */
#include "lightlimit/light_limit_dlg_impl.h"

#include <QtGui/QIcon>
#include <QtWidgets/QHeaderView>

#include "jejwidgets/controller.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/print_manager.h"
#include "jeplugcore/camera_select.h"
#include "jewidgets/dlg_helpers.h"
#include "lightlimit/light_limit_icons.h"
#include "lightlimit/light_limit_items.h"
#include "lightlimit/light_limit_pref.h"

namespace JEditor {

namespace {

// Destroyed when closed; a dialog's title bar with the system menu and the minimise button.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;
// The top of both spin boxes' ranges, so a larger stored preference is cut to 99 when it is
// loaded.
constexpr int kHighestHardLimit = 99;
// A marker of this kind shows the controller's active object.
constexpr unsigned int kActiveMarker = 1;

// Leaves out deleted, transient and internal objects. Validity is tested first because the other
// two questions need an existing object.
bool shown(JData& tool, const J::Object& object) {
  return object.valid() && object.isPersistent() && !tool.isInternal(object);
}

}  // namespace

LightLimitDlgImpl::LightLimitDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : LightLimitDlg(parent, name, false, flags | kWindowFlags) {
  setAttribute(Qt::WA_DeleteOnClose);
  DlgHelpers::addHelp(this, btnHelp_, "J_Data/lightlimitdlg.html");
  if (const QPixmap* icon = lightLimitDialogIcon()) setWindowIcon(QIcon(*icon));
  // Preferences, limits and the first fill come before the connections below, so that setting the
  // widgets does not rebuild the tree again and again.
  readPrefs();
  setLimits();
  listInstances_->header()->setSortIndicatorShown(true);
  listInstances_->header()->setSortIndicator(0, Qt::DescendingOrder);
  onRefresh();
  connect(spinHardLimit_, qOverload<int>(&QSpinBox::valueChanged), this, &LightLimitDlgImpl::onLimitChanged);
  connect(spinAdvisedLimit_, qOverload<int>(&QSpinBox::valueChanged), this, &LightLimitDlgImpl::onLimitChanged);
  connect(chkBelowHard_, &QCheckBox::toggled, this, &LightLimitDlgImpl::onBelowHard);
  connect(chkBelowAdvised_, &QCheckBox::toggled, this, &LightLimitDlgImpl::onBelowAdvised);
  connect(listInstances_, &QTreeWidget::itemSelectionChanged, this, &LightLimitDlgImpl::setWidgetStates);
  connect(btnRefresh_, &QPushButton::clicked, this, &LightLimitDlgImpl::onRefresh);
  connect(btnInstanceProps_, &QPushButton::clicked, this, &LightLimitDlgImpl::onInstanceProps);
  connect(btnGeomProps_, &QPushButton::clicked, this, &LightLimitDlgImpl::onGeomProps);
  connect(btnLocate_, &QPushButton::clicked, this, &LightLimitDlgImpl::onLocate);
  connect(btnSetActive_, &QPushButton::clicked, this, &LightLimitDlgImpl::onSetActive);
  connect(btnPrint_, &QPushButton::clicked, this, &LightLimitDlgImpl::onPrint);
  connect(btnMark_, &QPushButton::clicked, this, &LightLimitDlgImpl::onMark);
  connect(this, &QDialog::finished, this, [this] {
    finish();
    // Deletion waits for the event loop, so the dialog outlives the signal it is still emitting.
    deleteLater();
  });
}

LightLimitDlgImpl::~LightLimitDlgImpl() {
  // Covers a dialog destroyed without finishing, for example along with its parent. The child
  // widgets still exist here, as QWidget's destructor deletes them later, so the settings can
  // still be read.
  finish();
  DlgHelpers::removeHelp(this);
}

// The settings are stored as the dialog finishes, while its widgets still hold them.
void LightLimitDlgImpl::finish() {
  if (closed_) return;
  // Set before the signal goes out, so a receiver that causes another finish() finds the work
  // done.
  closed_ = true;
  writePrefs();
  emit dialogClosed();
}

unsigned int LightLimitDlgImpl::hardLimit() const { return unsigned(spinHardLimit_->value()); }

unsigned int LightLimitDlgImpl::advisedLimit() const { return unsigned(spinAdvisedLimit_->value()); }

// The remembered zone may have been deleted since the last refresh, so it is tested at each use.
J::Zone LightLimitDlgImpl::currentZone() const { return zone_.valid() ? zone_ : J::Zone(); }

bool LightLimitDlgImpl::showBelowHard() const { return chkBelowHard_->isChecked(); }

bool LightLimitDlgImpl::showBelowAdvised() const { return chkBelowAdvised_->isChecked(); }

void LightLimitDlgImpl::readPrefs() {
  const LightLimitPref& prefs = *LightLimitPref::instance();
  // The ranges first, so that neither value is cut by the other's.
  spinHardLimit_->setRange(0, kHighestHardLimit);
  spinAdvisedLimit_->setRange(0, kHighestHardLimit);
  spinHardLimit_->setValue(int(prefs.hardLimit()));
  spinAdvisedLimit_->setValue(int(prefs.advisedLimit()));
  chkBelowHard_->setChecked(prefs.showBelowHardLimit());
  chkBelowAdvised_->setChecked(prefs.showBelowAdvisedLimit());
}

void LightLimitDlgImpl::writePrefs() {
  LightLimitPref& prefs = *LightLimitPref::instance();
  prefs.setHardLimit(hardLimit());
  prefs.setAdvisedLimit(advisedLimit());
  prefs.setShowBelowHardLimit(showBelowHard());
  prefs.setShowBelowAdvisedLimit(showBelowAdvised());
}

// Each box's value bounds the other. With hard 8 and advised 4 the ranges become 4 to 99 and 0 to
// 8. Stored values in the wrong order are settled by the hard limit: with hard 3 and advised 5,
// the new minimum lifts hard to 5, and advised then gets 5 as its maximum.
void LightLimitDlgImpl::setLimits() {
  spinAdvisedLimit_->setMinimum(0);
  spinHardLimit_->setMaximum(kHighestHardLimit);
  spinHardLimit_->setMinimum(spinAdvisedLimit_->value());
  spinAdvisedLimit_->setMaximum(spinHardLimit_->value());
}

void LightLimitDlgImpl::onLimitChanged() {
  setLimits();
  populateInstances();
}

// The zone must come first, since the tree is built from zone_.
void LightLimitDlgImpl::onRefresh() {
  populateZones();
  populateInstances();
}

void LightLimitDlgImpl::populateZones() {
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  const J::Camera camera = cameras ? cameras->activeCamera() : J::Camera();
  // Without a camera or a zone the earlier zone and its texts stay, and the tree is rebuilt for
  // that zone.
  if (!camera.valid()) return;
  const J::Zone zone = camera.group().zone();
  if (!zone.valid()) return;
  zone_ = zone;
  edtCurrentZone_->setText(QString::fromUtf8(static_cast<const char*>(zone.name())));
  edtScopeRadius_->setText(QString::number(cameras->scopeRadius()));
}

void LightLimitDlgImpl::populateInstances() {
  updating_ = true;
  // With sorting on, the tree would re-sort while rows are being added.
  listInstances_->setSortingEnabled(false);
  listInstances_->clear();
  const J::Zone zone = currentZone();
  if (zone.valid()) {
    // Maps a count to its row for this one fill only; the rows belong to the tree and die at the
    // next clear().
    CountItemMap counts;
    addGroup(zone.root(), counts);
  }
  // One sort of the whole tree, the highest count first.
  listInstances_->header()->setSortIndicator(0, Qt::DescendingOrder);
  // Turning sorting on sorts at once by the indicator set above, so a column the user had chosen
  // gives way to the first one at each rebuild.
  listInstances_->setSortingEnabled(true);
  updating_ = false;
  setWidgetStates();
}

void LightLimitDlgImpl::addGroup(const J::Group& group, CountItemMap& counts) {
  JData* tool = getJData();
  if (!tool) return;
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) {
    const J::Group child = J::Group::cast(children.at(i));
    // A group that is not shown takes its whole subtree with it. The root passed in by
    // populateInstances() is not tested itself.
    if (shown(*tool, child)) addGroup(child, counts);
  }
  const J::List instances = group.instances();
  for (unsigned int i = 0; i < instances.size(); ++i) {
    const J::Instance instance = J::Instance::cast(instances.at(i));
    if (shown(*tool, instance) && instance.lightable()) addInstance(instance, counts);
  }
}

void LightLimitDlgImpl::addInstance(const J::Instance& instance, CountItemMap& counts) {
  Utils::Vector<J::Instance> lights;
  const J::List litBy = instance.litBy();
  for (unsigned int i = 0; i < litBy.size(); ++i) {
    const J::Instance light = J::Instance::cast(litBy.at(i));
    // Deleted and transient lights are dropped before counting, so the row's number equals the
    // number of light rows beneath it.
    if (light.valid() && light.isPersistent()) lights.add(light);
  }
  const unsigned int count = lights.count();
  // An unlit instance is never listed, whatever the check boxes say.
  if (count == 0) return;
  // A count equal to a limit is within it. With hard 8 and advised 4, clearing the hard box leaves
  // 9 and more; clearing just the advised box leaves 5 and more.
  if (count <= hardLimit() && !showBelowHard()) return;
  if (count <= advisedLimit() && !showBelowAdvised()) return;
  LightCountItem* row = nullptr;
  // The first instance with a given count creates the row and later ones join it, so no count
  // appears twice.
  if (LightCountItem** filed = counts.find(count)) {
    row = *filed;
  } else {
    row = new LightCountItem(listInstances_, count, *this);
    counts.insert(count, row);
  }
  new LitInstanceItem(row, instance, lights, currentZone());
}

J::Instance LightLimitDlgImpl::selectedInstance() const {
  const QList<QTreeWidgetItem*> selected = listInstances_->selectedItems();
  // Count rows are not IItem, so the cast gives null for them and the buttons go dead.
  const auto* row = selected.isEmpty() ? nullptr : dynamic_cast<const IItem*>(selected.first());
  return row && row->instance().valid() ? row->instance() : J::Instance();
}

void LightLimitDlgImpl::setWidgetStates() {
  const J::Instance instance = selectedInstance();
  const bool any = instance.valid();
  btnInstanceProps_->setEnabled(any);
  btnLocate_->setEnabled(any);
  btnSetActive_->setEnabled(any);
  btnGeomProps_->setEnabled(any && instance.geom().valid());
  btnMark_->setText(QStringLiteral("Mark"));
  btnMark_->setEnabled(any);
  // The marker decides the rest: none leaves "Mark", the active object's marker disables both Mark
  // and Set Active, and another kind turns the button into "Unmark".
  VisManager* marks = any ? getVisManager() : nullptr;
  const Utils::Ref<Visualiser> marker = marks ? marks->findVisualiser(instance) : Utils::Ref<Visualiser>();
  if (!marker) return;
  if (marker->type() == kActiveMarker) {
    btnMark_->setEnabled(false);
    btnSetActive_->setEnabled(false);
  } else {
    btnMark_->setText(QStringLiteral("Unmark"));
  }
}

void LightLimitDlgImpl::onInstanceProps() {
  const J::Instance instance = selectedInstance();
  JData* tool = getJData();
  if (instance.valid() && tool) tool->showProperties(instance, nullptr, false);
}

void LightLimitDlgImpl::onGeomProps() {
  const J::Instance instance = selectedInstance();
  JData* tool = getJData();
  if (instance.valid() && tool) tool->showProperties(instance.geom(), nullptr, false);
}

void LightLimitDlgImpl::onLocate() {
  const J::Instance instance = selectedInstance();
  JData* tool = getJData();
  if (!instance.valid() || !tool) return;
  tool->locateInstance(instance);
  setWidgetStates();
}

void LightLimitDlgImpl::onSetActive() {
  const J::Instance instance = selectedInstance();
  Controller* controller = getController();
  if (!instance.valid() || !controller) return;
  controller->setActiveObject(instance);
  setWidgetStates();
}

void LightLimitDlgImpl::onMark() {
  const J::Instance instance = selectedInstance();
  VisManager* marks = getVisManager();
  if (!instance.valid() || !marks) return;
  const Utils::Ref<Visualiser> marker = marks->findVisualiser(instance);
  // The button is disabled in this state, but the marker may have changed since it was last set.
  if (marker && marker->type() == kActiveMarker) return;
  // Toggles: an unmarked instance gets its group shown, a marked one gets it removed.
  marks->visualise(!marker, 0, instance.group(), false, true, true);
  setWidgetStates();
}

void LightLimitDlgImpl::onBelowHard(bool on) {
  updating_ = true;
  // With the hard box off, counts up to the hard limit are hidden, and the advised limit is never
  // higher, so the advised box would have no effect. updating_ silences its slot meanwhile, which
  // leaves one rebuild instead of two.
  if (!on) chkBelowAdvised_->setChecked(false);
  chkBelowAdvised_->setEnabled(on);
  updating_ = false;
  populateInstances();
}

void LightLimitDlgImpl::onBelowAdvised(bool) {
  if (!updating_) populateInstances();
}

Utils::Vector<QString> LightLimitDlgImpl::printLines() const {
  Utils::Vector<QString> lines;
  for (int i = 0; i < listInstances_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* count = listInstances_->topLevelItem(i);
    lines.add(count->text(0));
    for (int j = 0; j < count->childCount(); ++j) {
      // The static casts rest on the tree's shape: below a count row there are only
      // LitInstanceItem rows, and below those only LightInstanceItem rows, both derived from
      // IItem.
      const auto* lit = static_cast<const IItem*>(count->child(j));
      lines.add(QStringLiteral("    ") + lit->printText());
      for (int k = 0; k < lit->childCount(); ++k) {
        lines.add(QStringLiteral("        ") + static_cast<const IItem*>(lit->child(k))->printText());
      }
    }
    lines.add(QString());
  }
  return lines;
}

void LightLimitDlgImpl::onPrint() {
  Manager* manager = Manager::instance();
  if (const Utils::Ref<PrintManager> printer = manager ? manager->printManager() : Utils::Ref<PrintManager>()) {
    printer->print(printLines());
  }
}

}  // namespace JEditor
