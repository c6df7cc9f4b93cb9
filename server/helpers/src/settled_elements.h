// The finished elements of a document's root kept as the text that saving the whole document indented would
// give them, and taken out of the tree: a large document never stands whole in memory, and the file written
// holds the very bytes that the whole tree would have been saved as.
#pragma once

#include <stddef.h>

#include <memory>
#include <vector>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

namespace XmlWrap {

// Visible outside the library for its tests.
class JSERVERHELPERS_API SettledElements {
 public:
  // Turns every child of the root to its text, after the text of those settled before, and frees it.
  // False, with the tree left as it was, when the text cannot be made.
  bool settle(const XmlNode& root);
  // Writes the root's document, indented: the declaration, the root, the settled text and then the children
  // still in the tree. The byte count, or -1 when the file cannot be written, the old file then left alone.
  int writeToFile(const XmlNode& root, const char* path) const;

  // Text in blocks of a megabyte, filled one after the other.
  class Text {
   public:
    // False when memory ran out, the text then holding part of the bytes.
    bool append(const char* bytes, size_t count);
    void truncate(size_t size);
    bool writeTo(int descriptor) const;
    size_t size() const { return size_; }

   private:
    static constexpr size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t size_ = 0;
  };

 private:
  Text text_;
};

}  // namespace XmlWrap
