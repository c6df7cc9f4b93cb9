// Scene files: a new, empty scene, and opening a file (glTF 2.0, COLLADA, FBX, OBJ) through the scene reader,
// presented as a Maya scene: Y up, centimetres, a transform per node and the shape below it.
#pragma once

#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFileIO {
 public:
  static MStatus newFile(bool force = false);
  // A file the reader refuses leaves an empty scene and fails with the reader's reason; what the reader could
  // not map is logged as warnings of the category "mayaapi".
  static MStatus open(const MString& fileName, const char* type = nullptr, bool force = false);
  // The file open now; empty after newFile.
  static MString currentFile();
};
