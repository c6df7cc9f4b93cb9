/*
 * Shows the simulators as rows of the editor's tree, in one list of them all and again beneath the
 * group that each one moves. A row holds a reference to its simulator and reads name and group
 * from it when asked, while creating, deleting and showing properties go through SimDataHandler.
 * The list matches its rows to the handler's simulators in populate; the rows beneath a group are
 * built afresh by SimChildBuilder.
 */
#include "simulation/sim_items.h"

#include <algorithm>

#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_support.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// A group on its way round a circle.
const char* const kSimulatorXpm[] = {
    "16 16 4 1",        "  c None",         ". c #204080",      "+ c #E0A020",      "o c #808080",
    "                ", "     oooooo     ", "   oo      oo   ", "  o          o  ",
    " o            o ", " o    ....    o ", "o    ......    o", "o    ......  +++",
    "o    ......  +++", "o    ......    o", " o    ....    o ", " o            o ",
    "  o          o  ", "   oo      oo   ", "     oooooo     ", "                "};

// Built on the first call rather than during static initialisation, since a QPixmap needs the
// running application. The rows share this one pixmap.
QPixmap* simulatorIcon() {
  static QPixmap* icon = new QPixmap(kSimulatorXpm);
  return icon;
}

}  // namespace

QString SimItemBase::typeText() { return QString(); }
QString SimItemBase::columnText(int) { return QString(); }
QPixmap* SimItemBase::pixmap() { return simulatorIcon(); }
QColor SimItemBase::textColour() { return QColor(0, 0, 0); }
void SimItemBase::populate() {}
bool SimItemBase::allowOpen(bool) { return true; }
bool SimItemBase::rebuildOnOpen() { return true; }
void SimItemBase::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* SimItemBase::node() { return node_; }
void SimItemBase::returnPressed() {}

// Asked of the project on each call, not stored, so a menu is enabled by the state at the moment
// it is built.
bool SimItemBase::readOnly() { return projectReadOnly(); }

QString SimsItem::text() { return QStringLiteral("Simulators"); }

QString SimsItem::toolTip() { return QStringLiteral("All Group movement Simulators. Expand to see individual items"); }

bool SimsItem::expandable() { return true; }

// Brings the rows in line with the handler without rebuilding those that still fit. Each row
// crosses its simulator off pending; a row that finds none is deleted, and what is left over gets
// new rows. With rows A and B and simulators B and C, A goes, B stays and C is added.
void SimsItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  SimDataHandler* handler = SimDataHandler::instance();
  std::vector<Simulation*> pending;
  for (unsigned int index = 0; index < handler->count(); ++index) pending.push_back(handler->simulation(index).get());
  TreeNode* row = node->firstChild();
  while (row) {
    // Read before the row may be deleted, as the row cannot be asked for its sibling afterwards.
    TreeNode* next = row->nextSibling();
    auto* item = dynamic_cast<SimItem*>(row->item().get());
    // A row that is not a SimItem counts as not found and is removed. So is a second row for a
    // simulator already crossed off.
    const auto found = item ? std::find(pending.rbegin(), pending.rend(), item->simulation()) : pending.rend();
    if (found == pending.rend()) {
      delete row->listViewItem();
    } else {
      // The base of a reverse iterator points one element further on, so it is advanced once
      // first: for a match at index 1, found.base() is index 2 and std::next(found).base() is
      // index 1.
      pending.erase(std::next(found).base());
    }
    row = next;
  }
  for (Simulation* simulation : pending) {
    node->addChild(Utils::Ref<TreeItem>(new SimItem(Utils::Ref<Simulation>(simulation))));
  }
}

Utils::Ref<RefHolder> SimsItem::contextMenu(QMenu* menu) {
  QAction* create = menu->addAction(QStringLiteral("Create Simulator..."));
  create->setEnabled(!readOnly());
  connect(create, &QAction::triggered, this, &SimsItem::onCreateSimulation);
  return RefHolder::create(this);
}

// The simulator exists before its properties are shown, and the local reference holds it during
// the call.
void SimsItem::onCreateSimulation() {
  SimDataHandler* handler = SimDataHandler::instance();
  const Utils::Ref<Simulation> simulation = handler->createSimulation();
  handler->showProperties(simulation.get(), readOnly(), false);
}

SimItem::SimItem(const Utils::Ref<Simulation>& simulation) : simulation_(simulation) {}

QString SimItem::text() { return shownName(simulation_->name()); }

QString SimItem::typeText() { return QStringLiteral("Simulator"); }

