// Where audio data lies: nowhere, a file by path, a section of a file the caller keeps open, or a block of
// the caller's memory. The location only describes the data; it owns neither the open file nor the memory.
#pragma once

#include "jcom/unknown.h"
#include "jsys/file.h"
#include "jutils/string.h"

namespace AudioData {

constexpr Com::UUID kLocationClassId{0xEBE2FFBE, 0x3C3C, 0x4D84, {0xB2, 0xB1, 0xF1, 0x76, 0xDF, 0xA8, 0x33, 0x9B}};

class AudioDataLocation : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x19BD980B, 0xB723, 0x433D, {0xB2, 0x8E, 0x36, 0xE7, 0x6C, 0x37, 0xE8, 0xA4}};

  enum Kind : unsigned { None = 0, File = 1, FileSection = 2, Memory = 3 };

  // The placeholders answer kNotImplemented.
  virtual Com::Result placeholderA(void* first, void* second) = 0;
  // Each setter makes the location of its kind with the values it names; the other values stay. 0.
  virtual Com::Result setMemory(void* data, unsigned size) = 0;
  virtual Com::Result setFileSection(JIF_FileHandle* file, unsigned offset, unsigned size) = 0;
  virtual Com::Result setFile(const char* path) = 0;
  virtual unsigned kind() = 0;
  virtual Com::Result placeholderB(void* first, void* second) = 0;
  // Each getter fills its values and gives 0 for a location of its kind, else kOtherLocationKind.
  virtual Com::Result getMemory(void** data, unsigned* size) = 0;
  virtual Com::Result getFileSection(JIF_FileHandle** file, unsigned* offset, unsigned* size) = 0;
  virtual Com::Result getFile(Utils::String& path) = 0;
  virtual Com::Result placeholderC(void* argument) = 0;
};

}  // namespace AudioData
