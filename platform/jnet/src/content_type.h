// The media type of a file from its name's extension, compared without case; null for other extensions.
#pragma once

namespace Net {

const char* contentTypeOf(const char* name);

}  // namespace Net
