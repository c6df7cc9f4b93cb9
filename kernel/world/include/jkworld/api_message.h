// The messages the world sends through the flow library's sender to the program that drives it: a body left
// or entered the cell trees, two watched bodies began or stopped overlapping, a scope or a load finished, a
// playback started or ended an animation, an object was loaded while rendering, a clump preload is done.
#pragma once

#include "jkflow/message.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jutils/kernel_string.h"

class JKWORLD_API JtAPIMessage : public JtMessage {
 public:
  enum Type : unsigned int {
    kScope = 0,
    kEnterBounds = 1,
    kExitBounds = 2,
    kLoaded = 3,
    kAnimationStarted = 4,
    kAnimationFinished = 5,
    kRenderLoad = 6,
    kClumpPreloaded = 7,
  };

  // No subject, no argument, both floats 0.
  explicit JtAPIMessage(Type type) : JtMessage(type), arg1_(0.0f), arg2_(0.0f) {}
  JtAPIMessage(const JtAPIMessage& other) = default;
  JtAPIMessage& operator=(const JtAPIMessage& other) = default;
  ~JtAPIMessage() override;

  JtOIDRefBase subject() const { return subject_; }
  void subject(const JtOIDRefBase& reference) { subject_ = reference; }
  JtOIDRefBase argument() const { return argument_; }
  void argument(const JtOIDRefBase& reference) { argument_ = reference; }
  float arg1() const { return arg1_; }
  void arg1(float value) { arg1_ = value; }
  float arg2() const { return arg2_; }
  void arg2(float value) { arg2_ = value; }

  // "API Message, " and the name of the type: "scope", "enter bounds", "exit bounds" or "unknown type".
  String asString() const;

  // The sender's same-message test of the scope messages: a queued message of the same type about the same
  // subject is the same message.
  static bool sameTypeAndSubject(JtMessage* queued, JtMessage* sent);
  // The type and the subject, which that test compares.
  std::size_t repeatKey() const override;

 private:
  JtOIDRefBase subject_;
  JtOIDRefBase argument_;
  float arg1_;
  float arg2_;
};
