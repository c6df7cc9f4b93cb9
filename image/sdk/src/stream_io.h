// Whole transfers over jnet streams, which may move fewer bytes a call than asked.
#pragma once

#include "jnet/stream.h"

namespace Image {

// Reads until `size` bytes arrived or a read gave 0 bytes or failed; the bytes read.
unsigned int readFully(Net::ReadStream* stream, void* buffer, unsigned int size);
// Writes until every byte is written; false when the stream failed or stopped taking bytes.
bool writeFully(Net::WriteStream* stream, const void* buffer, unsigned int size);

}  // namespace Image
