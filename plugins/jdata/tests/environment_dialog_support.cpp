/*
 * Drives the combo boxes and float sliders of the environment dialogs through the signals and key
 * presses a user would cause, and reads back their text.
 */
#include "environment_dialog_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "instance_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"

namespace JDataTest {

bool chooseEntry(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return false;
  combo.setCurrentIndex(index);
  // setCurrentIndex does not emit the activated signals, which Qt keeps for user choices, so they
  // are sent by hand.
  emit combo.activated(index);
  emit combo.textActivated(text);
  return true;
}

QString shownObject(ClassCombo& chooser) { return comboOf(chooser).currentText(); }

void typeValue(FloatScaledSlider& slider, const QString& text) {
  auto* edit = slider.findChild<QLineEdit*>(QStringLiteral("edtValue_"));
  edit->setText(text);
  QTest::keyClick(edit, Qt::Key_Return);
}

QString shownValue(FloatScaledSlider& slider) {
  return slider.findChild<QLineEdit*>(QStringLiteral("edtValue_"))->text();
}

}  // namespace JDataTest
