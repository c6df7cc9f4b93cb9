/*
 * Shows an instance's box in six labels. The constructor, a change of the coordinate choice and an
 * outside change notice all lead to onObjectChanged, which reads the box anew and keeps no copy.
 */
#include "instance/inst_box_pp_impl.h"

#include <QtWidgets/QButtonGroup>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/box.h"

namespace JEditor {

namespace {

// Large values switch to an exponent: 1234567 becomes "1.23457e+06", while 0.5 stays "0.5".
QString coordinate(float value) { return QString::number(value, 'g', 6); }

}  // namespace

InstBoxPPImpl::InstBoxPPImpl(const J::Object& instance, bool, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : BoxDisplayPP(parent, name, flags), instance_(J::Instance::cast(instance)) {
  connect(bgCoord_, &QButtonGroup::idClicked, this, &InstBoxPPImpl::onRBClicked);
  onObjectChanged();
}

InstBoxPPImpl::~InstBoxPPImpl() = default;

void InstBoxPPImpl::onObjectChanged() {
  BusyMark busy;
  // Any state other than "local" checked gives the world box.
  const Maths::Box3f box = rbLocalCoord_->isChecked() ? instance_.box() : VisHelpers::instanceBox(instance_);
  lblMinX_->setText(coordinate(box.min.x));
  lblMinY_->setText(coordinate(box.min.y));
  lblMinZ_->setText(coordinate(box.min.z));
  lblMaxX_->setText(coordinate(box.max.x));
  lblMaxY_->setText(coordinate(box.max.y));
  lblMaxZ_->setText(coordinate(box.max.z));
  update();
}

void InstBoxPPImpl::onRBClicked() { onObjectChanged(); }

}  // namespace JEditor
