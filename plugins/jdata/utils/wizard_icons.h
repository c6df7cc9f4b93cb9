// The 16 x 16 window icons of the scene tools' wizards, drawn when asked for.
#pragma once

#include <QtGui/QIcon>

namespace JEditor {

// A sheet with angle brackets: the J XML export and import wizards.
QIcon jxmlWizardIcon();
// A box with a star above it: the new-scene wizard.
QIcon sceneWizardIcon();

}  // namespace JEditor
