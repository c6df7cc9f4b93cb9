// Byte streams: the media object every stream has, the reading side and the writing side. A read that
// delivers 0 bytes marks the end of the data; reads and writes may move fewer bytes than asked.
#pragma once

#include "jcom/unknown.h"
#include "jnet/media_object.h"

namespace Net {

class StreamBase : public Com::Unknown {
 public:
  // 0 and the stream's media object with a reference of the caller's, or a failure and null.
  virtual Com::Result getMedia(MediaObject** media) = 0;
};

// What an asynchronous stream tells when bytes arrive.
class ReadListener;

class ReadStream : public StreamBase {
 public:
  static constexpr Com::UUID iid{0x3423FC32, 0xBF7D, 0x4086, {0x89, 0x3D, 0x9F, 0xB3, 0x4A, 0xE9, 0x65, 0x82}};

  // Fills up to `size` bytes and gives the count in `got`; false when the stream failed (`got` is then 0).
  // `wait` asks the stream to block until bytes arrive.
  virtual bool read(void* buffer, unsigned int size, unsigned int& got, bool wait) = 0;
  // Asks the stream to tell `listener` (null: no one) when bytes arrive. A stream that reads synchronously
  // only ignores it and returns 0; one that cannot tell returns kFail, as this default does.
  virtual Com::Result setReadListener(ReadListener* /*listener*/) { return Com::kFail; }
};

class WriteStream : public StreamBase {
 public:
  static constexpr Com::UUID iid{0x68738FC1, 0x0EEB, 0x49E2, {0x95, 0x98, 0x26, 0x91, 0x44, 0x6F, 0x34, 0x48}};

  // Writes up to `size` bytes and gives the count written in `done`; false when the stream failed.
  virtual bool write(const void* buffer, unsigned int size, unsigned int& done, bool wait) = 0;
};

}  // namespace Net
