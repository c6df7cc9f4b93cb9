// The CRC that guards every stored element: polynomial 0x000000AF, most significant bit first, starting at 0
// with nothing added at the end. Folded with carry-less multiplies where the processor has them, else sliced
// by eight through tables; both give the same value. Private to the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ElementCrc {

uint32_t of(const unsigned char* bytes, size_t count);

}  // namespace ElementCrc
