// The world as the clump analysis needs it for its duration: hosting the cooperative tasks, with a client
// (the caller's, or a plain one of its own) and its loader running. What was not so before is undone at the
// end.
#pragma once

#include <memory>

#include "jkworld/client.h"
#include "jkworld/world.h"

namespace J {

class ClumpWorld {
 public:
  ClumpWorld();
  ~ClumpWorld();
  ClumpWorld(const ClumpWorld&) = delete;
  ClumpWorld& operator=(const ClumpWorld&) = delete;

 private:
  JtWorld* world_;
  std::unique_ptr<JtClient> ownClient_;
  bool startedLoader_ = false;
  bool setRenderThread_ = false;
};

}  // namespace J
