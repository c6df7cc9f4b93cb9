// The interface and class ids of the tests' component library.
#pragma once

#include "jcom/unknown.h"

namespace ComTesting {

class Answer : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x6E1D0C52, 0x41A7, 0x4C2B, {0x9A, 0x1F, 0x33, 0x0B, 0x7E, 0x52, 0xD4, 0x10}};
  virtual int answer() = 0;
};

constexpr Com::UUID kAnswerClassId{0x6E1D0C53, 0x41A7, 0x4C2B, {0x9A, 0x1F, 0x33, 0x0B, 0x7E, 0x52, 0xD4, 0x10}};

}  // namespace ComTesting
