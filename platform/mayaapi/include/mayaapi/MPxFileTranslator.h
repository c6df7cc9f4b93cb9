// The base of a file translator that a plug-in registers: what it reads and writes, its extension, and how it
// recognises a file.
#pragma once

#include "mayaapi/MFileObject.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MAYAAPI_API MPxFileTranslator {
 public:
  enum FileAccessMode {
    kUnknownAccessMode = 0,
    kOpenAccessMode = 1,
    kReferenceAccessMode = 2,
    kImportAccessMode = 3,
    kSaveAccessMode = 4,
    kExportAccessMode = 5,
    kExportActiveAccessMode = 6
  };
  enum MFileKind { kIsMyFileType = 0, kCouldBeMyFileType = 1, kNotMyFileType = 2 };

  MPxFileTranslator() = default;
  virtual ~MPxFileTranslator();
  virtual MStatus reader(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual MStatus writer(const MFileObject& file, const MString& optionsString, FileAccessMode mode);
  virtual bool haveReadMethod() const;
  virtual bool haveWriteMethod() const;
  virtual bool haveNamespaceSupport() const;
  virtual bool haveReferenceMethod() const;
  virtual MString defaultExtension() const;
  virtual MString filter() const;
  virtual bool canBeOpened() const;
  virtual MFileKind identifyFile(const MFileObject& file, const char* buffer, short size) const;
};
