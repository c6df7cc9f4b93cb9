// The help page a properties dialog binds ("J_Data/..."), through the editor manager's help manager; nothing
// without a manager. The last binding of a dialog wins.
#pragma once

class QWidget;

namespace JEditor {

void bindHelpPage(QWidget* dialog, const char* file);

}  // namespace JEditor
