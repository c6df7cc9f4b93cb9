#include "jserver/load_queue.h"

#include "jkkb/kb.h"
#include "jkworld/load_object.h"
#include "jkworld/path_seed.h"
#include "jkworld/world.h"

namespace J {

namespace {

// The stored object a request brings in; null for the kinds that load nothing by reference.
const JtOIDRefBase* targetOf(const JtLoadObject& request) {
  if (const auto* plain = dynamic_cast<const JtSimpleLoadObject*>(&request)) return &plain->target();
  if (const auto* event = dynamic_cast<const JtEventLoadObject*>(&request)) return &event->target();
  return nullptr;
}

}  // namespace

unsigned int LoadQueue::waiting() {
  return JtActivePathSeed::activeCount() + JtWorld::theWorld()->loadTask().queued();
}

std::string LoadQueue::nextName() {
  const JtLoadObject* next = JtWorld::theWorld()->loadTask().first();
  const JtOIDRefBase* target = next ? targetOf(*next) : nullptr;
  if (!target || !target->valid()) return std::string();
  return std::string(static_cast<const char*>(JtKB::theKB().queryObjectName(*target)));
}

}  // namespace J
