#include "jview/viewer.h"

int main(int argc, char** argv) { return JServerHelpers::runViewer(argc, argv); }
