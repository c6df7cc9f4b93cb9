// jnet's file component: opens a file by plain path or "file:" address, then serves it as a ReadStream
// (mode 0) or a WriteStream (mode 1, creating or emptying the file). Its media type comes from the name's
// extension, in any case: "image/png", "image/jpeg" (.jpg, .jpeg), "image/bmp", "image/tga".
#pragma once

#include "jcom/unknown.h"

namespace Net {

constexpr Com::UUID kFileComponentClassId{
    0x2DF9D843, 0xA39A, 0x4DEF, {0x9B, 0x89, 0x1A, 0x30, 0x49, 0xB7, 0x38, 0xD3}};
// The name of the component library that holds the file component.
constexpr const char kLibraryName[] = "jnet";

class FileComponent : public Com::Unknown {
 public:
  enum Mode : int { Read = 0, Write = 1 };

  static constexpr Com::UUID iid{0xC38EB8A7, 0x6BDE, 0x4049, {0x8B, 0x3C, 0x8C, 0x0F, 0xB0, 0xFC, 0x00, 0xC1}};

  // 0 when the file is open in the mode, else a negative result. A component opens one file.
  virtual int open(const char* name, int mode) = 0;
};

}  // namespace Net
