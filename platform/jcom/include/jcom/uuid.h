// The 16-byte identifier of component classes and interfaces: a 32-bit word, two 16-bit words and eight
// bytes, as in the text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once

#include <cstdint>
#include <cstring>

namespace Com {

struct UUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  bool operator==(const UUID& other) const {
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof data4) == 0;
  }
  bool operator!=(const UUID& other) const { return !(*this == other); }
};

}  // namespace Com
