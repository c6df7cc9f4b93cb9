// A stored clip seen as a jnet byte stream, so that readers of streams (the image library's decoders) take
// their bytes straight from the clip. The stream pins the clip for its whole life and describes it by a jnet
// media object: "Content-Type" is the clip's type text and "Content-Length" its size when the stream was made.
// Bytes of packets in memory come from the clip; those of packets swapped out come from the volume file,
// without loading the packets.
#pragma once

#include "jcom/com_object.h"
#include "jkfs/clip.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jnet/stream.h"

struct JIF_FileHandle;

class JKWORLD_API JtClipStream : public Com::ComObject2<Net::ReadStream, Net::WriteStream> {
 public:
  // Pins the clip (loading it), at position 0, with one reference for the creator. Without the jnet library
  // the stream has no media object; without the clip every read and write fails.
  explicit JtClipStream(const JtOIDRef<JtClip>& clip);
  JtClipStream(const JtClipStream&) = delete;
  JtClipStream& operator=(const JtClipStream&) = delete;

  // The media object with a reference of the caller's; kFail and null when there is none.
  Com::Result getMedia(Net::MediaObject** media) override;
  // Reads packet after packet from the position until `size` bytes are read, the clip ends, or a packet
  // gives nothing (a hole, an empty packet, a stored element that cannot hold the packet, a failed file
  // read). True when any byte was read; `got` and the position take the bytes read.
  bool read(void* buffer, unsigned int size, unsigned int& got, bool wait) override;
  // JtClip::writeAt at the position, which advances by the bytes written; writeAt's result.
  bool write(const void* buffer, unsigned int size, unsigned int& done, bool wait) override;

  unsigned int position() const { return position_; }

 protected:
  // Releases the media object, closes the stream's own file handle and unpins the clip.
  ~JtClipStream() override;

 private:
  // The bytes of the packet holding the position, at most `size`; 0 when it gives none.
  unsigned int readPacket(unsigned char* buffer, unsigned int size);
  // Up to `count` bytes of a swapped-out packet's element, from `skip` bytes into its last `length` bytes.
  unsigned int readStored(const JtOIDRefBase& packet, unsigned int length, unsigned int skip, unsigned char* buffer,
                          unsigned int count);
  // The stream's own handle on the file, duplicated from the volume's on first use.
  JIF_FileHandle* fileOf(JIF_FileHandle* volumeFile);

  Net::MediaObject* media_;
  JtProtector<JtClip> clip_;
  uint32_t position_;
  JIF_FileHandle* volumeFile_;
  JIF_FileHandle* file_;
};
