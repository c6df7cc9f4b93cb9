// The driver's messages: errors of level -3 in the category "DXSound8 driver", from the driver's source.
#pragma once

namespace Audio {

void logError(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Audio
