// The one registry of audio file types (MIME subtype and extension), code types (names of sample encodings)
// and codecs in priority order. Formats ask it for type names and for the codec that reads them, converters
// for the codec that converts; other libraries list its file types.
#pragma once

#include "jaudiodata/codec.h"
#include "jaudiodata/format.h"
#include "jaudiodata/location.h"
#include "jcom/unknown.h"
#include "jutils/string.h"

namespace AudioData {

constexpr Com::UUID kManagerClassId{0x855F7AD0, 0x7925, 0x46E7, {0x8B, 0x7A, 0x8D, 0x41, 0x2C, 0x29, 0xE3, 0xD6}};

class Manager : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xC7C7FCAF, 0x199E, 0x4CF1, {0xBD, 0xEE, 0xD3, 0x86, 0x8F, 0x1C, 0xBB, 0xDB}};

  // The lowest id whose subtype or extension is the string exactly (case counts); 0 when none.
  virtual unsigned fileTypeByName(const char* subtype) = 0;
  virtual unsigned fileTypeByExtension(const char* extension) = 0;
  // kUnknownFileType for an id that is not registered.
  virtual Com::Result fileTypeName(unsigned id, Utils::String& subtype) = 0;
  virtual Com::Result fileTypeExtension(unsigned id, Utils::String& extension) = 0;
  // Stores the pair under the next id, also when it is present already. 0.
  virtual Com::Result addFileType(const char* subtype, const char* extension, unsigned* id) = 0;
  virtual unsigned fileTypeCount() = 0;
  // A new format of the index-th file type in ascending id; kOutOfBounds past the count.
  virtual Com::Result fileTypeFormat(unsigned index, Format** format) = 0;
  virtual Com::Result removeFileType(unsigned id) = 0;
  // Ids of code types come from one counter of the process, which never goes back.
  virtual Com::Result addCodeType(const char* name, unsigned* id) = 0;
  virtual unsigned codeTypeCount() = 0;
  // The index-th name and its id; "Unknown code type" and 0 past the count.
  virtual unsigned codeTypeName(unsigned index, Utils::String& name) = 0;
  // kUnknownCodeType for an id that is not registered.
  virtual Com::Result removeCodeType(unsigned id) = 0;
  // Creates the codec from the library and files it with priority 100 after those of equal priority.
  virtual Com::Result addCodec(const Com::UUID& classId, const char* library) = 0;
  virtual unsigned codecCount() = 0;
  virtual Com::Result codecClassId(unsigned index, Com::UUID& classId) = 0;
  // These find the first entry of the class: -1 or kUnknownCodeType when there is none. Lower priorities
  // are asked first; a moved entry goes after those of equal priority.
  virtual int codecPriority(const Com::UUID& classId) = 0;
  virtual Com::Result setCodecPriority(const Com::UUID& classId, int priority) = 0;
  virtual Com::Result removeCodec(const Com::UUID& classId) = 0;
  // 0 when a codec accepts the conversion exactly; kNoCodecConverts otherwise.
  virtual Com::Result canConvert(Format* source, Format* destination) = 0;
};

// The manager with the codec searches of the library's own components.
class JtManager : public Manager {
 public:
  static constexpr Com::UUID iid{0x4828D099, 0xEBBE, 0x46D6, {0xBE, 0x6C, 0xAF, 0xB3, 0xED, 0xA4, 0x6D, 0xDC}};

  // The first codec's answer that is not negative; kNoCodecReadsFormat when none reads the data.
  virtual Com::Result readFormat(AudioDataLocation* location, Format* format, unsigned* dataSize) = 0;
  // The first codec that accepts the source into a copy of the wanted format, with a reference of the
  // caller's; kNoCodecConverts and null when none does.
  virtual Com::Result findCodec(Format* source, Format* wanted, Codec** codec) = 0;
};

}  // namespace AudioData
