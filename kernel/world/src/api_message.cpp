#include "jkworld/api_message.h"

JtAPIMessage::Attachment::~Attachment() = default;

JtAPIMessage::JtAPIMessage(Type type) : JtMessage(type), arg1_(0.0f), arg2_(0.0f), attachment_(nullptr) {}

JtAPIMessage::JtAPIMessage(const JtAPIMessage& other)
    : JtMessage(other),
      subject_(other.subject_),
      argument_(other.argument_),
      arg1_(other.arg1_),
      arg2_(other.arg2_),
      attachment_(nullptr) {}

JtAPIMessage& JtAPIMessage::operator=(const JtAPIMessage& other) {
  if (this == &other) return *this;
  JtMessage::operator=(other);
  subject_ = other.subject_;
  argument_ = other.argument_;
  arg1_ = other.arg1_;
  arg2_ = other.arg2_;
  return *this;
}

JtAPIMessage::~JtAPIMessage() { delete attachment_; }

String JtAPIMessage::asString() const {
  switch (type()) {
    case kScope:
      return String("API Message, scope");
    case kEnterBounds:
      return String("API Message, enter bounds");
    case kExitBounds:
      return String("API Message, exit bounds");
    default:
      return String("API Message, unknown type");
  }
}
