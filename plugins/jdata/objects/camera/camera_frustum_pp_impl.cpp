/*
 * Carries values between three sliders and the page's own camera handle. onObjectChanged copies
 * the camera into the sliders; the onChanged slots write a slider's value back and emit
 * objectChanged. They first compare with what the camera holds, so a slider signal that carries
 * the camera's own value writes and announces nothing.
 */
#include "camera/camera_frustum_pp_impl.h"

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/j_camera_helpers.h"

namespace JEditor {

namespace {

bool sameScreen(const Maths::Box2<float>& a, const Maths::Box2<float>& b) {
  return sameFloat(a.x0, b.x0) && sameFloat(a.y0, b.y0) && sameFloat(a.x1, b.x1) && sameFloat(a.y1, b.y1);
}

}  // namespace

CameraFrustumPPImpl::CameraFrustumPPImpl(const J::Camera& camera, bool readOnly, QWidget* parent,
                                         const char* name, Qt::WindowFlags flags)
    : CameraFrustumPP(parent, name, flags), camera_(camera) {
  fssFrontClip_->setup(0.01f, 10000.0f, -3, 6, 0);
  fssFarClip_->setup(0.0f, 10000.0f, -3, 6, 2);
  fssFOV_->setup(2.0f, 178.0f, 0, 3, 3);
  connect(fssFrontClip_, &FloatScaledSlider::valueChanged, this, &CameraFrustumPPImpl::onChangedFrontClip);
  connect(fssFarClip_, &FloatScaledSlider::valueChanged, this, &CameraFrustumPPImpl::onChangedFarClip);
  connect(fssFOV_, &FloatScaledSlider::valueChanged, this, &CameraFrustumPPImpl::onChangedFOV);
  fssFarClip_->setEnabled(!readOnly);
  fssFrontClip_->setEnabled(!readOnly);
  fssFOV_->setEnabled(!readOnly);
  onObjectChanged();
}

CameraFrustumPPImpl::~CameraFrustumPPImpl() = default;

void CameraFrustumPPImpl::onObjectChanged() {
  BusyMark busy;
  const float front = camera_.frontClip();
  fssFrontClip_->setValue(front);
  fssFarClip_->setValue(camera_.farClip());
  fssFOV_->setValue(JCameraHelpers::frustumToFov(camera_.frustumScreen(), front));
}

void CameraFrustumPPImpl::onChangedFrontClip(float distance) {
  BusyMark busy;
  if (sameFloat(camera_.frontClip(), distance)) return;
  camera_.setFrontClip(distance);
  // The window lies on the front plane, so left alone it would give another angle once that plane
  // moves: a half-width of 1 spans 90 degrees at distance 1 but about 53 at distance 2. The angle
  // is taken from its slider, as the camera stores none.
  camera_.setFrustumScreen(JCameraHelpers::fovToFrustum(distance, fssFOV_->value()));
  emit objectChanged(camera_);
}

void CameraFrustumPPImpl::onChangedFarClip(float distance) {
  BusyMark busy;
  if (sameFloat(camera_.farClip(), distance)) return;
  camera_.setFarClip(distance);
  emit objectChanged(camera_);
}

void CameraFrustumPPImpl::onChangedFOV(float degrees) {
  const Maths::Box2<float> screen = JCameraHelpers::fovToFrustum(fssFrontClip_->value(), degrees);
  BusyMark busy;
  // With no stored angle to compare, the four window edges decide whether anything changed.
  if (sameScreen(camera_.frustumScreen(), screen)) return;
  camera_.setFrustumScreen(screen);
  emit objectChanged(camera_);
}

}  // namespace JEditor
