// Helpers of the loader tests: a request that records when it runs or is cleaned up and answers as told,
// and a loader task of the test's own, marked started but driven one run at a time by the test.
#pragma once

#include <string>

#include "jkworld/load_object.h"
#include "jkworld/load_task.h"

namespace LoadTest {

// What the recorded requests did, in order: their letter, upper case when executed, lower case when cleaned up.
struct Journal {
  std::string events;
  int destroyed = 0;
};

class RecordedRequest : public JtLoadObject {
 public:
  RecordedRequest(Journal& journal, char letter, JtLoadObject::loadPriority pClass, unsigned int priority,
                  bool loads = true)
      : JtLoadObject(priority, pClass, nullptr), journal_(journal), letter_(letter), loads_(loads) {}
  ~RecordedRequest() override { ++journal_.destroyed; }

  bool needsExecuting() const override { return true; }
  bool execute() override {
    journal_.events += letter_;
    return loads_;
  }
  void cleanup() override { journal_.events += static_cast<char>(letter_ + ('a' - 'A')); }
  char toChar() const override { return letter_; }

 private:
  Journal& journal_;
  char letter_;
  bool loads_;
};

// Posts a new request; the task holds the only reference afterwards.
inline void post(JtLoadTask& task, JtLoadObject* request) {
  Utils::Ref<JtLoadObject> held(request);
  task.post(request);
}

// A task that takes requests without a cooperative task: each service() call is one run.
class DrivenTask : public JtLoadTask {
 public:
  DrivenTask() { started(true); }
  // Runs until a run finds the queue empty; the number of runs that served something.
  unsigned int drain() {
    unsigned int runs = 0;
    while (queued() > 0) {
      service();
      ++runs;
    }
    return runs;
  }
};

}  // namespace LoadTest
