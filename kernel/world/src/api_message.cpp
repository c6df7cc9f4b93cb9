/*
 * Gives API messages a printable name, and the equality and hash that let a queued message be
 * matched with one being sent.
 */
#include "jkworld/api_message.h"

#include <functional>

JtAPIMessage::~JtAPIMessage() {}

String JtAPIMessage::asString() const {
  String text("API Message, ");
  switch (type()) {
    case kScope:
      text += "scope";
      break;
    case kEnterBounds:
      text += "enter bounds";
      break;
    case kExitBounds:
      text += "exit bounds";
      break;
    default:
      text += "unknown type";
      break;
  }
  return text;
}

bool JtAPIMessage::sameTypeAndSubject(JtMessage* queued, JtMessage* sent) {
  const JtAPIMessage* first = dynamic_cast<const JtAPIMessage*>(queued);
  const JtAPIMessage* second = dynamic_cast<const JtAPIMessage*>(sent);
  return first && second && first->type() == second->type() && first->subject_ == second->subject_;
}

// Mixes the same two parts that sameTypeAndSubject compares, the subject and the type. Unequal
// messages may still share a key.
std::size_t JtAPIMessage::repeatKey() const {
  return std::hash<const void*>()(subject_.info()) * 31u + type();
}
