// Result codes and the error state of the cooperative tasks. A code with the top bit set is a failure; texts
// for codes are registered by static ResultString objects. raiseError is where an error becomes visible: it
// records the code as the current task's last error, logs it and tells the result listeners.
#pragma once

#include "jutils/export.h"

namespace Utils {

// Told of every error raised whose code is not suppressed.
class JUTILS_API ResultListener {
 public:
  virtual ~ResultListener();
  virtual void errorRaised(unsigned int code) = 0;
};

// Records the code as the current cooperative task's last error; unless the code is suppressed, logs
// "Raising error: %s" in category "utils" and tells every listener. Returns the code.
JUTILS_API unsigned int raiseError(unsigned int code);
// Records the code as the current cooperative task's last error, and nothing else: for a failure that its
// caller has logged in its own words already, or that it refuses again as it said it would. Returns the code.
JUTILS_API unsigned int recordError(unsigned int code);
// The current task's last error; 0 when none was raised or it was cleared.
JUTILS_API unsigned int lastError();
JUTILS_API void clearError();

// Suppression counts: a code suppressed twice stays suppressed until it is cleared twice.
JUTILS_API void setErrorSuppressed(unsigned int code);
JUTILS_API void clearErrorSuppressed(unsigned int code);

// Listeners are not owned; they are told in the order added. A listener may remove itself while it is told.
JUTILS_API void addResultListener(ResultListener* listener);
JUTILS_API void removeResultListener(ResultListener* listener);

// The registered text, else "Failure #0x%08x" or "Success #0x%08x" in a buffer that the next such call
// overwrites.
JUTILS_API const char* resultToString(unsigned int code);

// One registration of a text for a code, for the life of the object. The text is not copied. A code keeps
// its first text; a later registration of the same code leaves the table alone, also when it ends.
class JUTILS_API ResultString {
 public:
  ResultString(unsigned int code, const char* text);
  ~ResultString();
  ResultString(const ResultString&) = delete;
  ResultString& operator=(const ResultString&) = delete;

  unsigned int code_;

 private:
  bool registered_;
};

}  // namespace Utils
