// The base of everything the flow library queues (messages, events): a polymorphic packet that names its
// class and carries one word of its own, which copies take over.
#pragma once

#include <cstdint>

#include "jkflow/export.h"
#include "jutils/kernel_string.h"

class JKFLOW_API JtQueuePacket {
 public:
  JtQueuePacket() : word_(0) {}
  JtQueuePacket(const JtQueuePacket& other) = default;
  JtQueuePacket& operator=(const JtQueuePacket& other) = default;
  virtual ~JtQueuePacket();

  // The persistent name of the packet's run-time class ("JtMessage", "JtAPIMessage").
  virtual String className() const;

  unsigned int word() const { return word_; }
  void word(unsigned int value) { word_ = value; }

 private:
  uint32_t word_;
};
