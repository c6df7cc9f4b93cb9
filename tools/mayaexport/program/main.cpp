// maya65ToJ and the builds for older Maya versions: convert Maya scene files into engine databases.
#include "converter.h"
#include "maya_api.h"

int main(int argc, char** argv) {
  setMayaBuild(kThisMayaBuild);
  return runConverter(argc, argv);
}
