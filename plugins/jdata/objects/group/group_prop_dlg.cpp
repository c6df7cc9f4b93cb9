/*
 * Assembles the pages of a group's dialog and keeps them in step. Two pages act as sources:
 * re-parenting on the scene-graph page and a new frame on the transform-type page both make the
 * value pages read the group again. Changes from outside arrive in onObjectChanged(), which
 * filters them by zone before refreshing. The source pages must be created first, because the
 * wiring of the value pages connects to them.
 */
#include "group/group_prop_dlg.h"

#include "common/anim2_pp_impl.h"
#include "group/group_hier_pp_impl.h"
#include "group/group_matrix_pp_impl.h"
#include "group/group_orientation_pp_impl.h"
#include "group/group_position_pp_impl.h"
#include "group/group_scale_pp_impl.h"
#include "group/group_transform_pp_impl.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/zone.h"

namespace JEditor {

// Any page type passed here needs the slots onObjectChanged and onChangedTransformRelative, or the
// template does not compile.
template <class Page>
Page* GroupPropDlg::addValuePage(Page* page, const QString& label) {
  connect(hierarchy_, &GroupHierPPImpl::childrenChanged, page, &Page::onObjectChanged);
  connect(transformType_, &GroupTransformPPImpl::changedTransformRelative, page, &Page::onChangedTransformRelative);
  addPage(page, label);
  return page;
}

GroupPropDlg::GroupPropDlg(const J::Object& group, bool readOnly, const QString& caption, const QPixmap* icon,
                           QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(group, readOnly, caption, icon, parent, name, modal, flags), group_(J::Group::cast(group)) {
  hierarchy_ = new GroupHierPPImpl(group_, readOnly, nullptr, "GroupHierPPImpl", Qt::WindowFlags());
  addPage(hierarchy_, QStringLiteral("&Scene Graph"));
  transformType_ = new GroupTransformPPImpl(group_, readOnly, nullptr, "GroupTransformPPImpl", Qt::WindowFlags());
  // Connected before the value pages are, so on childrenChanged the transform-type page is called
  // first; Qt runs slots in the order of their connection.
  connect(hierarchy_, &GroupHierPPImpl::childrenChanged, transformType_, &GroupTransformPPImpl::onChildrenChanged);
  addTab(transformType_, QStringLiteral("&Transform Type"));
  position_ = addValuePage(new GroupPositionPPImpl(group_, readOnly, nullptr, "GroupPositionPPImpl", Qt::WindowFlags()),
                           QStringLiteral("&Position"));
  orientation_ = addValuePage(
      new GroupOrientationPPImpl(group_, readOnly, nullptr, "GroupOrientationPPImpl", Qt::WindowFlags()),
      QStringLiteral("&Orientation"));
  scale_ = addValuePage(new GroupScalePPImpl(group_, readOnly, nullptr, "GroupScalePPImpl", Qt::WindowFlags()),
                        QStringLiteral("&Scale"));
  matrix_ = addValuePage(new GroupMatrixPPImpl(group_, readOnly, nullptr, "GroupMatrixPPImpl", Qt::WindowFlags()),
                         QStringLiteral("&Matrix"));

  bool ownHeart = false;
  {
    BusyMark busy;
    ownHeart = group_.valid() && JAnimHelpers2::animHeart(group_) == group_;
  }
  if (ownHeart) {
    animations_ = new Anim2PPImpl(group_, readOnly, nullptr, "GroupAnimPPImpl", Qt::WindowFlags());
    addTab(animations_, QStringLiteral("&Animations"));
  }
  setHelpPage("J_Data/group.html");
}

GroupPropDlg::~GroupPropDlg() = default;

// An object that is not a group gives an invalid cast and so false. Both zones must be valid, so
// two groups without a zone do not count as sharing one.
bool GroupPropDlg::sameZone(const J::Object& changed) const {
  BusyMark busy;
  const J::Group group = J::Group::cast(changed);
  if (!group.valid()) return false;
  const J::Zone zone = group.zone();
  const J::Zone ownZone = group_.zone();
  return zone.valid() && ownZone.valid() && zone == ownZone;
}

void GroupPropDlg::onObjectChanged(const J::Object& object) {
  // Signals that come back while the dialog is itself emitting are ignored, so an edit made here
  // does not start a refresh of its own pages.
  if (emitting()) return;
  if (object == group_) ObjPropDlg::onObjectChanged(object);
  // Other groups of the zone matter as well, because moving a parent changes this group's position
  // and orientation in the world though the group itself was not edited.
  if (!sameZone(object)) return;
  hierarchy_->onObjectChanged();
  position_->onObjectChanged();
  orientation_->onObjectChanged();
  matrix_->onObjectChanged();
}

}  // namespace JEditor
