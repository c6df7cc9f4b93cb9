/*
 * Shows where a group stands in the scene graph and lets the user give it another parent. One
 * refill routine loads the choosers and both lists, and each list has a vector of handles in the
 * same order, through which a selected row leads back to its object. A new parent passes through
 * the checks and the placement question before the group is changed. Signals then tell listeners
 * about the old parent, the group and the new parent. A flag separates the page's own selections
 * in the parent chooser from the user's.
 */
#include "group/group_hier_pp_impl.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "common/open_properties.h"
#include "exporter_pref.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jserver/zone.h"
#include "unknown_builder.h"

namespace JEditor {

namespace {

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// A sheet with lines of text: the buttons that open the selected row's properties.
QIcon propertiesIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(2, 1, 11, 13);
  painter.setPen(QColor(0, 0, 160));
  // Draws four lines of text, at y = 4, 6, 8 and 10.
  for (int y = 4; y <= 11; y += 2) painter.drawLine(4, y, 11, y);
  return QIcon(pixmap);
}

// Without a tool no object can be recognised as internal, so only validity and persistence decide.
bool listable(const J::Object& object, JData* tool) {
  return object.valid() && object.isPersistent() && !(tool && tool->isInternal(object));
}

// An object whose class has no builder gets the icon of the unknown builder; the result may be
// null, and the caller tests for that.
const QPixmap* iconOf(const J::Object& object) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  if (!builder) builder = &UnknownBuilder::instance();
  return builder->pixmap();
}

}  // namespace

GroupHierPPImpl::GroupHierPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : GroupHierarchyPP(parent, name, flags), group_(J::Group::cast(group)) {
  comboZone_->setClassType(J::Zone::classType());
  comboZone_->setPropsButtonEnabled(true);
  comboZone_->setNewButtonEnabled(false);
  comboParent_->setClassType(J::Group::classType());
  comboParent_->setPropsButtonEnabled(true);
  comboParent_->setNewButtonEnabled(false);
  const QIcon icon = propertiesIcon();
  btnGroupProps_->setIcon(icon);
  btnInstanceProps_->setIcon(icon);

  connect(comboParent_, &ClassCombo::selectionChanged, this, &GroupHierPPImpl::onParentSelectionChanged);
  connect(btnGroupProps_, &QPushButton::clicked, this, &GroupHierPPImpl::onGroupPropsClicked);
  connect(btnInstanceProps_, &QPushButton::clicked, this, &GroupHierPPImpl::onInstancePropsClicked);
  connect(btnLocate_, &QPushButton::clicked, this, &GroupHierPPImpl::onLocateClicked);
  connect(listGroups_, &QListWidget::itemSelectionChanged, this, &GroupHierPPImpl::onGroupSelectionChanged);
  connect(listInstances_, &QListWidget::itemSelectionChanged, this, &GroupHierPPImpl::onInstanceSelectionChanged);

  // The lists stay usable on a read-only page, since selecting a row changes nothing; the parent
  // chooser alone depends on the read-only state.
  comboParent_->setEnabled(parentChangeable(readOnly));
  comboZone_->setEnabled(false);
  listGroups_->setEnabled(true);
  listInstances_->setEnabled(true);
  btnGroupProps_->setEnabled(false);
  btnInstanceProps_->setEnabled(false);
  // The first fill comes last, when the choosers know their class types and the signals are
  // connected.
  onObjectChanged();
}

GroupHierPPImpl::~GroupHierPPImpl() = default;

// Three rules are tried in turn: a read-only page and a zone's root are refused outright, and an
// exporter's group is refused unless the preference allows reparenting.
bool GroupHierPPImpl::parentChangeable(bool readOnly) const {
  if (readOnly) return false;
  BusyMark busy;
  const J::Zone zone = group_.zone();
  if (zone.valid() && group_ == zone.root()) return false;
  return ExporterPref::instance()->allowReparent() || !madeByExporter(group_);
}

void GroupHierPPImpl::onObjectChanged() {
  BusyMark busy;
  JData* tool = getJData();
  comboZone_->setSelection(group_.zone());
  showParent(group_.parent());

  listGroups_->clear();
  // The vector is emptied and refilled together with its list; were only one of them changed, a
  // row would open the wrong object.
  childRows_.clear();
  const J::List children = group_.children(0);
  for (unsigned int index = 0; index < children.size(); ++index) {
    const J::Object child = children.at(index);
    // A skipped child enters neither the list nor the vector, so row numbers still match: if the
    // second of three children is skipped, the third is row 1 in both.
    if (!listable(child, tool)) continue;
    const QString name = nameOf(child);
    listGroups_->addItem(name.isEmpty() ? QStringLiteral("<unnamed>") : name);
    childRows_.push_back(J::Group::cast(child));
  }
  // The refill has dropped the selection, so there is no row whose properties could be opened.
  btnGroupProps_->setEnabled(false);

  listInstances_->clear();
  instanceRows_.clear();
  const J::List instances = group_.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) {
    const J::Object instance = instances.at(index);
    if (!listable(instance, tool)) continue;
    // Constructing the item with the list as its parent appends it there and gives the list
    // ownership.
    auto* row = new QListWidgetItem(nameOf(instance), listInstances_);
    if (const QPixmap* icon = iconOf(instance)) row->setIcon(QIcon(*icon));
    instanceRows_.push_back(instance);
  }
  btnInstanceProps_->setEnabled(false);
}

