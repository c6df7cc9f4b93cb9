/*
 * Holds the checker's three icons as XPM text and hands them out as pixmaps. In each array the
 * first string gives width, height, number of colours and characters per pixel, then come the
 * colour lines and the 16 pixel rows. The off icon's "16 16 4 1" thus promises four colour lines,
 * and adding a colour means raising that number too.
 */
#include "lightlimit/light_limit_icons.h"

#include "common/class_icon.h"

namespace JEditor {

namespace {

// A bulb, dark.
const char* const kOffXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #BFBFBF",      "@ c #7F7F7F",
    "                ", "     .....      ", "    .+++++.     ", "   .+++++++.    ", "   .+++++++.    ",
    "   .+++++++.    ", "   .+++++++.    ", "    .+++++.     ", "     .+++.      ", "     .@@@.      ",
    "     .@@@.      ", "     .....      ", "     .@@@.      ", "      ...       ", "                ",
    "                ",
};

// The bulb, lit.
const char* const kOnXpm[] = {
    "16 16 5 1",        "  c None",         ". c #404040",      "+ c #FFEF3F",      "@ c #7F7F7F",
    "# c #FFBF00",      "  #   .....   # ", "   # .+++++. #  ", "    .+++++++.   ", "   .+++++++.    ",
    "## .+++++++. ## ", "   .+++++++.    ", "    .+++++.     ", "   # .+++. #    ", "  #  .@@@.  #   ",
    "     .@@@.      ", "     .....      ", "     .@@@.      ", "      ...       ", "                ",
    "                ", "                ",
};

// The lit bulb over a count bar.
const char* const kDialogXpm[] = {
    "16 16 5 1",        "  c None",         ". c #404040",      "+ c #FFEF3F",      "@ c #7F7F7F",
    "# c #800000",      "     .....      ", "    .+++++.     ", "   .+++++++.    ", "   .+++++++.    ",
    "   .+++++++.    ", "    .+++++.     ", "     .+++.      ", "     .@@@.      ", "     .....      ",
    "      ...       ", "                ", " ############## ", " #............# ", " ############## ",
    "                ", "                ",
};

// One object per picture lasts for the whole run, so the accessors' callers share it and must not
// delete the pixmap.
ClassIcon theOffIcon(kOffXpm);
ClassIcon theOnIcon(kOnXpm);
ClassIcon theDialogIcon(kDialogXpm);

}  // namespace

// Qt needs a QGuiApplication before any pixmap can be made, so these are not for use in static
// initialisers.
const QPixmap* lightLimitOffIcon() { return theOffIcon.pixmap(); }
const QPixmap* lightLimitOnIcon() { return theOnIcon.pixmap(); }
const QPixmap* lightLimitDialogIcon() { return theDialogIcon.pixmap(); }

}  // namespace JEditor
