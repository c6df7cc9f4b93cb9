// The manager component: the file types by id, the code types in the order they were added, and the codecs
// in ascending priority. One manager serves the whole process.
#pragma once

#include "jaudiodata/component_ref.h"
#include "jaudiodata/manager.h"
#include "jcom/com_object.h"
#include "jutils/avl_tree.h"
#include "jutils/vector.h"

namespace AudioData {

class ManagerImpl : public Com::ComObject<JtManager> {
 public:
  ManagerImpl();

  // Answers Manager as well as JtManager and Unknown.
  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override;

  unsigned fileTypeByName(const char* subtype) override;
  unsigned fileTypeByExtension(const char* extension) override;
  Com::Result fileTypeName(unsigned id, Utils::String& subtype) override;
  Com::Result fileTypeExtension(unsigned id, Utils::String& extension) override;
  Com::Result addFileType(const char* subtype, const char* extension, unsigned* id) override;
  unsigned fileTypeCount() override;
  Com::Result fileTypeFormat(unsigned index, Format** format) override;
  Com::Result removeFileType(unsigned id) override;
  Com::Result addCodeType(const char* name, unsigned* id) override;
  unsigned codeTypeCount() override;
  unsigned codeTypeName(unsigned index, Utils::String& name) override;
  Com::Result removeCodeType(unsigned id) override;
  Com::Result addCodec(const Com::UUID& classId, const char* library) override;
  unsigned codecCount() override;
  Com::Result codecClassId(unsigned index, Com::UUID& classId) override;
  int codecPriority(const Com::UUID& classId) override;
  Com::Result setCodecPriority(const Com::UUID& classId, int priority) override;
  Com::Result removeCodec(const Com::UUID& classId) override;
  Com::Result canConvert(Format* source, Format* destination) override;
  Com::Result readFormat(AudioDataLocation* location, Format* format, unsigned* dataSize) override;
  Com::Result findCodec(Format* source, Format* wanted, Codec** codec) override;

 private:
  struct FileTypeNames {
    Utils::String subtype;
    Utils::String extension;
  };
  struct CodeTypeEntry {
    unsigned id = 0;
    Utils::String name;
    bool operator==(const CodeTypeEntry& other) const { return id == other.id && name == other.name; }
  };
  struct CodecEntry {
    ComponentRef<Codec> codec;
    int priority = 0;
    Com::UUID classId{};
    bool operator==(const CodecEntry& other) const {
      return codec == other.codec && priority == other.priority && classId == other.classId;
    }
  };
  using FileTypes = Utils::AVLTree<unsigned, FileTypeNames>;

  // The first id whose subtype (or extension) is the text exactly; 0 when none.
  unsigned firstFileType(const char* text, Utils::String FileTypeNames::*field);
  Com::Result fileTypeText(unsigned id, Utils::String FileTypeNames::*field, Utils::String& text);
  // The first codec entry of the class, or false.
  bool findCodecEntry(const Com::UUID& classId, uint32_t& index) const;
  // Files the entry after every entry of lower or equal priority.
  void insertCodec(const CodecEntry& entry);

  unsigned nextFileTypeId_ = 1;
  FileTypes fileTypes_;
  Utils::Vector<CodeTypeEntry> codeTypes_;
  Utils::Vector<CodecEntry> codecs_;
};

}  // namespace AudioData
