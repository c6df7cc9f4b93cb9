/*
 * Holds a small picture as XPM text, 16 columns by 16 rows in 4 colours with the blank one
 * transparent, wraps it in one file-level icon object and returns a pointer to the pixmap which
 * that object supplies.
 */
#include "analysis/zone_analyser_icon.h"

#include "common/class_icon.h"

namespace JEditor {

namespace {

// A magnifying glass over a zone's floor plan.
const char* const kZoneAnalyserXpm[] = {
    "16 16 4 1",        "  c None",         ". c #404040",      "+ c #8FBF5F",      "@ c #CFE7FF",
    "                ", " .........      ", " .+++++++.      ", " .+ .... ..     ", " .+.@@@@.  .    ",
    " .+.@@@@@. .    ", " .+.@@@@@. .    ", " .+.@@@@@.+.    ", " .+ .@@@. +.    ", " .++ ... ++.    ",
    " .........  ..  ", "             .. ", "              ..", "               .", "                ",
    "                ",
};

ClassIcon theZoneAnalyserIcon(kZoneAnalyserXpm);

}  // namespace

const QPixmap* zoneAnalyserIcon() { return theZoneAnalyserIcon.pixmap(); }

}  // namespace JEditor
