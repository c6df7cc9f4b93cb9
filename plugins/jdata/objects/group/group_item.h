// The tree row of a group: its name with the markups of its animation heart, its child groups and instances
// below it, Return opening its properties, and its context menu: the standard entries (a zone's root group
// has its own "Create Group" in place of the creation entries), show or hide, set or unset as the
// controller's active group, the four marks or unmarks, and the creation of a simulator or an explosion.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jejwidgets/j_object_item_impl.h"
#include "jserver/group.h"

namespace JEditor {

class GroupItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit GroupItem(const J::Concept& concept);
  explicit GroupItem(const J::Object& object);
  ~GroupItem() override;

  // The name and the markups.
  QString text() override;
  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 public slots:
  void onShow();
  void onHide();
  void onCreateGroup();
  void onVisualise();
  void onVisualiseHierarchy();
  void onUnvisualise();
  void onUnvisualiseHierarchy();
  void onVisualiseInst();
  void onVisualiseHierarchyInst();
  void onUnvisualiseInst();
  void onUnvisualiseHierarchyInst();
  void onSetActive();
  void onUnsetActive();
  // Made by the scene tools' simulation and explosion handlers; their entries are disabled while the editor
  // has none.
  void onCreateSimulator();
  void onCreateExplosion();

 private:
  J::Group group();
  bool isZoneRoot();
  // ", markup: a, b" for the markups of the group's entry in its heart's bundle; null when there are none.
  QString readMarkup();
  void addActiveEntries(QMenu* menu);
  void addMarkEntries(QMenu* menu);
  void addEffectEntries(QMenu* menu);
  void visualise(bool mark, bool hierarchy, bool instances);

  QString markup_;
};

}  // namespace JEditor
