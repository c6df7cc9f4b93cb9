// The nodes under the root of a JML file, read one at a time so that the file's tree never stands whole in
// memory: the file's text is checked whole first, as the parse of the document checks it (well-formed, the
// entity guard, a "JObjects" root of a version the layer reads), so that a file that turns out broken late is
// refused before anything of it is read; then each node is built with its subtree, handed out and freed when
// the next one is asked for. The text is kept, so that the nodes can be read again from the start.
#pragma once

#include <string>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_node.h"

struct _xmlTextReader;

namespace XmlWrap {

// Visible outside the library for its tests.
class JSERVERHELPERS_API XmlElementStream {
 public:
  XmlElementStream() = default;
  ~XmlElementStream();
  XmlElementStream(const XmlElementStream&) = delete;
  XmlElementStream& operator=(const XmlElementStream&) = delete;

  // Reads and checks the file; false, with the parse's reason logged, when it is not a readable JML document.
  bool open(const char* path);
  // Back to before the first node under the root; false when nothing was opened.
  bool restart();
  // The next node under the root (an element with its subtree, or a text, comment or processing
  // instruction), valid until the next call; an invalid node after the last.
  XmlNode next();

 private:
  void closeReader();

  std::string path_;
  std::string text_;
  _xmlTextReader* reader_ = nullptr;
  // The reader's document, whose root the nodes hang under while they are read.
  XmlJObjectsDocument document_;
  bool started_ = false;
};

}  // namespace XmlWrap
