#include "jmaths/quat4f.h"
#include "parts.h"

namespace Audio {

void ListenerImpl::setPosition(const Maths::Vec3<float>& position) {
  position_ = position;
  changed_ = true;
}

void ListenerImpl::setVelocity(const Maths::Vec3<float>& velocity) {
  velocity_ = velocity;
  changed_ = true;
}

void ListenerImpl::setOrientation(float x, float y, float z, float w) {
  orientation_[0] = x;
  orientation_[1] = y;
  orientation_[2] = z;
  orientation_[3] = w;
  changed_ = true;
}

void ListenerImpl::apply(Device& device) {
  if (!changed_) return;
  device.setListenerPosition(position_.x, position_.y, position_.z);
  device.setListenerVelocity(velocity_.x, velocity_.y, velocity_.z);
  device.setListenerOrientation(Maths::Quat4f(orientation_[0], orientation_[1], orientation_[2], orientation_[3]));
  changed_ = false;
}

}  // namespace Audio
