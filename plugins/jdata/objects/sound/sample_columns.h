// The columns that the sound pages show for a sample of a sound: its position in the sound's list, its clip's
// name, duration, rate, depth and voice count, and the order of two rows by a column: numbers by value (a
// position 10 after 9), texts as text.
#pragma once

#include <QtCore/QString>

class QTreeWidgetItem;

namespace J {
class Sample;
}

namespace JEditor {

enum SampleColumn { kIndexColumn = 0, kNameColumn, kDurationColumn, kRateColumn, kDepthColumn, kVoiceCountColumn };

// A clip name, as the engine's 8-bit text meets Qt.
QString clipNameText(const J::Sample& sample);
// Sets the six columns of the row.
void showSample(QTreeWidgetItem& row, unsigned int index, const J::Sample& sample);
// -1, 0 or 1 for the row before, equal to or after the other in ascending order of the column.
int compareSampleRows(const QTreeWidgetItem& row, const QTreeWidgetItem& other, int column);

}  // namespace JEditor
