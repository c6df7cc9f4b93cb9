// What a view of a document reads the document into and writes it from: the widget that shows it.
#pragma once

#include "jemanager/export.h"

namespace Net {
class ReadStream;
class WriteStream;
}  // namespace Net

namespace JEditor {

class JEMANAGER_API DocProvider {
 public:
  virtual ~DocProvider() = default;
  // Loads the document's content from the stream.
  virtual void read(Net::ReadStream* stream) = 0;
  // Writes the content to the stream; false when not all of it was written.
  virtual bool write(Net::WriteStream* stream) = 0;
  virtual bool canWrite() = 0;
};

}  // namespace JEditor
