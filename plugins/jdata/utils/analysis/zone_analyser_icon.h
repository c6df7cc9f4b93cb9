// The zone analyser's 16x16 icon, off state: the utility's menu entry and the analyser's windows show it.
#pragma once

class QPixmap;

namespace JEditor {

// Null when it could not be built.
const QPixmap* zoneAnalyserIcon();

}  // namespace JEditor