QString SimItem::columnText(int index) {
  switch (index) {
    case 0: return QStringLiteral("<project>");
    case 1: return QStringLiteral("JEditor");
    case 2: {
      // An invalid group reads as unbound, so the name is asked only of a valid one.
      const J::Group group = simulation_->group();
      return group.valid() ? QStringLiteral("Group:%1").arg(engineName(group)) : QStringLiteral("<unbound>");
    }
    default: return QString();
  }
}

QString SimItem::toolTip() { return QStringLiteral("Simulator: %1").arg(text()); }

bool SimItem::expandable() { return false; }

void SimItem::returnPressed() { onShowProperties(); }

Utils::Ref<RefHolder> SimItem::contextMenu(QMenu* menu) {
  connect(menu->addAction(QStringLiteral("Properties")), &QAction::triggered, this, &SimItem::onShowProperties);
  menu->addSeparator();
  QAction* remove = menu->addAction(QStringLiteral("Delete"));
  // Only deletion is barred in a read-only project. Properties stays enabled and passes the
  // read-only state on to the handler.
  remove->setEnabled(!readOnly());
  connect(remove, &QAction::triggered, this, &SimItem::onDelete);
  return RefHolder::create(this);
}

// Compares the simulators, not the rows: the row in the full list and the one beneath a group are
// the same. A null or foreign item gives false.
bool SimItem::sameAs(JChildItem* other) {
  auto* item = dynamic_cast<SimItem*>(other);
  return item && item->simulation_ == simulation_;
}

void SimItem::onShowProperties() { SimDataHandler::instance()->showProperties(simulation_.get(), readOnly(), false); }

void SimItem::onDelete() {
  Prompter::Message question;
  question.kind = Prompter::Kind::Information;
  question.caption = QStringLiteral("Confirm deletion");
  question.text = QStringLiteral("Are you sure you want to delete simulation '%1'").arg(simulation_->name());
  question.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  // Both indices mean the second button, No, so neither Enter nor Escape deletes by accident.
  question.defaultButton = 1;
  question.escapeButton = 1;
  // The answer is an index into buttons, with 0 for Yes. Changing the order of the buttons means
  // changing this test and both indices above.
  if (Prompter::current().message(question) != 0) return;
  // The item may go with its row while the simulator is removed.
  const Utils::Ref<SimItem> keep(this);
  SimDataHandler::instance()->removeSimulation(simulation_.get());
}

SimChildBuilder::SimChildBuilder() { registerWithEditor(this); }

QString SimChildBuilder::name() { return QStringLiteral("vesk/core/jdata/simchild"); }

// An object that is not a group yields an empty list. Several simulators may move the same group,
// and each gets its own new item.
Utils::Vector<Utils::Ref<TreeItem>> SimChildBuilder::children(const J::Object& object) {
  Utils::Vector<Utils::Ref<TreeItem>> items;
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return items;
  SimDataHandler* handler = SimDataHandler::instance();
  for (unsigned int index = 0; index < handler->count(); ++index) {
    const Utils::Ref<Simulation> simulation = handler->simulation(index);
    if (simulation->group() == group) items.add(Utils::Ref<TreeItem>(new SimItem(simulation)));
  }
  return items;
}

// Must apply the same test as children, or a group would promise rows that it lacks. It stops at
// the first match and creates no items.
bool SimChildBuilder::hasChildren(const J::Object& object) {
  const J::Group group = J::Group::cast(object);
  if (!group.valid()) return false;
  SimDataHandler* handler = SimDataHandler::instance();
  for (unsigned int index = 0; index < handler->count(); ++index) {
    if (handler->simulation(index)->group() == group) return true;
  }
  return false;
}

QString SimChildBuilder::label() { return QStringLiteral("Simulation"); }
// This builder shows existing simulators and creates none, so this and the three methods below
// refuse. New ones come from the Create Simulator command of SimsItem.
bool SimChildBuilder::acceptsClass(unsigned int) { return false; }
Utils::Ref<TreeItem> SimChildBuilder::createAtPick(const J::RayInfo&, const J::Group&) { return {}; }
Utils::Ref<TreeItem> SimChildBuilder::createOn(const J::Object&, int, int) { return {}; }
bool SimChildBuilder::canCreate() { return false; }

SimRootItemBuilder::SimRootItemBuilder() { registerWithEditor(this); }

QString SimRootItemBuilder::name() { return QStringLiteral("vesk/core/jdata/simroot"); }

Utils::Ref<TreeItem> SimRootItemBuilder::create() { return Utils::Ref<TreeItem>(new SimsItem); }

}  // namespace JEditor
