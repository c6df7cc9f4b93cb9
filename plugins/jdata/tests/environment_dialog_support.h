// What the tests of the zone and environment dialogs share beside the object choosers of the instance
// dialogs' support: choosing an entry of a combo box as the user does (the entry made current and
// activated), the entry an object chooser shows, and typing a value into a float slider's edit and pressing
// Return, and what the edit shows.
#pragma once

#include <QtCore/QString>

class ClassCombo;
class FloatScaledSlider;
class QComboBox;
class QWidget;

namespace JDataTest {

// False when the combo has no such entry.
bool chooseEntry(QComboBox& combo, const QString& text);
// The entry the chooser shows.
QString shownObject(ClassCombo& chooser);
void typeValue(FloatScaledSlider& slider, const QString& text);
// The text of the slider's edit.
QString shownValue(FloatScaledSlider& slider);

}  // namespace JDataTest
