// The explosions in the tree: the root folder "Explosions" lists them all, and each group's item lists those
// that go off in it. Both kinds of item open the explosion's properties; the folder creates explosions, an
// item deletes its own after asking.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_child_item_builder.h"
#include "jemanager/builder.h"
#include "jemanager/tree_item.h"
#include "explosion/explosion.h"

namespace JEditor {

// The 16 by 16 picture of the explosions, in the tree and on their dialogs.
QPixmap* explosionIcon();

class ExplodeItemBase : public QObject, public TreeItem {
  Q_OBJECT

 public:
  // Qt's meta-type support constructs default-constructible types in place.
  using TreeItem::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  QString typeText() override;
  QString columnText(int index) override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  void populate() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  // The project's read-only flag.
  bool readOnly() override;

 private:
  QTreeWidgetItem* node_ = nullptr;
};

class ExplodesItem : public ExplodeItemBase {
  Q_OBJECT

 public:
  QString text() override;
  QString toolTip() override;
  // Keeps the rows of the explosions that remain, drops those of removed ones and appends the new ones.
  void populate() override;
  bool expandable() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 private slots:
  void onCreateExplosion();
};

class ExplodeItem : public ExplodeItemBase, public JChildItem {
  Q_OBJECT

 public:
  explicit ExplodeItem(const Utils::Ref<Explosion>& explosion);

  Explosion* explosion() const { return explosion_.get(); }
  // The name, "<unnamed>" for none.
  QString text() override;
  QString typeText() override;
  // "<project>", "JEditor", then the group or "<unbound>".
  QString columnText(int index) override;
  QString toolTip() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool sameAs(JChildItem* other) override;

 private slots:
  void onShowProperties();
  void onDelete();

 private:
  Utils::Ref<Explosion> explosion_;
};

// "vesk/core/jdata/explosionchild": the explosions of a group below its item; it offers no creation entry.
class ExplodeChildBuilder : public JChildItemBuilder {
 public:
  static ExplodeChildBuilder* instance();

  ExplodeChildBuilder();
  QString name() override;
  Utils::Vector<Utils::Ref<TreeItem>> children(const J::Object& object) override;
  bool hasChildren(const J::Object& object) override;
  QString label() override;
  bool acceptsClass(unsigned int classType) override;
  Utils::Ref<TreeItem> createAtPick(const J::RayInfo& pick, const J::Group& group) override;
  Utils::Ref<TreeItem> createOn(const J::Object& object, int reserved1, int reserved2) override;
  bool canCreate() override;
};

// "vesk/core/jdata/explosionroot": the folder "Explosions".
class ExplosionRootItemBuilder : public RootBuilder {
 public:
  ExplosionRootItemBuilder();
  QString name() override;
  Utils::Ref<TreeItem> create() override;
};

}  // namespace JEditor
