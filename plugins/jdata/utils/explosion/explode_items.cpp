/*
 * Shows the handler's explosions as tree items and turns menu choices into calls to the handler.
 * The root folder compares its rows with the handler's list each time it is populated, while the
 * child builder makes new items for a group on each request. An explosion can therefore have
 * several items at once, which share it by reference. Creating and removing go through
 * ExplodeDataHandler, which marks the project changed and refreshes the tree.
 */
#include "explosion/explode_items.h"

#include <algorithm>

#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "explosion/explode_data_handler.h"
#include "simulation/sim_support.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// A burst of sparks.
const char* const kExplosionXpm[] = {
    "16 16 4 1",        "  c None",         ". c #C02000",      "+ c #F0C020",      "o c #F08000",
    "       .        ", "   .   .   .    ", "    .  .  .     ", "     . o .      ",
    "  .   ooo   .   ", "   . o+++o .    ", "    o+++++o     ", "....o+++++o.... ",
    "    o+++++o     ", "   . o+++o .    ", "  .   ooo   .   ", "     . o .      ",
    "    .  .  .     ", "   .   .   .    ", "       .        ", "                "};

}  // namespace

// One picture, made on the first call and kept for the life of the process; callers share it and
// must not delete it. QPixmap needs the GUI application, so the first call has to come after that
// exists.
QPixmap* explosionIcon() {
  static QPixmap* icon = new QPixmap(kExplosionXpm);
  return icon;
}

QString ExplodeItemBase::typeText() { return QString(); }
QString ExplodeItemBase::columnText(int) { return QString(); }
QPixmap* ExplodeItemBase::pixmap() { return explosionIcon(); }
QColor ExplodeItemBase::textColour() { return QColor(0, 0, 0); }
void ExplodeItemBase::populate() {}
bool ExplodeItemBase::allowOpen(bool) { return true; }
bool ExplodeItemBase::rebuildOnOpen() { return true; }
void ExplodeItemBase::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* ExplodeItemBase::node() { return node_; }
void ExplodeItemBase::returnPressed() {}

// Decides whether the create and delete entries are enabled, and is passed on to the properties
// dialog.
bool ExplodeItemBase::readOnly() { return projectReadOnly(); }

QString ExplodesItem::text() { return QStringLiteral("Explosions"); }

QString ExplodesItem::toolTip() { return QStringLiteral("All Explosions. Expand to see individual items"); }

bool ExplodesItem::expandable() { return true; }

void ExplodesItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  ExplodeDataHandler* handler = ExplodeDataHandler::instance();
  // Starts with every explosion of the project and loses each one that already has a row. What
  // remains at the end needs a new row.
  std::vector<Explosion*> pending;
  for (unsigned int index = 0; index < handler->count(); ++index) pending.push_back(handler->explosion(index).get());
  TreeNode* row = node->firstChild();
  while (row) {
    // Read before the row may be deleted below.
    TreeNode* next = row->nextSibling();
    auto* item = dynamic_cast<ExplodeItem*>(row->item().get());
    const auto found = item ? std::find(pending.rbegin(), pending.rend(), item->explosion()) : pending.rend();
    // Reached for a row of another kind, for one whose explosion is gone and for a second row of
    // the same explosion, since the first already took it out of pending.
    if (found == pending.rend()) {
      delete row->listViewItem();
    } else {
      // Turns the reverse iterator into the forward one for the same element. With A, B, C pending
      // and B found, found.base() points to C, and one step further in reverse gives B.
      pending.erase(std::next(found).base());
    }
    row = next;
  }
  // The remaining explosions are appended in the handler's order, behind the rows that were kept.
  for (Explosion* explosion : pending) {
    node->addChild(Utils::Ref<TreeItem>(new ExplodeItem(Utils::Ref<Explosion>(explosion))));
  }
}

Utils::Ref<RefHolder> ExplodesItem::contextMenu(QMenu* menu) {
  QAction* create = menu->addAction(QStringLiteral("Create Explosion..."));
  create->setEnabled(!readOnly());
  connect(create, &QAction::triggered, this, &ExplodesItem::onCreateExplosion);
  return RefHolder::create(this);
}

void ExplodesItem::onCreateExplosion() {
  ExplodeDataHandler* handler = ExplodeDataHandler::instance();
  const Utils::Ref<Explosion> explosion = handler->createExplosion();
  // The explosion is already part of the project when its dialog opens, so closing the dialog does
  // not take it back.
  handler->showProperties(explosion.get(), readOnly(), false);
}

ExplodeItem::ExplodeItem(const Utils::Ref<Explosion>& explosion) : explosion_(explosion) {}

QString ExplodeItem::text() { return shownName(explosion_->name()); }

QString ExplodeItem::typeText() { return QStringLiteral("Explosion"); }

