#include "jutils/result.h"

#include <stdint.h>

#include <mutex>

#include "jsys/assertion.h"
#include "jsys/coop.h"
#include "jsys/print.h"
#include "jutils/avl_tree.h"
#include "jutils/log.h"
#include "jutils/vector.h"

namespace Utils {

namespace {

using ResultTable = AVLTree<unsigned int, const char*>;
using ResultLock = std::lock_guard<std::recursive_mutex>;

// Guards everything below: any thread may raise. Recursive, for a listener that raises in turn (or a task of
// the host thread that raises while another task's walk is in progress). Never destroyed, since registrars
// of other libraries leave after it would.
std::recursive_mutex& resultLock() {
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

// Made on the first registration; the texts belong to the registering objects.
ResultTable* resultTable = nullptr;
Vector<unsigned int>* suppressedCodes = nullptr;
Vector<ResultListener*>* resultListeners = nullptr;

// A walk over the listeners in progress: the index of the next listener to tell. Removing a listener moves
// the walks that have passed it, so none is skipped or told twice. Walks of several cooperative tasks may be
// in progress at once, so each one unlinks itself.
struct ListenerWalk {
  uint32_t next;
  ListenerWalk* outer;
};
ListenerWalk* listenerWalks = nullptr;

ResultTable& theResultTable() {
  if (!resultTable) resultTable = new ResultTable;
  return *resultTable;
}

// The last error lives in a task-local slot, so every cooperative task starts with 0.
int lastErrorKey() {
  static const int key = JIF_AllocateTLSCoop();
  JF_ASSERT(key >= 0);
  return key;
}

bool isSuppressed(unsigned int code) {
  uint32_t index;
  return suppressedCodes && suppressedCodes->locate(code, index);
}

class ListenerWalkScope {
 public:
  ListenerWalkScope() : walk_{0, listenerWalks} { listenerWalks = &walk_; }
  ~ListenerWalkScope() {
    ListenerWalk** link = &listenerWalks;
    while (*link != &walk_) link = &(*link)->outer;
    *link = walk_.outer;
  }
  ListenerWalkScope(const ListenerWalkScope&) = delete;
  ListenerWalkScope& operator=(const ListenerWalkScope&) = delete;

  ResultListener* nextListener() {
    if (!resultListeners || walk_.next >= resultListeners->count()) return nullptr;
    return (*resultListeners)[walk_.next++];
  }

 private:
  ListenerWalk walk_;
};

void tellListeners(unsigned int code) {
  ListenerWalkScope walk;
  while (ResultListener* listener = walk.nextListener()) listener->errorRaised(code);
}

const ResultString sharedTexts[] = {
    {0x00000000, "Success"},          {0x00000001, "False"},
    {0x80000000, "Generic failure"},  {0x80000001, "Not implemented"},
    {0x80000002, "Out of memory"},    {0x80000003, "Invalid argument"},
    {0x80000004, "No interface"},     {0x80040001, "File not found"},
    {0x80040002, "File read error"},  {0x80040003, "File write error"},
    {0x80040004, "File is corrupt"},
};

}  // namespace

ResultListener::~ResultListener() = default;

unsigned int raiseError(unsigned int code) {
  recordError(code);
  const ResultLock locked(resultLock());
  if (isSuppressed(code)) return code;
  Log::theLog()->print(MessageClass::Error, "utils", -3, "utils/sdk/result", 65, "Raising error: %s",
                       resultToString(code));
  tellListeners(code);
  return code;
}

unsigned int recordError(unsigned int code) {
  JIF_SetTLSCoop(lastErrorKey(), reinterpret_cast<void*>(static_cast<uintptr_t>(code)));
  return code;
}

unsigned int lastError() {
  return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(JIF_GetTLSCoop(lastErrorKey())));
}

void clearError() { JIF_SetTLSCoop(lastErrorKey(), nullptr); }

void setErrorSuppressed(unsigned int code) {
  const ResultLock locked(resultLock());
  if (!suppressedCodes) suppressedCodes = new Vector<unsigned int>;
  suppressedCodes->add(code);
}

void clearErrorSuppressed(unsigned int code) {
  const ResultLock locked(resultLock());
  uint32_t index;
  if (suppressedCodes && suppressedCodes->locate(code, index)) suppressedCodes->removeAtOrdered(index);
}

void addResultListener(ResultListener* listener) {
  const ResultLock locked(resultLock());
  if (!resultListeners) resultListeners = new Vector<ResultListener*>;
  resultListeners->add(listener);
}

void removeResultListener(ResultListener* listener) {
  const ResultLock locked(resultLock());
  uint32_t index;
  if (!resultListeners || !resultListeners->locate(listener, index)) return;
  resultListeners->removeAtOrdered(index);
  for (ListenerWalk* walk = listenerWalks; walk; walk = walk->outer) {
    if (index < walk->next) --walk->next;
  }
}

const char* resultToString(unsigned int code) {
  {
    const ResultLock locked(resultLock());
    if (resultTable) {
      if (const char* const* text = resultTable->find(code)) return *text;
    }
  }
  thread_local char unregistered[40];
  JIF_snprintf(unregistered, sizeof unregistered, (code & 0x80000000u) ? "Failure #0x%08x" : "Success #0x%08x",
               code);
  return unregistered;
}

ResultString::ResultString(unsigned int code, const char* text) : code_(code), registered_(false) {
  const ResultLock locked(resultLock());
  registered_ = theResultTable().insert(code, text);
}

ResultString::~ResultString() {
  const ResultLock locked(resultLock());
  if (registered_) resultTable->remove(code_);
}

}  // namespace Utils
