// A world event: a queue packet stamped with a time, ordered by it (the kind plays no part).
#pragma once

#include "jkflow/queue_packet.h"
#include "jkworld/export.h"
#include "jutils/time.h"

class JKWORLD_API JtEvent : public JtQueuePacket {
 public:
  // The kinds of event; none is told apart by the world.
  enum eventType : int { kNone = 0 };

  JtEvent(const Utils::Time& time, eventType type) : type_(type), time_(time) {}
  JtEvent(const JtEvent& other) = default;
  JtEvent& operator=(const JtEvent& other) = default;
  ~JtEvent() override;

  eventType type() const { return type_; }
  const Utils::Time& time() const { return time_; }
  void time(const Utils::Time& value) { time_ = value; }

  bool operator==(const JtEvent& other) const { return time_ == other.time_; }
  // Not later than the other.
  bool operator<=(const JtEvent& other) const { return time_ <= other.time_; }

  // What the event does when it comes due; nothing here.
  virtual bool act() const { return false; }

 private:
  eventType type_;
  Utils::Time time_;
};
