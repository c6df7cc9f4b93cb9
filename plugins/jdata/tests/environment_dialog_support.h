// What the tests of the zone and environment dialogs share: choosing an entry of a combo box or of an object
// chooser as the user does (the entry made current and activated), typing a value into a float slider's edit
// and pressing Return, and reading what the slider and the colour picker show.
#pragma once

#include <QtCore/QString>

class ClassCombo;
class FloatScaledSlider;
class QComboBox;
class QWidget;

namespace JDataTest {

// False when the combo has no such entry.
bool chooseEntry(QComboBox& combo, const QString& text);
bool chooseObject(ClassCombo& chooser, const QString& text);
// The entry the chooser shows.
QString shownObject(ClassCombo& chooser);
// The combo box inside the chooser.
QComboBox& comboOf(ClassCombo& chooser);
void typeValue(FloatScaledSlider& slider, const QString& text);
// The text of the slider's edit.
QString shownValue(FloatScaledSlider& slider);

}  // namespace JDataTest
