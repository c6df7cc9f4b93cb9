/*
 * Registers components around the viewer's run, and returns the run's exit code.
 */
#include "jview/components.h"
#include "jview/viewer.h"

int main(int argc, char** argv) {
  JServerHelpers::registerViewerComponents();
  const int code = JServerHelpers::runViewer(argc, argv);
  JServerHelpers::withdrawViewerComponents();
  return code;
}
