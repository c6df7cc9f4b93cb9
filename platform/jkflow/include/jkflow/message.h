// A message: a queue packet with a type number, which the senders choose and the derived messages read back.
// Messages travel through the message sender (msg_sender.h), which owns every message it is given.
#pragma once

#include <cstdint>

#include "jkflow/export.h"
#include "jkflow/queue_packet.h"

class JKFLOW_API JtMessage : public JtQueuePacket {
 public:
  explicit JtMessage(unsigned int type) : type_(type) {}
  JtMessage(const JtMessage& other) = default;
  JtMessage& operator=(const JtMessage& other) = default;
  ~JtMessage() override;

  unsigned int type() const { return type_; }

 private:
  uint32_t type_;
};
