// The messages the world sends the program that drives it, through the kernel message sender: bodies leaving
// the cell trees or entering and leaving each other's bounds, scopes and load requests done, playbacks
// starting and finishing animations, objects loaded while rendering, clump preloads done. A message holds
// its type, two object references, two floats and an attachment it owns.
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
    kDemandLoaded = 6,
    kPreloadDone = 7
  };

  // What a message may carry besides its values; the message destroys it.
  class Attachment {
   public:
    virtual ~Attachment();
  };

  explicit JtAPIMessage(Type type);
  // Copies the type, both references and both floats; the copy carries no attachment.
  JtAPIMessage(const JtAPIMessage& other);
  JtAPIMessage& operator=(const JtAPIMessage& other);
  ~JtAPIMessage() override;

  JtOIDRefBase subject() const { return subject_; }
  void subject(const JtOIDRefBase& reference) { subject_ = reference; }
  JtOIDRefBase argument() const { return argument_; }
  void argument(const JtOIDRefBase& reference) { argument_ = reference; }
  float arg1() const { return arg1_; }
  void arg1(float value) { arg1_ = value; }
  float arg2() const { return arg2_; }
  void arg2(float value) { arg2_ = value; }
  Attachment* attachment() const { return attachment_; }

  // "API Message, " and the type's text: "scope", "enter bounds", "exit bounds", else "unknown type".
  String asString() const;

 private:
  JtOIDRefBase subject_;
  JtOIDRefBase argument_;
  float arg1_;
  float arg2_;
  Attachment* attachment_;
};