void GroupHierPPImpl::showParent(const J::Group& parent) {
  // The flag must surround the selection, because the chooser may report it at once and
  // onParentSelectionChanged would treat it as the user's choice.
  loading_ = true;
  comboParent_->setSelection(parent);
  loading_ = false;
}

void GroupHierPPImpl::onGroupSelectionChanged() { btnGroupProps_->setEnabled(listGroups_->currentRow() != -1); }

void GroupHierPPImpl::onInstanceSelectionChanged() {
  btnInstanceProps_->setEnabled(listInstances_->currentRow() != -1);
}

void GroupHierPPImpl::onGroupPropsClicked() {
  const int row = listGroups_->currentRow();
  // Covers both the -1 of an empty selection and a row beyond the stored handles.
  if (row < 0 || row >= static_cast<int>(childRows_.size())) return;
  const J::Group& child = childRows_[row];
  if (JData* tool = getJData()) tool->showProperties(child.type(), child, nullptr, false);
}

void GroupHierPPImpl::onInstancePropsClicked() {
  const int row = listInstances_->currentRow();
  if (row < 0 || row >= static_cast<int>(instanceRows_.size())) return;
  openPropertiesOf(instanceRows_[row]);
}

void GroupHierPPImpl::onLocateClicked() {
  if (JData* tool = getJData()) tool->locateGroup(group_);
}

// Guards against a loop in the scene graph, which would arise if a group were hung below itself or
// one of its descendants.
bool GroupHierPPImpl::isOwnOrDescendant(const J::Object& chosen) const {
  if (chosen == group_) return true;
  const J::List descendants = group_.children(32767);
  for (unsigned int index = 0; index < descendants.size(); ++index) {
    if (descendants.at(index) == chosen) return true;
  }
  return false;
}

GroupHierPPImpl::Placement GroupHierPPImpl::askPlacement() {
  Prompter::Message question;
  question.kind = Prompter::Kind::Information;
  question.caption = QStringLiteral("Keep world location ?");
  question.text =
      QStringLiteral("Do you want to retain the same world location or relative location for this Group ?");
  question.buttons = {QStringLiteral("&World"), QStringLiteral("&Relative"), QStringLiteral("&Cancel")};
  // Indices follow the order of the buttons: 0 is World, the default, and 2 is Cancel, the answer
  // to Escape.
  question.defaultButton = 0;
  question.escapeButton = 2;
  switch (Prompter::current().message(question)) {
    case 0:
      return Placement::World;
    case 1:
      return Placement::Relative;
    // Every answer other than the first two counts as Cancel, so an unexpected result moves
    // nothing.
    default:
      return Placement::Cancel;
  }
}

// Expects the group to be inside a zone, which the caller checks before offering this choice.
// Position and orientation are carried over; the scale is not touched.
void GroupHierPPImpl::moveKeepingWorldPlace(const J::Group& parent) {
  const J::Group oldRoot = group_.zone().root();
  // Both values must be read before the parent changes, because afterwards they would describe the
  // new place. A group 5 along x from the root, moved under an unrotated, unscaled parent at 2,
  // ends with an offset of 3 and still stands at 5.
  const Maths::Vec3<float> position = group_.position(oldRoot);
  const Maths::Quat4f orientation = group_.orientation(oldRoot);
  group_.setParent(parent);
  // The zone is read again because the new parent may belong to a different one; the old numbers
  // then apply relative to that zone's root.
  const J::Zone zone = group_.zone();
  const J::Group root = zone.valid() ? zone.root() : J::Group();
  group_.setPosition(position, root);
  group_.setOrientation(orientation, root);
}

// Tests the choice, asks about the placement, then reparents and announces. Each refusal puts the
// old parent back into the chooser, so the page does not show a parent the group does not have.
void GroupHierPPImpl::onParentSelectionChanged(const J::Object& chosen) {
  if (loading_) return;
  BusyMark busy;
  const J::Group oldParent = group_.parent();
  // Choosing the present parent again ends here, without a question or a signal.
  if (chosen == oldParent) return;
  if (isOwnOrDescendant(chosen)) {
    Prompter::information(nullptr, QStringLiteral("Bad parent group"),
                          QStringLiteral("You can't set the parent to be this Group or any of its children."));
    showParent(oldParent);
    return;
  }
  const J::Group target = J::Group::cast(chosen);
  // Leaving every group, or a group outside every zone, has no world place to keep: no question then.
  const Placement placement = chosen.valid() && group_.zone().valid() ? askPlacement() : Placement::Relative;
  if (placement == Placement::Cancel) {
    showParent(oldParent);
    return;
  }
  // Only now, so that a cancelled choice announces no change and leaves the file unmarked.
  emit objectChanged(oldParent);
  if (placement == Placement::World) {
    moveKeepingWorldPlace(target);
  } else {
    group_.setParent(target);
  }
  // Moving A from B to C thus announces B before the move, then A and C after it, and last that
  // the children of A changed. The new parent is read back from the group, not taken from the
  // choice.
  emit objectChanged(group_);
  emit objectChanged(group_.parent());
  emit childrenChanged(group_);
}

}  // namespace JEditor
