// Whole transfers over jnet streams, which may move fewer bytes a call than asked, and their media type.
#pragma once

#include "jnet/stream.h"
#include "jutils/string.h"

namespace Image {

// Reads until `size` bytes arrived or a read gave 0 bytes or failed; the bytes read.
unsigned int readFully(Net::ReadStream* stream, void* buffer, unsigned int size);
// The stream's media type, the "Content-Type" text of its media object; false when it has none.
bool contentTypeOf(Net::StreamBase* stream, Utils::String& contentType);
// Writes until every byte is written; false when the stream failed or stopped taking bytes.
bool writeFully(Net::WriteStream* stream, const void* buffer, unsigned int size);

}  // namespace Image
