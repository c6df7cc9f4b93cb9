/*
 * Sets up the world for the clump analysis and takes the set-up down again. The constructor notes
 * in its members what it had to supply itself, and the destructor undoes just that, beginning with
 * the loader.
 */
#include "clump_world.h"

#include "jsys/coop.h"

namespace J {

ClumpWorld::ClumpWorld() : world_(JtWorld::theWorld()) {
  JIF_HostTasksCoop(nullptr);
  if (world_->renderThreadId() == 0) {
    world_->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()));
    setRenderThread_ = true;
  }
  if (!world_->defaultClient()) {
    ownClient_.reset(new JtClient(nullptr, nullptr, nullptr));
    world_->add(ownClient_.get());
  }
  if (!world_->loaderActive()) {
    world_->start();
    startedLoader_ = true;
  }
  world_->startLoader();
}

ClumpWorld::~ClumpWorld() {
  if (startedLoader_) {
    world_->stopLoader();
    world_->terminateLoader();
  }
  // The world has to let go of the client here, because ownClient_ deletes it right after this
  // body.
  if (ownClient_) world_->remove(ownClient_.get());
  if (setRenderThread_) world_->renderThreadId(0);
}

}  // namespace J
