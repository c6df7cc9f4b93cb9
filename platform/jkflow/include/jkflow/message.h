// A message: a queue packet with a type number, which the senders choose and the derived messages read back.
// Messages travel through the message sender (msg_sender.h), which owns every message it is given.
#pragma once

#include <cstddef>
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

  // Where the sender looks for a waiting message that this one repeats: two messages that a same-message
  // test calls the same have the same key. The type alone by default; a message with a subject mixes it in.
  virtual std::size_t repeatKey() const { return type_; }

 private:
  uint32_t type_;
};
