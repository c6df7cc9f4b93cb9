// What lives beside the scanner for the whole process: the count of line feeds it has read.
#pragma once

void countScannedLine();
