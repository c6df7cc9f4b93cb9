/*
 * Holds two 16 by 16 XPM pictures that share their pixel rows through a macro and differ in the
 * colour of '+' alone. The ClassIcon objects behind them live as long as the process, and callers
 * do not own the pixmaps they get.
 */
#include "mastering/clumper_icon.h"

#include "common/class_icon.h"

namespace JEditor {

namespace {

// The rows of the disc; '+' is the accent, whose colour each state gives.
#define CLUMPER_ROWS                                                                                          \
  "                ", "     ......     ", "   ..@@@@@@..   ", "  .@@@####@@@.  ", " .@@##$$$$##@@. ", \
      " .@##$%%%%$##@. ", ".@@#$%.  .%$#@@.", ".@#$%.    .%$#@.", ".@#$%.    .%$#@.", ".@@#$%.  .%$#@@.",  \
      " .@##$%%%%$##@. ", " .@@##$$$$##@@. ", "  .@@@####@@@.  ", "   ..@@@@@@..   ", "+++++......+++++",   \
      "++++++++++++++++"

// The first string gives width, height, number of colours and characters per pixel; a colour added
// to the list must raise the 7.
const char* const kClumperXpm[] = {
    "16 16 7 1", "  c None", ". c #303030", "@ c #C8C8C8", "# c #A8A8A8", "$ c #888888", "% c #686868",
    "+ c #00AC24", CLUMPER_ROWS,
};
const char* const kClumperOnXpm[] = {
    "16 16 7 1", "  c None", ". c #303030", "@ c #C8C8C8", "# c #A8A8A8", "$ c #888888", "% c #686868",
    "+ c #A71224", CLUMPER_ROWS,
};

#undef CLUMPER_ROWS

ClassIcon theClumperIcon(kClumperXpm);
ClassIcon theClumperOnIcon(kClumperOnXpm);

}  // namespace

const QPixmap* clumperIcon() { return theClumperIcon.pixmap(); }
const QPixmap* clumperOnIcon() { return theClumperOnIcon.pixmap(); }

}  // namespace JEditor
