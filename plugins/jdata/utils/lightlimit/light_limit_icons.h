// The light-limit checker's 16x16 icons: its entry's off and on states, and its dialog's window icon.
#pragma once

class QPixmap;

namespace JEditor {

// Each null when it could not be built.
const QPixmap* lightLimitOffIcon();
const QPixmap* lightLimitOnIcon();
const QPixmap* lightLimitDialogIcon();

}  // namespace JEditor
