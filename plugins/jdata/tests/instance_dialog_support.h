// What the tests of the instance and group dialogs share: a choice in an object chooser made as the user
// makes it, and an object recorded as made by another package (as the exporters record theirs).
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

class ClassCombo;
class QComboBox;

namespace JEditor {
class ExporterPref;
}

namespace JDataTest {

// The chooser's own combo box.
QComboBox& comboOf(ClassCombo& chooser);
// The user picks the entry of that text; false when the chooser lists none.
bool choose(ClassCombo& chooser, const QString& text);
// The object's creator package becomes the one given; the object had none before.
void markCreatedBy(const J::Object& object, const QString& package);
// The plug-in's own exporter-integration page, which its dialogs read, not the copy linked into the tests.
JEditor::ExporterPref* exporterPrefs();

}  // namespace JDataTest
