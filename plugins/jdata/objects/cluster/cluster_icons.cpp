/*
 * Wraps two XPM images in icon objects at namespace scope and hands out their pixmaps. Callers
 * share these objects, so a pixmap obtained here must not be changed or deleted by a row.
 */
#include "cluster/cluster_icons.h"

#include "common/class_icon.h"

namespace JEditor {

namespace {

// A cluster: three linked nodes.
const char* const kClusterXpm[] = {
    "16 16 3 1",
    "  c None",
    ". c #000080",
    "+ c #EF4F4F",
    "      ....      ",
    "      .++.      ",
    "      .++.      ",
    "      ....      ",
    "       ..       ",
    "      .  .      ",
    "     .    .     ",
    "    .      .    ",
    "   .        .   ",
    " ....      .... ",
    " .++.      .++. ",
    " .++.      .++. ",
    " ....      .... ",
    "                ",
    "                ",
    "                ",
};

// A transform: three axes from one point.
const char* const kTransformXpm[] = {
    "16 16 4 1",
    "  c None",
    ". c #C00000",
    "+ c #00A000",
    "@ c #0000C0",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +           ",
    "    +       @   ",
    "    +     @@    ",
    "    +   @@      ",
    "    + @@        ",
    "    @@.......   ",
    "                ",
    "                ",
    "                ",
};

// The first XPM string holds width, height, number of colours and characters per pixel: "16 16 3
// 1" here. Adding a colour line means raising the third number, and adding a picture row means
// raising the second.
ClassIcon theClusterIcon(kClusterXpm);
ClassIcon theTransformIcon(kTransformXpm);

}  // namespace

const QPixmap* clusterIcon() { return theClusterIcon.pixmap(); }
const QPixmap* clusterTransformIcon() { return theTransformIcon.pixmap(); }

}  // namespace JEditor
