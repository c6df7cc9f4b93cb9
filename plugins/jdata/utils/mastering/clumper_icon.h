// The mastering tool's picture, a disc with a gauge: with a green accent for the tool bar's off state and the
// window, with a red one for the on state. Built once for the process.
#pragma once

class QPixmap;

namespace JEditor {

// Null when it could not be built.
const QPixmap* clumperIcon();
const QPixmap* clumperOnIcon();

}  // namespace JEditor
