// The root interface of every component: asks an object for another of its interfaces and counts the
// references held on it. Results are 0 for success or a code with bit 31 set.
#pragma once

#include <cstdint>

#include "jcom/uuid.h"

namespace Com {

using Result = int32_t;

constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kNoInterface = static_cast<Result>(0x80000004u);
constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);
constexpr Result kNoAggregation = static_cast<Result>(0x80040110u);
constexpr Result kClassNotRegistered = static_cast<Result>(0x80040154u);

inline bool failed(Result result) { return result < 0; }

class Unknown {
 public:
  static constexpr UUID iid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  // 0 and a referenced pointer to the interface in `out`, or kNoInterface and null.
  virtual Result queryInterface(const UUID& interfaceId, void** out) = 0;
  // The new count.
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;

 protected:
  virtual ~Unknown() = default;
};

}  // namespace Com
