/*
 * Writes a sample into a row as text and compares rows by reading that text back. The two must
 * agree on which columns hold numbers.
 */
#include "sound/sample_columns.h"

#include <QtWidgets/QTreeWidgetItem>

#include "jserver/sample.h"

namespace JEditor {

namespace {

// Compares instead of subtracting: with unsigned values 9 - 10 would wrap to a huge positive
// number.
template <class Number>
int order(Number a, Number b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

QString clipNameText(const J::Sample& sample) {
  return QString::fromUtf8(static_cast<const char*>(sample.clipName()));
}

void showSample(QTreeWidgetItem& row, unsigned int index, const J::Sample& sample) {
  row.setText(kIndexColumn, QString::number(index));
  row.setText(kNameColumn, clipNameText(sample));
  row.setText(kDurationColumn, QString::number(sample.duration(), 'g', 6));
  row.setText(kRateColumn, QString::number(sample.rate()));
  row.setText(kDepthColumn, QString::number(sample.depth()));
  row.setText(kVoiceCountColumn, QString::number(sample.voiceCount()));
}

// QString's number parsing is the C locale's whatever locale the editor runs in.
int compareSampleRows(const QTreeWidgetItem& row, const QTreeWidgetItem& other, int column) {
  const QString mine = row.text(column);
  const QString theirs = other.text(column);
  switch (column) {
    case kIndexColumn:
    case kRateColumn:
    case kDepthColumn:
    case kVoiceCountColumn:
      return order(mine.toUInt(), theirs.toUInt());
    case kDurationColumn:
      // Works on the six digits shown: 1.2345671 and 1.2345674 both read 1.23457 and count as
      // equal.
      return order(mine.toFloat(), theirs.toFloat());
    default:
      // localeAwareCompare() promises only a sign, so comparing it with 0 brings it to -1, 0 or 1.
      return order(QString::localeAwareCompare(mine, theirs), 0);
  }
}

}  // namespace JEditor
