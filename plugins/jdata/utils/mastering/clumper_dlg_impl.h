// The mastering tool's window: the scope radius and start zone ("<all>" for every zone) with Calculate, the
// target platform with its access speed and memory limit (editable for Custom only), and side by side the zone
// list of the estimate and the object list of the selected zone. The limits colour and time the rows; the
// settings are read from and kept in the tool's preferences. The window deletes itself when it closes and says
// so through dialogClosed().
#pragma once

#include "mastering/clumper_dlg.h"
#include "mastering/clumper_limits.h"

class QSplitter;

namespace ClumperHelpers {
class ObjectList;
class ZoneList;
}  // namespace ClumperHelpers

namespace JEditor {

class ClumperObjDisplayFilter;
class ClumperZoneDisplayFilter;

class ClumperDlgImpl : public ClumperDlg, public ClumperLimits {
  Q_OBJECT

 public:
  ClumperDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ClumperDlgImpl() override;

  // The memory limit field's megabytes and the speed field's kilobytes a second, in bytes; 0 for text that
  // does not parse, the largest value for an entry too large to hold.
  uint64_t memoryLimitBytes() const override;
  uint64_t accessSpeedBytes() const override;

  ClumperHelpers::ZoneList* zoneList() const { return zoneList_; }
  ClumperHelpers::ObjectList* objectList() const { return objectList_; }
  ClumperObjDisplayFilter* objectFilter() const { return objectFilter_; }

 signals:
  void dialogClosed();

 public slots:
  void setWidgetStates();
  void onCalculateClicked();
  void onZoneSelectionChanged();
  void onPlatformActivated(const QString& platform);
  void onLimitsChanged();

 private:
  void buildPanes();
  void fillPlatforms();
  void loadSettings();
  void saveSettings();
  // Shows the platform's access speed and memory limit in the fields.
  void showLimits(uint32_t speed, uint32_t memoryLimit);
  // dialogClosed(), once.
  void finish();

  bool loading_ = false;
  bool closed_ = false;
  QSplitter* splitter_ = nullptr;
  ClumperZoneDisplayFilter* zoneFilter_ = nullptr;
  ClumperObjDisplayFilter* objectFilter_ = nullptr;
  ClumperHelpers::ZoneList* zoneList_ = nullptr;
  ClumperHelpers::ObjectList* objectList_ = nullptr;
};

}  // namespace JEditor
