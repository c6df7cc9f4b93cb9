// The properties dialog of a group: after "Object", "Scene Graph" (zone, parent, children, instances),
// "Transform Type" (the frame of the next four), "Position", "Orientation", "Scale" and "Matrix", and
// "Animations" for a group that is its own animation heart. A change of any group of its zone made elsewhere
// re-reads the scene-graph, position, orientation and matrix pages.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/group.h"

namespace JEditor {

class Anim2PPImpl;
class GroupHierPPImpl;
class GroupMatrixPPImpl;
class GroupOrientationPPImpl;
class GroupPositionPPImpl;
class GroupScalePPImpl;
class GroupTransformPPImpl;

class GroupPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  GroupPropDlg(const J::Object& group, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
               const char* name, bool modal, Qt::WindowFlags flags);
  ~GroupPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  // The changed group lies in the same zone as this dialog's group.
  bool sameZone(const J::Object& changed) const;
  // Wires a value page to the scene-graph page's re-parenting and the transform-type page's frame.
  template <class Page>
  Page* addValuePage(Page* page, const QString& label);

  J::Group group_;
  GroupHierPPImpl* hierarchy_;
  GroupTransformPPImpl* transformType_;
  GroupPositionPPImpl* position_;
  GroupOrientationPPImpl* orientation_;
  GroupScalePPImpl* scale_;
  GroupMatrixPPImpl* matrix_;
  // Null for a group that is not its own animation heart.
  Anim2PPImpl* animations_ = nullptr;
};

}  // namespace JEditor
