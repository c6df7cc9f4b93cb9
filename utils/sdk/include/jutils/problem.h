// The exception type for the few places that throw: it carries one formatted message.
#pragma once

#include "jutils/export.h"

namespace Utils {

class JUTILS_API Problem {
 public:
  // Formats the message; it keeps at most 511 characters.
  explicit Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
  Problem(const Problem& other);
  Problem& operator=(const Problem&) = delete;
  ~Problem();

  const char* msg() const { return message_; }

 private:
  char* message_;
};

}  // namespace Utils
