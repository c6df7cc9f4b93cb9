// The texts that the driver's messages give for DirectSound's result codes.
#pragma once

#include "win32/types.h"

namespace Audio {

// "Unknown error code" for a code the platform does not name.
const char* soundErrorText(HRESULT result);

}  // namespace Audio
