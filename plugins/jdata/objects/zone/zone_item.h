// The tree row of a zone: what its root group holds and its own environment below it, Return opening its
// properties, and its context menu: the standard entries, putting the camera in the zone, show or hide, and
// the three marks or unmarks of the zone, its groups and their instances.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"
#include "jserver/zone.h"

namespace JEditor {

class ZoneItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit ZoneItem(const J::Concept& concept);
  explicit ZoneItem(const J::Object& object);
  ~ZoneItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 public slots:
  void onView();
  void onShow();
  void onHide();
  void onVisualise();
  void onVisualiseHierarchy();
  void onVisualiseHierarchyInst();
  void onUnvisualise();
  void onUnvisualiseHierarchy();
  void onUnvisualiseHierarchyInst();

 private:
  J::Zone zone();
  void addMarkEntries(QMenu* menu);
  void visualise(bool mark, bool tree, bool instances);
};

}  // namespace JEditor
