// The finished elements of a document kept as the text that saving the whole document indented would give
// them: the elements are written into a draft (see XmlDraft) whose content is turned to text and cleared
// from time to time, so that a large document never stands whole in memory, and the file written holds the
// very bytes that libxml2 would have saved the whole tree as, the root's own element from its document and
// the elements from the draft.
#pragma once

#include <stddef.h>
#include <string.h>

#include <vector>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"
#include "xml_draft.h"

namespace XmlWrap {

// Visible outside the library for its tests.
class JSERVERHELPERS_API SettledElements {
 public:
  // Turns every element of the draft to its text, after the text of those settled before, and clears the
  // draft. `root` is the document's root element, under which libxml2 writes the elements that hold
  // characters it escapes. False, with the draft left as it was, when the text cannot be made.
  bool settle(const XmlNode& root, XmlDraft& draft);
  // Writes the root's document, indented: the declaration, the root without children of its own, the settled
  // text and then the draft's elements. The byte count, or -1 when the file cannot be written, the old file
  // then left alone.
  int writeToFile(const XmlNode& root, const XmlDraft& draft, const char* path) const;

  // Text in blocks of a megabyte, filled one after the other, and long texts of the draft taken over whole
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
    // The next bytes are those of the text, a buffer of `new char[]` that this text frees once the caller
    // confirms that it is given up with keepTaken; until then the text is only borrowed.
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
      bool taken;  // a text of the draft's, freed once kept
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
