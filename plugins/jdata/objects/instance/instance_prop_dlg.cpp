/*
 * Puts three pages on the same instance into one dialog and keeps them in step with the scene.
 * onObjectChanged asks rereadsFor whether a change matters, then refreshes the base dialog before
 * the pages.
 */
#include "instance/instance_prop_dlg.h"

#include "instance/inst_box_pp_impl.h"
#include "instance/inst_flags_pp_impl.h"
#include "instance/instance_hier_pp_impl.h"
#include "jejwidgets/busy_mark.h"
#include "jserver/geom.h"
#include "jserver/group.h"

namespace JEditor {

InstancePropDlg::InstancePropDlg(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                 unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                                 QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(instance, readOnly, caption, icon, parent, name, modal, flags),
      instance_(J::Instance::cast(instance)) {
  hierarchy_ = new InstanceHierPPImpl(instance_, geomBuilders, options, readOnly, nullptr, "InstanceHierPPImpl",
                                      Qt::WindowFlags());
  addPage(hierarchy_, QStringLiteral("&Scene Graph"));
  flags_ = new InstFlagsPPImpl(instance_, readOnly, nullptr, "InstFlagsPPImpl", Qt::WindowFlags());
  addPage(flags_, QStringLiteral("&Capabilities"));
  box_ = new InstBoxPPImpl(instance_, readOnly, nullptr, "InstBoxPPImpl", Qt::WindowFlags());
  addTab(box_, QStringLiteral("&Box"));
  setHelpPage("J_Data/instance.html");
}

InstancePropDlg::~InstancePropDlg() = default;

bool InstancePropDlg::rereadsFor(const J::Object& changed) const {
  // A change that arrives while the dialog is itself emitting is its own echo, and re-reading then
  // would disturb the page being edited.
  if (changed == instance_) return !emitting();
  BusyMark busy;
  // The group need not be the instance's own: moving one further up also shifts the world box.
  return changed == instance_.geom() || J::Group::cast(changed).valid();
}

void InstancePropDlg::onObjectChanged(const J::Object& object) {
  // An empty object is dropped first, so it is never compared with an instance that has no
  // geometry.
  if (!object.valid() || !rereadsFor(object)) return;
  ObjPropDlg::onObjectChanged(object);
  hierarchy_->onObjectChanged();
  flags_->onObjectChanged();
  box_->onObjectChanged();
}

}  // namespace JEditor
