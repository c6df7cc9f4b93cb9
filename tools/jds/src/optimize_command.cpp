/*
 * Makes the mastering layout for the OptimizeClumps variant and answers other variants with a
 * deprecation notice.
 */
#include "jds/optimize_command.h"

#include <cstdio>

#include "jkworld/client.h"
#include "jkworld/world.h"
#include "jserver/application.h"

namespace {

// The world has a plain client of its own only while the layout is made.
int createLayoutWithClient() {
  JtWorld* world = JtWorld::theWorld();
  JtClient* client = new JtClient(nullptr, nullptr, nullptr);
  world->add(client);
  const int result = static_cast<int>(J::Application::app().createMasteringLayout());
  // The client leaves the world before it is deleted, so the world is not left holding a dangling
  // pointer.
  world->remove(client);
  delete client;
  return result;
}

}  // namespace

void optimizeCommand(const JDSCommand& command) {
  if (command.variant != JDSCommand::OptimizeClumps) {
    std::printf("The optimize command has been deprecated.\n");
    std::printf("Set animation optimization in the exporters.\n");
    return;
  }
  std::printf("creating the mastering layout...\n");
  // A negative result means failure; zero and above count as created.
  std::printf(createLayoutWithClient() < 0 ? "failed to create layout\n" : "created layout\n");
}
