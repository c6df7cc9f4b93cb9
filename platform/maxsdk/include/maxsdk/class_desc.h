// The class description through which the host learns of a plug-in's class and makes its objects; the four
// functions every plug-in library exports give the host its class descriptions.
#pragma once

#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/max_types.h"

class MAXSDK_API ClassDesc {
 public:
  // Drops the table of published interfaces.
  virtual ~ClassDesc();
  virtual int IsPublic() = 0;
  // A new object of the class; the caller owns it.
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual int BeginCreate(void* /*interface*/) { return 0; }
  virtual int EndCreate(void* /*interface*/) { return 0; }
  virtual const char* ClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const char* Category() = 0;
  virtual BOOL OkToCreate(void* /*interface*/) { return TRUE; }
  virtual BOOL HasClassParams() { return FALSE; }
  virtual void EditClassParams(HWND /*parent*/) {}
  virtual void ResetClassParams(BOOL /*fileReset*/ = FALSE) {}

 protected:
  std::vector<void*> interfaces_;
};

// The functions a plug-in library exports, with C linkage.
extern "C" {
typedef int (*LibNumberClassesFunction)();
typedef ClassDesc* (*LibClassDescFunction)(int i);
typedef const char* (*LibDescriptionFunction)();
typedef unsigned long (*LibVersionFunction)();
}
