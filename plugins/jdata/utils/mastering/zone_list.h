// The mastering tool's zone list: per start zone a summary row, its in-scope and fringe groups and their zone
// rows, each with its memory, disk, knowledge and texture figures in kilobytes. The filter form's Properties
// button opens the selected zone's properties.
#pragma once

#include <QtWidgets/QTreeWidget>

namespace JEditor {
class ClumperLimits;
class ClumperZoneDisplayFilter;
}  // namespace JEditor

namespace ClumperHelpers {

class ZoneList : public QTreeWidget {
  Q_OBJECT

 public:
  // The limits are the owning dialog's; neither they nor the filter are owned.
  ZoneList(QWidget* parent, const char* name, const JEditor::ClumperLimits* limits,
           JEditor::ClumperZoneDisplayFilter* filter);

  const JEditor::ClumperLimits* limits() const { return limits_; }

 public slots:
  void clear();
  // The Properties button is enabled exactly for a zone row.
  void onSelectionChanged(QTreeWidgetItem* item);
  void onPropertiesClicked();

 signals:
  // The newly selected row, or null.
  void selectionChanged(QTreeWidgetItem* item);

 private:
  const JEditor::ClumperLimits* limits_;
  JEditor::ClumperZoneDisplayFilter* filter_;
};

}  // namespace ClumperHelpers
