// Reports every failure raised in the data shell's process on the standard output, except those that the
// import commands report in their own words. Running out of memory ends the process.
#pragma once

#include "jutils/result.h"

class JDSResultListener : public Utils::ResultListener {
 public:
  void errorRaised(unsigned int code) override;
};
