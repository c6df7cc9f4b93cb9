// A stand-in for the engine run time that drives the world in the tests: its task renders, it starts the
// world's loader, activates its client, loads scopes by pumping the tasks and the messages until the scope's
// type-3 message, and runs frames; at the end it stops the loader and takes its client back.
#pragma once

#include "jkflow/msg_sender.h"
#include "jkworld/client.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "message_listener.h"

namespace WorldTest {

class WorldHarness {
 public:
  static constexpr unsigned int kPumpRounds = 1000;

  WorldHarness() {
    JIF_HostTasksCoop(nullptr);
    world->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()));
    world->add(&client);
    world->start();
    world->activateClient("localhost");
    world->startLoader();
  }
  ~WorldHarness() {
    world->stopLoader();
    world->terminateLoader();
    world->remove(&client);
    world->renderThreadId(0);
  }
  WorldHarness(const WorldHarness&) = delete;
  WorldHarness& operator=(const WorldHarness&) = delete;

  // Lets the loader, which runs below the render task, go on; then delivers the messages.
  void pump() {
    const int self = JIF_CurrentTaskIdCoop();
    const int priority = JIF_TaskPriority(self);
    JIF_SetTaskPriority(self, 1);
    JIF_YieldCoop();
    JIF_SetTaskPriority(self, priority);
    JtMsgSender::theSender().pump();
  }

  // A new scope around the mover, loaded: null when its type-3 message never came.
  JtOIDRef<JtScope> loadScope(const JtOIDRef<JtMover>& mover, unsigned int radius) {
    JtOIDRef<JtScope> scope = (new JtScope(mover, radius))->self();
    scope->startLoad();
    for (unsigned int round = 0; round < kPumpRounds; ++round) {
      pump();
      for (const ApiListener::Heard& heard : listener.of(JtAPIMessage::kLoaded)) {
        if (heard.subject == scope) return scope;
      }
    }
    return JtOIDRef<JtScope>();
  }

  // One frame as the run time runs it: update, the scope pass when due, the loader's turn, the messages.
  void frame(float dt) {
    world->update(dt);
    world->updateScope(dt);
    pump();
  }

  JtWorld* world = JtWorld::theWorld();
  JtClient client{nullptr, nullptr, "harness"};
  ApiListener listener;
};

}  // namespace WorldTest
