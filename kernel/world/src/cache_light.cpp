/*
 * Keeps a renderer light in step with a light body. The constructor picks a spot or point light
 * from the body's geometry, and update then sends position, direction and settings at most once
 * per frame. The geometry's generation number decides how much is sent: a new one resends
 * everything, an unchanged one just what moved.
 */
#include "jkworld/cache_light.h"

#include "jdraw/renderer.h"
#include "jkworld/body.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jmaths/maths_manager.h"
#include "jmaths/quat4f.h"

namespace {

bool spotLight(JtBody* body) {
  JtProtector<JtLight> light(body->geom().demand());
  return light.valid() && light->spot();
}

bool same(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

CacheLight::CacheLight(JtBody* body, JtGeomCache* cache) : CacheObject(cache), body_(body), matrix_(0) {
  light_ = cache->renderer()->createLight(spotLight(body) ? Draw::kSpotLight : Draw::kPointLight);
  JtProtector<JtMover> mover(body->mover().demand());
  if (mover.valid()) matrix_ = mover->worldMatrixValue();
  cache->addResource(this);
  update();
}

CacheLight::~CacheLight() { body_->cacheObject(nullptr); }

void CacheLight::update() {
  touch();
  const int frame = static_cast<int>(cache_->frameCount());
  // frame_ is set only after a completed pass, so a call that found no geometry can try again
  // within the same frame.
  if (frame_ == frame || !light_) return;
  JtProtector<JtLight> geom(body_->geom().demand());
  if (!geom.valid()) return;
  if (body_->disabled()) {
    light_->setEnabled(false);
    switchedOff_ = true;
    frame_ = frame;
    return;
  }
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  Maths::Matrix4f world;
  maths->loadMatrix(matrix_);
  maths->getMatrix(world);
  const Maths::Vec3<float> position = world.position();
  const Maths::Vec3<float> direction = Maths::Quat4f(world, true).direction();
  const bool spot = geom->spot();
  // The settings are unchanged, so only movement is sent. Since position_ and direction_ hold the
  // last values sent, the comparison also works for a body that moved while it was disabled.
  if (geom->generation() == generation_) {
    if (switchedOff_) light_->setEnabled(true);
    if (!same(position, position_)) light_->setPosition(position);
    if (spot && !same(direction, direction_)) light_->setDirection(direction);
  } else {
    if (spot) {
      light_->setInnerCone(geom->minAngle());
      light_->setOuterCone(geom->maxAngle());
      light_->setDirection(direction);
    }
    light_->setEnabled(true);
    light_->setPosition(position);
    light_->setRange(geom->radius());
    light_->setColor(geom->color());
    light_->setAttenuation(geom->attenuation());
    generation_ = geom->generation();
  }
  switchedOff_ = false;
  position_ = position;
  direction_ = direction;
  frame_ = frame;
}
