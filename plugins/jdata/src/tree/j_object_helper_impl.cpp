/*
 * Answers a tree item's questions from its engine object, which object() resolves from the concept
 * when needed, and from the JData tool, which decides colour and read-only state. populate() works
 * only after setItem() and once that item has a tree node; it brings the object rows in line
 * first, then the rows from child-item builders.
 */
#include "tree/j_object_helper_impl.h"

#include <QtWidgets/QMenu>

#include <algorithm>

#include "edit/standard_menu.h"
#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "tree/builders_of.h"
#include "tree/child_rows.h"

namespace JEditor {

JObjectHelperImpl::JObjectHelperImpl(const J::Concept& concept) : concept_(concept) {}

JObjectHelperImpl::JObjectHelperImpl(const J::Object& object) : concept_(object), object_(object) {}

JObjectHelperImpl::~JObjectHelperImpl() = default;

J::Concept JObjectHelperImpl::concept() { return concept_; }

J::Object JObjectHelperImpl::object() {
  // The lookup repeats for as long as the stored object is not valid, so a failed attempt is not
  // final.
  if (!object_.valid()) object_ = concept_.object();
  return object_;
}

void JObjectHelperImpl::setItem(TreeItem* item) { item_ = item; }

QString JObjectHelperImpl::text() { return QString::fromUtf8(static_cast<const char*>(object().name())); }

QString JObjectHelperImpl::toolTip() { return QString(); }

QColor JObjectHelperImpl::textColour() {
  const Utils::Ref<JData> tool = JData::find();
  // The && binds tighter than the ?:, so a missing tool gives black.
  return tool && tool->isHidden(object()) ? QColor(Qt::gray) : QColor(Qt::black);
}

bool JObjectHelperImpl::readOnly() {
  const Utils::Ref<JData> tool = JData::find();
  return tool && tool->isReadOnly(object());
}

void JObjectHelperImpl::populate(const Utils::Vector<J::Concept>& concepts) {
  TreeNode* node = item_ ? treeNodeOf(*item_) : nullptr;
  if (!node) return;
  showConcepts(*node, shownConcepts(concepts));
  std::vector<Utils::Ref<TreeItem>> extra;
  // The items of all builders are gathered for a single showChildItems() call, since it removes
  // rows that match nothing in its list; a call per builder would delete the rows of the others.
  // Null items are dropped because unmatched entries go straight to addChild().
  for (JChildItemBuilder* builder : buildersOf<JChildItemBuilder>(TypeKey::kChildItem)) {
    const Utils::Vector<Utils::Ref<TreeItem>> items = builder->children(object());
    for (unsigned int index = 0; index < items.count(); ++index) {
      if (items[index]) extra.push_back(items[index]);
    }
  }
  showChildItems(*node, extra);
}

Utils::Ref<RefHolder> JObjectHelperImpl::contextMenu(QMenu* menu) {
  if (!menu->isEmpty()) menu->addSeparator();
  std::vector<JMenuItemBuilder*> builders = buildersOf<JMenuItemBuilder>(TypeKey::kMenuItem);
  // The stable sort keeps builders of equal name in the plug-in manager's order.
  std::stable_sort(builders.begin(), builders.end(),
                   [](JMenuItemBuilder* a, JMenuItemBuilder* b) { return a->name() < b->name(); });
  const Utils::Ref<RefHolder> holder = RefHolder::create();
  for (JMenuItemBuilder* builder : builders) {
    const Utils::Ref<RefHolder> entries = builder->menuItems(object(), menu);
    if (entries) holder->add(entries.get());
  }
  return holder;
}

void JObjectHelperImpl::addStandardMenuItems(QMenu* menu, unsigned int mask, unsigned int disabled) {
  // The qualified name reaches the free function, which this member of the same name would
  // otherwise hide.
  JEditor::addStandardMenuItems(menu, object(), mask, disabled);
}

void JObjectHelperImpl::showProperties() {
  if (const Utils::Ref<JData> tool = JData::find()) tool->showProperties(object(), nullptr, false);
}

}  // namespace JEditor
