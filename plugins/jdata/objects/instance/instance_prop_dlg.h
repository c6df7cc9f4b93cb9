// The properties dialog of a plain instance and the base of the dialogs of every instance kind: after the
// "Object" tab, "Scene Graph" (its group and geometry), "Capabilities" (its own flags, as far as its geometry
// offers them) and "Box" (local or world). A plain instance's dialog re-reads for a change of its instance
// made elsewhere, of its geometry, or of any group (its own group changes included); a derived dialog binds its
// own help page, appends its own pages with addPage and calls onObjectChanged of this base only for changes of
// its own instance made elsewhere.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/instance.h"
#include "jutils/vector.h"

namespace JEditor {

class InstBoxPPImpl;
class InstFlagsPPImpl;
class InstanceHierPPImpl;
class JObjectItemBuilder;

class InstancePropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  // The geometry builders are those whose geometries the instance kind accepts; the options are the scene-graph
  // page's bits (InstanceHierPPImpl::Option).
  InstancePropDlg(const J::Object& instance, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                  unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                  const char* name, bool modal, Qt::WindowFlags flags);
  ~InstancePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 protected:
  const J::Instance& instance() const { return instance_; }

 private:
  bool rereadsFor(const J::Object& changed) const;

  J::Instance instance_;
  InstanceHierPPImpl* hierarchy_;
  InstFlagsPPImpl* flags_;
  InstBoxPPImpl* box_;
};

}  // namespace JEditor