// An explosion whose group is invalid still has a row in the folder, shown as unbound. Indices
// above 2 give an empty text.
QString ExplodeItem::columnText(int index) {
  switch (index) {
    case 0: return QStringLiteral("<project>");
    case 1: return QStringLiteral("JEditor");
    case 2: {
      const J::Group group = explosion_->group();
      return group.valid() ? QStringLiteral("Group:%1").arg(engineName(group)) : QStringLiteral("<unbound>");
    }
    default: return QString();
  }
}

QString ExplodeItem::toolTip() { return QStringLiteral("Explosion: %1").arg(text()); }

bool ExplodeItem::expandable() { return false; }

void ExplodeItem::returnPressed() { onShowProperties(); }

Utils::Ref<RefHolder> ExplodeItem::contextMenu(QMenu* menu) {
  // The separator is added only when the menu already has entries to be set apart from.
  if (!menu->isEmpty()) menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Properties")), &QAction::triggered, this, &ExplodeItem::onShowProperties);
  menu->addSeparator();
  QAction* remove = menu->addAction(QStringLiteral("Delete"));
  remove->setEnabled(!readOnly());
  connect(remove, &QAction::triggered, this, &ExplodeItem::onDelete);
  return RefHolder::create(this);
}

// Compares the explosions, not the items, because children() makes new items on each call. An item
// of another kind, or null, gives false.
bool ExplodeItem::sameAs(JChildItem* other) {
  auto* item = dynamic_cast<ExplodeItem*>(other);
  return item && item->explosion_ == explosion_;
}

void ExplodeItem::onShowProperties() { ExplodeDataHandler::instance()->showProperties(explosion_.get(), readOnly(), false); }

void ExplodeItem::onDelete() {
  Prompter::Message question;
  question.kind = Prompter::Kind::Information;
  question.caption = QStringLiteral("Confirm deletion");
  question.text = QStringLiteral("Are you sure you want to delete explosion '%1'").arg(explosion_->name());
  question.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  // Buttons count from 0, so 1 is "No": both the default key and Escape keep the explosion. Only
  // the answer 0 goes on to the removal.
  question.defaultButton = 1;
  question.escapeButton = 1;
  if (Prompter::current().message(question) != 0) return;
  // The item may go with its row while the explosion is removed.
  const Utils::Ref<ExplodeItem> keep(this);
  ExplodeDataHandler::instance()->removeExplosion(explosion_.get());
}

ExplodeChildBuilder::ExplodeChildBuilder() { registerWithEditor(this); }

QString ExplodeChildBuilder::name() { return QStringLiteral("vesk/core/jdata/explosionchild"); }

Utils::Vector<Utils::Ref<TreeItem>> ExplodeChildBuilder::children(const J::Object& object) {
  Utils::Vector<Utils::Ref<TreeItem>> items;
  const J::Group group = J::Group::cast(object);
  // This check comes before any comparison, so an object that is not a group is never matched with
  // explosions that have no group.
  if (!group.valid()) return items;
  ExplodeDataHandler* handler = ExplodeDataHandler::instance();
  for (unsigned int index = 0; index < handler->count(); ++index) {
    const Utils::Ref<Explosion> explosion = handler->explosion(index);
    if (explosion->group() == group) items.add(Utils::Ref<TreeItem>(new ExplodeItem(explosion)));
  }
  return items;
}

// Uses the same test as children() but stops at the first match and creates no items. The two must
// agree, or a group would announce children that it does not list.
bool ExplodeChildBuilder::hasChildren(const J::Object& object) {
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return false;
  ExplodeDataHandler* handler = ExplodeDataHandler::instance();
  for (unsigned int index = 0; index < handler->count(); ++index) {
    if (handler->explosion(index)->group() == group) return true;
  }
  return false;
}

QString ExplodeChildBuilder::label() { return QStringLiteral("Explosion"); }
// This and the three functions below turn down creation through the builder: no class is accepted
// and no item is returned. New explosions come from the folder's menu instead.
bool ExplodeChildBuilder::acceptsClass(unsigned int) { return false; }
Utils::Ref<TreeItem> ExplodeChildBuilder::createAtPick(const J::RayInfo&, const J::Group&) { return {}; }
Utils::Ref<TreeItem> ExplodeChildBuilder::createOn(const J::Object&, int, int) { return {}; }
bool ExplodeChildBuilder::canCreate() { return false; }

ExplosionRootItemBuilder::ExplosionRootItemBuilder() { registerWithEditor(this); }

QString ExplosionRootItemBuilder::name() { return QStringLiteral("vesk/core/jdata/explosionroot"); }

// The folder starts without rows; ExplodesItem::populate adds them once the item has a tree node.
Utils::Ref<TreeItem> ExplosionRootItemBuilder::create() { return Utils::Ref<TreeItem>(new ExplodesItem); }

}  // namespace JEditor
