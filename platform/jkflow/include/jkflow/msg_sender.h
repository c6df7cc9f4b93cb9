// The process-wide message sender: the world and its media hand it their messages, and the program that
// drives them hears of them through the listeners it registers. Messages wait in the order they were sent
// until the driver pumps the sender; a message sent at once goes to the listeners straight away. The sender
// owns every message from the moment it is given one and frees it once it was delivered or replaced.
// It belongs to the thread that hosts the cooperative tasks and takes no locks: called on another thread, its
// operations do nothing but report their name, as the task functions do (a message sent there is freed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "jkflow/export.h"
#include "jkflow/message.h"
#include "jutils/kernel_string.h"

// Told of each message the sender delivers; the message is freed when the call returns.
class JKFLOW_API JtMsgListener {
 public:
  virtual ~JtMsgListener();
  virtual void receive(const JtMessage& message) = 0;
};

class JKFLOW_API JtMsgSender {
 public:
  // Answers whether two messages stand for the same happening, so that the later one replaces the first.
  typedef bool (*SameMessageFn)(JtMessage* queued, JtMessage* sent);

  static JtMsgSender& theSender();

  JtMsgSender() = default;
  JtMsgSender(const JtMsgSender&) = delete;
  JtMsgSender& operator=(const JtMsgSender&) = delete;
  // Frees the messages still waiting.
  ~JtMsgSender();

  // Takes the message over (a null one is ignored). At once: delivered now and freed. Otherwise queued last,
  // unless `same` matches a waiting message, which it then replaces in its place. Only the waiting messages
  // with the same repeat key are tried, so a send costs the same however many messages wait.
  void send(JtMessage* message, bool atOnce, SameMessageFn same);
  // Delivers the messages waiting when it is called, in order, freeing each after its delivery; messages
  // sent while it delivers wait for the next pump.
  void pump();
  unsigned int waiting() const { return static_cast<unsigned int>(queue_.size()); }

  // A listener is told once however often it is added; removing one that is not there does nothing.
  void addListener(JtMsgListener* listener);
  void removeListener(JtMsgListener* listener);

 private:
  void deliver(JtMessage* message);
  bool replaceRepeated(JtMessage* message, SameMessageFn same);

  std::vector<JtMessage*> queue_;
  // The places in `queue_` of the waiting messages, by their repeat keys.
  std::unordered_multimap<std::size_t, std::size_t> placesByKey_;
  std::vector<JtMsgListener*> listeners_;
};

// A listener that keeps the type and class name of every message it heard, for the tests of senders.
class JKFLOW_API JtMsgRecorder : public JtMsgListener {
 public:
  struct Heard {
    unsigned int type;
    String className;
  };

  void receive(const JtMessage& message) override;

  const std::vector<Heard>& heard() const { return heard_; }
  void clear() { heard_.clear(); }

 private:
  std::vector<Heard> heard_;
};
