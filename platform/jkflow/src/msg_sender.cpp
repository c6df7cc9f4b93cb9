/*
 * Keeps two views of the waiting messages in step: the queue holds the delivery order, and a table
 * maps each repeat key to places in that queue. A send delivers at once, puts a repeat into an
 * occupied place, or appends to both. A pump takes the whole queue and gives up the table before
 * its first delivery, so whatever the listeners send meanwhile starts a fresh pair.
 */
#include "jkflow/msg_sender.h"

#include <algorithm>

#include "jsys/coop.h"

JtMsgListener::~JtMsgListener() = default;

JtMsgSender& JtMsgSender::theSender() {
  static JtMsgSender sender;
  return sender;
}

JtMsgSender::~JtMsgSender() {
  for (JtMessage* message : queue_) delete message;
}

void JtMsgSender::send(JtMessage* message, bool atOnce, SameMessageFn same) {
  if (!message) return;
  if (!JIF_OnHostThreadCoop("JtMsgSender::send")) {
    delete message;
    return;
  }
  if (atOnce) {
    deliver(message);
    return;
  }
  if (same && replaceRepeated(message, same)) return;
  // The size is read before the push, so it is the index the message is about to take: 0 in an
  // empty queue.
  placesByKey_.emplace(message->repeatKey(), queue_.size());
  queue_.push_back(message);
}

bool JtMsgSender::replaceRepeated(JtMessage* message, SameMessageFn same) {
  // The earliest waiting message that `message` repeats is the one replaced.
  const auto candidates = placesByKey_.equal_range(message->repeatKey());
  std::size_t earliest = queue_.size();
  for (auto place = candidates.first; place != candidates.second; ++place) {
    // No order among equal keys is relied on, so places are compared; a candidate behind the best
    // so far is skipped without calling `same`.
    if (place->second < earliest && same(queue_[place->second], message)) earliest = place->second;
  }
  if (earliest == queue_.size()) return false;
  delete queue_[earliest];
  // The table stays right untouched: the place is unchanged and both messages were filed under the
  // same key.
  queue_[earliest] = message;
  return true;
}

void JtMsgSender::pump() {
  if (!JIF_OnHostThreadCoop("JtMsgSender::pump")) return;
  std::vector<JtMessage*> due;
  due.swap(queue_);
  // Clearing walks every bucket, and a burst of messages leaves many: the table is given up instead.
  if (!placesByKey_.empty()) std::unordered_multimap<std::size_t, std::size_t>().swap(placesByKey_);
  for (JtMessage* message : due) deliver(message);
}

void JtMsgSender::deliver(JtMessage* message) {
  // A listener may add or remove listeners while it is told; one removed meanwhile is not told.
  const std::vector<JtMsgListener*> listeners = listeners_;
  for (JtMsgListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->receive(*message);
  }
  delete message;
}

void JtMsgSender::addListener(JtMsgListener* listener) {
  if (!JIF_OnHostThreadCoop("JtMsgSender::addListener")) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void JtMsgSender::removeListener(JtMsgListener* listener) {
  if (!JIF_OnHostThreadCoop("JtMsgSender::removeListener")) return;
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void JtMsgRecorder::receive(const JtMessage& message) { heard_.push_back({message.type(), message.className()}); }
