// Image writers over jnet byte streams, chosen like the readers by the stream's "Content-Type". A writer holds
// the pixmap it was made with and encodes it once, at write, converting it first when its format is not the
// one the file layout stores.
#pragma once

#include "jimage/export.h"
#include "jimage/pixmap.h"
#include "jutils/object.h"

namespace Net {
class WriteStream;
}

namespace Image {

class JIMAGE_API Destination : public Utils::Object {
 public:
  // The writer for the stream's media type, with no reference taken; null without a media type or for another.
  static Destination* create(Net::WriteStream* stream, Pixmap* pixmap);
  // Creates or empties the file through jnet's file component; null for a name without ".", or when the
  // component, the file or its stream is missing.
  static Destination* create(const char* fileName, Pixmap* pixmap);

  ~Destination() override;

  // Encodes the pixmap into the stream; a second call writes nothing.
  virtual void write() = 0;

  // After write: the whole image reached the stream.
  bool stored() const { return stored_; }

 protected:
  void setStored(bool stored) { stored_ = stored; }

 private:
  bool stored_ = false;
};

}  // namespace Image
