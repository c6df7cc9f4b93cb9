// The exporter's one class description, through which the host makes export objects.
#pragma once

#include "maxsdk/class_desc.h"

// The exporter's class identifier.
#define JEXPORT_CLASS_ID Class_ID(0xA3AB1517, 0xBE98C180)

class JExportClassDesc : public ClassDesc {
 public:
  int IsPublic() override { return 1; }
  // A new JExport; the loading flag is ignored.
  void* Create(BOOL loading = FALSE) override;
  const char* ClassName() override;
  SClass_ID SuperClassID() override { return SCENE_EXPORT_CLASS_ID; }
  Class_ID ClassID() override { return JEXPORT_CLASS_ID; }
  const char* Category() override;
  void ResetClassParams(BOOL fileReset = FALSE) override;
};
