// maya65ToJ: converts Maya scene files into engine databases.
#include "converter.h"

int main(int argc, char** argv) { return runConverter(argc, argv); }
