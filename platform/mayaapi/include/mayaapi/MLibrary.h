// The API in stand-alone mode: a program starts it once before it opens a file.
#pragma once

#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MLibrary {
 public:
  // Fails (kLicenseFailure) when the environment variable MAYAAPI_TEST_FAIL_INITIALIZE is set: the seam
  // through which tests make the start fail.
  static MStatus initialize(const char* applicationName, bool viewLicense = false);
  static MStatus initialize(bool wantScriptOutput, const char* applicationName, bool viewLicense = false);
  static void cleanup(int exitStatus = 0);
};
