// The tree row base of every instance kind: its geometry as its child through the builder, Return opening its
// properties, and its context menu: the standard entries, show or hide, set or unset as the active instance,
// the marks, the count of the lights on it, and the geometry's own menu as a submenu.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"
#include "jserver/instance.h"

namespace JEditor {

class InstanceItemBase : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit InstanceItemBase(const J::Concept& concept);
  explicit InstanceItemBase(const J::Object& object);
  ~InstanceItemBase() override;

  // Whether instances of the kind are created, duplicated and deleted from the tree.
  virtual bool isCreatable() = 0;

  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

  // Marks or unmarks the instance, and with it its group alone and its geometry as the flags say.
  void setMarked(bool on, bool withGroup, bool withGeom);

 public slots:
  void onShow();
  void onHide();
  void setVisibility(bool visible);
  void onSetActive();
  void onUnsetActive();
  void onVisualise();
  void onVisualiseInst();
  void onUnvisualise();
  void onCalcNumLights();

 private:
  J::Instance instance();
  void addVisibilityEntry(QMenu* menu);
  void addActiveEntry(QMenu* menu);
  void addMarkEntries(QMenu* menu);
  void addGeomMenu(QMenu* menu, RefHolder& holder);
};

}  // namespace JEditor
