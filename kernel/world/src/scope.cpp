/*
 * Ties a mover to a radius, turns the pair into a list of cells through the world, and drives
 * loading as a request that repeats itself. startLoad() updates the scope cells and posts the
 * first process object; each execution updates them again and then either reports the scope as
 * loaded or posts a successor.
 */
#include "jkworld/scope.h"

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/path_seed.h"
#include "jkworld/world.h"

namespace {

const JtKnowableDescription<JtScope> kScopeKnowable("LJtStorable<JtScope>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtScope, "LJtKnowable<JtScope>;", JT_FIELD(JtScope, mover_, "@LJtMover;"),
                        JT_FIELD(JtScope, radius_, "I"))

JtScope::JtScope() : radius_(0) {}

JtScope::JtScope(const JtOIDRef<JtMover>& mover, unsigned int radius) : mover_(mover), radius_(radius) {
  JtWorld::theWorld()->addScope(this);
}

JtScope::JtScope(JtRegBlank* blank) : JtKnowable<JtScope>(blank), radius_(0) {}

JtScope::~JtScope() {
  // A default-made scope has no mover and did not register itself, so there is nothing to take
  // back.
  if (mover_.valid()) JtWorld::theWorld()->removeScope(this);
}

void JtScope::cells(Utils::Vector<JtProtector<JtCell>>& out) {
  if (!mover_.valid()) return;
  const JtOIDRef<JtCell> cell = mover_->cell();
  if (!cell.valid()) return;
  JtProtector<JtCell> pin(cell.demand());
  if (pin.valid()) JtWorld::theWorld()->expandScope(&*pin, radius_, out, nullptr);
}

void JtScope::startLoad() {
  JtWorld* world = JtWorld::theWorld();
  world->updateScopeCells();
  Utils::Ref<JtLoadObject> request(new JtScopeProcessObject(self()));
  world->postLoadRequest(request.get());
}

JtScopeProcessObject::JtScopeProcessObject(const JtOIDRefBase& scope)
    : JtLoadObject(0, kScopeProcess, nullptr), scope_(scope) {}

bool JtScopeProcessObject::execute() {
  JtWorld* world = JtWorld::theWorld();
  const unsigned int before = JtActivePathSeed::activeCount();
  world->updateScopeCells();
  // An unchanged count ends the loading: 3 seeds before and 3 after sends the message, 3 before
  // and 4 after queues another pass.
  if (JtActivePathSeed::activeCount() == before) {
    JtAPIMessage* message = new JtAPIMessage(JtAPIMessage::kLoaded);
    message->subject(scope_);
    JtMsgSender::theSender().send(message, false, nullptr);
  } else {
    Utils::Ref<JtLoadObject> again(new JtScopeProcessObject(scope_));
    world->postLoadRequest(again.get());
  }
  return true;
}
