// The finished elements of a document's root kept as the text that saving the whole document indented would
// give them, and taken out of the tree: a large document never stands whole in memory, and the file written
// holds the very bytes that the whole tree would have been saved as.
#pragma once

#include <stddef.h>
#include <string.h>

#include <vector>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

namespace XmlWrap {

// Visible outside the library for its tests.
class JSERVERHELPERS_API SettledElements {
 public:
  // Turns every child of the root to its text, after the text of those settled before, and frees it.
  // False, with the tree left as it was, when the text cannot be made or the root holds text beside its
  // elements (the save then lays out none of its children on lines of their own).
  bool settle(const XmlNode& root);
  // Writes the root's document, indented: the declaration, the root, the settled text and then the children
  // still in the tree. The byte count, or -1 when the file cannot be written, the old file then left alone.
  int writeToFile(const XmlNode& root, const char* path) const;

  // Text in blocks of a megabyte, filled one after the other, and long texts of the tree taken over whole
  // where they stand in it.
  class Text {
   public:
    Text() = default;
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // False when memory ran out, the text then holding part of the bytes.
    bool append(const char* bytes, size_t count) {
      if (pieces_.empty() || pieces_.back().taken || count > kBlock - pieces_.back().used) {
        return appendInNewBlocks(bytes, count);
      }
      Piece& block = pieces_.back();
      memcpy(block.bytes + block.used, bytes, count);
      block.used += count;
      size_ += count;
      return true;
    }
    // The next bytes are those of the text, which libxml2 allocated and which this text frees once the
    // caller confirms that it is given up with keepTaken; until then the text is only borrowed.
    bool take(const char* text, size_t count);
    // Every text taken so far is now this text's own.
    void keepTaken();
    // Forgets the bytes past that size; texts taken and not yet kept are handed back.
    void truncate(size_t size);
    bool writeTo(int descriptor) const;
    size_t size() const { return size_; }

   private:
    static constexpr size_t kBlock = 1 << 20;
    struct Piece {
      char* bytes;
      size_t used;
      bool taken;  // a text of libxml2's, freed with xmlFree once kept
      bool kept;
    };
    bool addBlock();
    bool appendInNewBlocks(const char* bytes, size_t count);

    std::vector<Piece> pieces_;
    size_t size_ = 0;
  };

 private:
  Text text_;
};

}  // namespace XmlWrap
