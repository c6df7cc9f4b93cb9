// hostscene_read FILE: reads the scene file with the one reader and ends with 0, whatever the reading gave; a
// reader that dies on the file ends the program by its signal, without a core. The host programs run it before
// they read a file themselves (HostScene::readGuarded).
#include <sys/resource.h>

#include "hostscene/read.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  HostScene::read(argv[1]);
  return 0;
}
