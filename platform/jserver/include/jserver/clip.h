// A clip: named bytes with a MIME type ("image/png"), stored as packets. Its major type is the MIME type's
// part before "/". Reads and writes at offsets go across packets; writing past the end makes the clip longer.
#pragma once

#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"

namespace Net {
class ReadStream;
}

namespace J {

class JSERVER_API Clip : public Object {
  J_KIND_MEMBERS(Clip, Object)
  // The most bytes a clip takes from a stream; a longer stream leaves the clip empty.
  static constexpr unsigned int kMostStreamBytes = 64u << 20;

  // The clip of that name whose major type is the given one (any, for null); invalid when there is none.
  static Clip find(const char* name, const char* majorType, const Database& database = Database());
  // The same as find with the major type.
  Clip(const char* name, const char* majorType);

  // A new clip with the stream's MIME type (its media's "Content-Type") and the stream's bytes, read to its
  // end; invalid when it cannot be made.
  static Clip create(const char* name, Net::ReadStream* stream, const Database& database = Database());
  // A new empty clip of the MIME type; invalid when it cannot be made.
  static Clip create(const char* name, const char* mimeType, const Database& database = Database());

  Text majorType() const;
  Text mimeType() const;
  unsigned int size() const;
  // Up to `size` bytes from the offset, those between packets as zeros; `done` counts them. 0, or a failure
  // (with `done` 0) from the end on or when a packet cannot be read.
  unsigned int read(unsigned int offset, void* buffer, unsigned int size, unsigned int& done) const;
  // Writes the bytes at the offset; `done` counts what was written. 0, or a failure when not all were.
  unsigned int write(unsigned int offset, const void* buffer, unsigned int size, unsigned int& done);
  // Cuts the clip to that size.
  unsigned int truncate(unsigned int size);
  // Replaces the bytes and the MIME type with the stream's, as create does.
  unsigned int setData(Net::ReadStream* stream);
  // A new stream over the clip's bytes, read packet after packet; the caller releases it. Null for an invalid
  // handle.
  Net::ReadStream* data() const;
};

}  // namespace J
