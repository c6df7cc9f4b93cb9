// The light-limit checker: for the zone in which the active camera stands, every lightable instance with the
// lights that light it, in a tree grouped by the number of those lights and coloured against the hard and the
// advised limit. From an instance's or a light's row the user opens the properties dialogs of the instance and
// its geometry, locates it in the scene-data tree, makes it the active object, marks its group in the 3-D
// screen, and prints the whole tree as text. The dialog deletes itself when it closes, storing its limits and
// check boxes in the preferences and saying so through dialogClosed().
#pragma once

#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/zone.h"
#include "jutils/avl_tree.h"
#include "jutils/vector.h"
#include "lightlimit/light_limit_dlg.h"

namespace JEditor {

class IItem;
class LightCountItem;

class LightLimitDlgImpl : public LightLimitDlg {
  Q_OBJECT

 public:
  LightLimitDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~LightLimitDlgImpl() override;

  unsigned int hardLimit() const;
  unsigned int advisedLimit() const;
  // The zone the last look at the camera found; invalid before one was found or once it is deleted.
  J::Zone currentZone() const;
  bool showBelowHard() const;
  bool showBelowAdvised() const;
  // What Print... hands to the print manager: each count row, its instances indented by four blanks and their
  // lights by eight, an empty line after each count; nothing for an empty tree.
  Utils::Vector<QString> printLines() const;

 signals:
  void dialogClosed();

 public slots:
  void setWidgetStates();
  void onRefresh();
  // The advised limit stays at most the hard limit, the hard limit at most 99.
  void setLimits();
  void onInstanceProps();
  void onGeomProps();
  void onLocate();
  void onSetActive();
  void onBelowHard(bool on);
  void onBelowAdvised(bool on);
  void onLimitChanged();
  void populateInstances();
  void onPrint();
  void onMark();
  void populateZones();

 private:
  using CountItemMap = Utils::AVLTree<uint32_t, LightCountItem*>;

  void readPrefs();
  void writePrefs();
  void addGroup(const J::Group& group, CountItemMap& counts);
  void addInstance(const J::Instance& instance, CountItemMap& counts);
  // The selected row's instance when the row stands for an instance that still exists; invalid otherwise.
  J::Instance selectedInstance() const;
  // dialogClosed(), once.
  void finish();

  J::Zone zone_;
  bool updating_ = false;
  bool closed_ = false;
};

}  // namespace JEditor
