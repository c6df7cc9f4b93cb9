/*
 * Shows where an instance hangs in the scene graph and moves it when the user picks another group.
 * The constructor prepares the widgets, connects them, decides which are enabled and ends with a
 * first reading through onObjectChanged, which can be called again whenever the instance changes.
 * A chosen group is set on the instance at once, without waiting for the dialog to be applied, and
 * signals then tell the listeners which objects to refresh. The list of geometry builders decides
 * which geometry types the page recognises.
 */
#include "instance/instance_hier_pp_impl.h"

#include <QtCore/QStringList>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jewidgets/markup.h"
#include "jserver/group.h"
#include "utils/exporter_pref.h"

namespace JEditor {

InstanceHierPPImpl::InstanceHierPPImpl(const J::Object& instance,
                                       const Utils::Vector<JObjectItemBuilder*>& geomBuilders, unsigned int options,
                                       bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : InstanceHierPP(parent, name, flags), instance_(J::Instance::cast(instance)), options_(options),
      geomBuilders_(geomBuilders) {
  comboGroup_->setClassType(J::Group::classType());
  comboGroup_->setPropsButtonEnabled(true);
  comboGroup_->setNewButtonEnabled(false);
  comboGroup_->setContext(instance_);
  // The null entry stays choosable: the page refuses it itself for a kind that needs a group, and puts the
  // group back.
  comboGroup_->setAllowNull(true);
  // Has to come before the first reading, which looks for the geometry's type label in this list.
  fillGeomTypes();
  connect(comboGroup_, &ClassCombo::selectionChanged, this, &InstanceHierPPImpl::onGroupSelectionChanged);
  connect(comboGeomType_, &QComboBox::textActivated, this, &InstanceHierPPImpl::onGeomTypeActivated);
  connect(comboGeom_, &ClassCombo::selectionChanged, this, &InstanceHierPPImpl::onGeomSelectionChanged);
  connect(btnLocate_, &QPushButton::clicked, this, &InstanceHierPPImpl::onLocateClicked);

  // Worked out once, so a later change of the exporter preference does not reach a page that is
  // already open.
  const bool editable = sceneGraphEditable();
  // All three conditions must hold. With options 0x2 the group can be chosen, while 0x2 & 0x8 is 0
  // and the geometry widgets stay disabled.
  comboGroup_->setEnabled(!readOnly && (options_ & kGroupChangeable) && editable);
  const bool geomChoosable = !readOnly && (options_ & kGeomChangeable) && editable;
  comboGeomType_->setEnabled(geomChoosable);
  comboGeom_->setEnabled(geomChoosable);
  comboGeom_->setAllowNull((options_ & kNullGeom) && editable);
  comboGeom_->hideBox();
  btnLocate_->setEnabled(true);
  onObjectChanged();
}

InstanceHierPPImpl::~InstanceHierPPImpl() = default;

// The preference overrides everything and spares the creator lookup. Otherwise an instance is
// locked only if its creator is one of the two exporters compared here, as its place in the graph
// comes from the exported scene.
bool InstanceHierPPImpl::sceneGraphEditable() const {
  if (ExporterPref::instance()->allowReparent()) return true;
  BusyMark busy;
  const QString creator = Markup::creatorPackage(instance_);
  return creator != Markup::MaxExporterCreator && creator != Markup::MayaExporterCreator;
}

void InstanceHierPPImpl::fillGeomTypes() {
  comboGeomType_->clear();
  QStringList labels;
  for (unsigned int index = 0; index < geomBuilders_.count(); ++index) labels.append(geomBuilders_[index]->label());
  // Sorting means that a row of the combo is not an index into geomBuilders_, so a type has to be
  // found by its label.
  labels.sort();
  comboGeomType_->addItems(labels);
}

void InstanceHierPPImpl::onObjectChanged() {
  BusyMark busy;
  comboGroup_->setSelection(instance_.group());
  // Kinds without geometry skip this, or they would be warned about a geometry they never have.
  if (!(options_ & kNoGeom)) readGeom();
}

JObjectItemBuilder* InstanceHierPPImpl::builderOfType(unsigned int classType) const {
  for (unsigned int index = 0; index < geomBuilders_.count(); ++index) {
    if (geomBuilders_[index]->classType() == classType) return geomBuilders_[index];
  }
  return nullptr;
}

void InstanceHierPPImpl::readGeom() {
  const J::Geom geom = instance_.geom();
  // The order matters: persistence is asked only of a handle that is already known to be valid.
  if (!geom.valid() || !geom.isPersistent()) {
    comboGeomType_->clear();
    warnOnce(warnedInvalid_, QStringLiteral("Invalid Geom"),
             QStringLiteral("The Geom for this object is invalid, but is expected to be valid. It may have been "
                            "deleted."));
    return;
  }
  JObjectItemBuilder* builder = builderOfType(geom.type());
  if (!builder) {
    warnOnce(warnedUnrecognised_, QStringLiteral("Unrecognised Geom Type"),
             QStringLiteral("The Geom for this object does not have a supported type."));
    comboGeom_->setSelection(J::Object());
    return;
  }
  comboGeomType_->setCurrentIndex(comboGeomType_->findText(builder->label(), Qt::MatchExactly));
  // The class is switched before the selection, since the geometry shown before may have been of
  // another class.
  comboGeom_->setClassType(geom.type());
  comboGeom_->setSelection(geom);
}

// The flag is the caller's own member, so each of the two warnings is counted separately and both
// can appear once.
void InstanceHierPPImpl::warnOnce(bool& warned, const QString& caption, const QString& text) {
  if (warned) return;
  // Set before the message is shown, so a reading that happens while it is open cannot raise the
  // same warning again.
  warned = true;
  Prompter::Message message;
  message.kind = Prompter::Kind::Warning;
  message.caption = caption;
  message.text = text;
  Prompter::current().message(message);
}

void InstanceHierPPImpl::onGroupSelectionChanged(const J::Object& chosen) {
  BusyMark busy;
  // Kept before the move, because afterwards the instance reports only its new group, and the old
  // one must still be signalled or put back.
  const J::Group oldGroup = instance_.group();
  // Also stops the page's own updates: onObjectChanged selects the group the instance already has,
  // so nothing moves if that comes back as a signal.
  if (chosen == oldGroup) return;
  const J::Group target = J::Group::cast(chosen);
  // A chosen object that is not a group casts to an invalid handle and is treated like the null
  // entry.
  if (!target.valid() && !(options_ & kNullGroup)) {
    Prompter::information(nullptr, QStringLiteral("Null Group not permitted"),
                          QStringLiteral("A null Group is not permitted for this Instance type. Please reselect."));
    comboGroup_->setSelection(oldGroup);
    return;
  }
  instance_.setGroup(target);
  // The signals follow the move, so listeners read the new state. Going from A to B reports A, the
  // instance and B, then childrenChanged; going from A to null, where allowed, leaves out B.
  if (oldGroup.valid()) emit objectChanged(oldGroup);
  emit objectChanged(instance_);
  if (target.valid()) emit objectChanged(target);
  emit childrenChanged(instance_);
}

void InstanceHierPPImpl::onGeomTypeActivated(const QString&) {}

void InstanceHierPPImpl::onGeomSelectionChanged(const J::Object&) {}

void InstanceHierPPImpl::onLocateClicked() {
  if (JData* tool = getJData()) tool->locateInstance(instance_);
}

}  // namespace JEditor
