// A listener for the world's tests: keeps the type, subject and argument of every API message it hears.
#pragma once

#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"

namespace WorldTest {

class ApiListener : public JtMsgListener {
 public:
  struct Heard {
    unsigned int type;
    JtOIDRefBase subject;
    JtOIDRefBase argument;
  };

  ApiListener() { JtMsgSender::theSender().addListener(this); }
  ~ApiListener() override {
    JtMsgSender::theSender().pump();
    JtMsgSender::theSender().removeListener(this);
  }

  void receive(const JtMessage& message) override {
    const JtAPIMessage* api = dynamic_cast<const JtAPIMessage*>(&message);
    if (api) heard.push_back({api->type(), api->subject(), api->argument()});
  }
  // Delivers what waits, then gives what was heard of one type.
  std::vector<Heard> of(unsigned int type) {
    JtMsgSender::theSender().pump();
    std::vector<Heard> out;
    for (const Heard& h : heard) {
      if (h.type == type) out.push_back(h);
    }
    return out;
  }

  std::vector<Heard> heard;
};

}  // namespace WorldTest
