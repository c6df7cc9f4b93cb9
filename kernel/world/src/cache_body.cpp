/*
 * Draws one body in two steps: prepare pushes its matrix, tests its box and refreshes its lights,
 * then render draws the geom. When prepare returns true the matrix is still pushed and must be
 * popped later, by render if pop is set; when it returns false it has already been popped.
 */
#include "jkworld/cache_body.h"

#include "jdraw/renderer.h"
#include "jkworld/body.h"
#include "jkworld/cache_light.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"

CacheBody::CacheBody(JtBody* body, JtGeomCache* cache) : CacheObject(cache), body_(body), geom_(nullptr), matrix_(0) {
  mover_ = JtProtector<JtMover>(body->mover().demand());
  lightList_ = cache->renderer()->createLightList();
  if (mover_.valid()) matrix_ = mover_->worldMatrixValue();
  geom_ = cache->internGeom(body->geom());
  cache->addResource(this);
  if (geom_) geom_->touch();
}

CacheBody::~CacheBody() {
  if (geom_) geom_->bodyRemoved(this);
  body_->cacheObject(nullptr);
}

bool CacheBody::prepare(bool& clip) {
  Draw::Renderer* renderer = cache_->renderer();
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  renderer->multMatrixHandle(Draw::kModelMatrix, matrix_);
  if (clip) {
    // An answer of 0 skips the body, 2 turns clipping off and clears the caller's clip, and any
    // other leaves clipping on.
    const int where = renderer->classifyBox(body_->box());
    if (where == 0) {
      renderer->popMatrix(Draw::kModelMatrix);
      return false;
    }
    if (where == 2) {
      renderer->disable(Draw::kClipping);
      clip = false;
    } else {
      renderer->enable(Draw::kClipping);
    }
  }
  JtWorld::theWorld()->incBodiesDrawn();
  updateLights();
  return true;
}

void CacheBody::updateLights() {
  // While the generation stands still the lights are updated in place; a new one rebuilds both
  // lists from the body.
  if (body_->generation() == generation_) {
    for (unsigned int i = 0; i < lights_.count(); ++i) lights_[i]->update();
    return;
  }
  if (lightList_) lightList_->clear();
  lights_.clear();
  for (unsigned int i = 0; i < body_->lightCount(); ++i) {
    CacheLight* light = cache_->addLight(&*body_->light(i));
    lights_.add(light);
    if (lightList_ && light->light()) lightList_->add(light->light());
  }
  generation_ = body_->generation();
}

void CacheBody::render(bool pop, bool clip) {
  touch();
  cache_->renormaliseLight(mover_.valid() &&
                           (mover_->flags() & (JtMover::kReallyScaled | JtMover::kParentScaled)) != 0);
  if (geom_) {
    geom_->touch();
    geom_->render(this, 0, nullptr, clip);
  }
  if (pop) cache_->renderer()->popMatrix(Draw::kModelMatrix);
}

JtMover* CacheBody::mover() const { return mover_.valid() ? &*mover_ : nullptr; }
