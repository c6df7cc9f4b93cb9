/*
 * Shows the animations as child rows of one tree node and offers playing them together. Opening
 * the node rebuilds it: populate() gathers the animations to show and hands the whole list to
 * showConcepts(). The label, icon, class and creation of objects all come from the builder, while
 * playing goes to JAnimHelpers2 under a busy mark.
 */
#include "animation/animation_warehouse.h"

#include <QtWidgets/QMenu>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jserver/animation.h"
#include "jserver/object_iterator.h"
#include "tree/child_rows.h"

namespace JEditor {

AnimationWarehouse::AnimationWarehouse(JObjectItemBuilder& builder) : builder_(builder) {}
AnimationWarehouse::~AnimationWarehouse() = default;

QString AnimationWarehouse::text() { return builder_.pluralLabel(); }
QString AnimationWarehouse::typeText() { return QString(); }
QString AnimationWarehouse::columnText(int) { return QString(); }
QString AnimationWarehouse::toolTip() {
  return QStringLiteral("All Animations. Expand to see individual animations.");
}
// The tree's interface wants a non-const pointer, but the pixmap is the builder's and shared, so
// it must not be changed through it.
QPixmap* AnimationWarehouse::pixmap() { return const_cast<QPixmap*>(builder_.pixmap()); }
QColor AnimationWarehouse::textColour() { return QColor(Qt::black); }

void AnimationWarehouse::populate() {
  TreeNode* node = treeNodeOf(*this);
  // Without a tree node there is nowhere to put rows.
  if (!node) return;
  BusyMark busy;
  JData* tool = getJData();
  // The list is completed before any row is touched, because showConcepts() needs all of it to
  // tell which rows stay and which go.
  std::vector<J::Concept> shown;
  for (J::ObjectIterator it = J::ObjectIterator::create(builder_.classType(), J::Database()); it.valid();
       it.next()) {
    const J::Animation animation = J::Animation::cast(it.current());
    // Internal animations are left out; when there is no JData tool to ask, every valid animation
    // is shown.
    if (!animation.valid() || (tool && tool->isInternal(animation))) continue;
    shown.push_back(J::Concept(animation));
  }
  showConcepts(*node, shown);
}

bool AnimationWarehouse::allowOpen(bool) { return true; }
bool AnimationWarehouse::rebuildOnOpen() { return true; }
bool AnimationWarehouse::expandable() { return true; }
void AnimationWarehouse::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* AnimationWarehouse::node() { return node_; }
void AnimationWarehouse::returnPressed() {}

Utils::Ref<RefHolder> AnimationWarehouse::contextMenu(QMenu* menu) {
  // The entry appears only when the builder can also create objects, which the cast finds out at
  // run time.
  if (dynamic_cast<JOIBCreateObject*>(&builder_)) {
    connect(menu->addAction(QStringLiteral("Create ") + builder_.label()), &QAction::triggered, this,
            &AnimationWarehouse::onCreateObject);
  }
  // The separator is added only below something, be it the Create entry or what the caller had
  // already put in the menu.
  if (!menu->isEmpty()) menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Play all animations")), &QAction::triggered, this,
          &AnimationWarehouse::onPlayAllAnims);
  connect(menu->addAction(QStringLiteral("Play all animations backwards")), &QAction::triggered, this,
          &AnimationWarehouse::onPlayAllAnimsBackwards);
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Play all texture animations")), &QAction::triggered, this,
          &AnimationWarehouse::onPlayAllAnimTex);
  return RefHolder::create(this);
}

bool AnimationWarehouse::readOnly() { return false; }

void AnimationWarehouse::onCreateObject() {
  if (JData* tool = getJData()) tool->createObject(builder_.name(), nullptr);
}

void AnimationWarehouse::onPlayAllAnims() {
  BusyMark busy;
  JAnimHelpers2::playAllAnims(false);
}

void AnimationWarehouse::onPlayAllAnimsBackwards() {
  BusyMark busy;
  JAnimHelpers2::playAllAnims(true);
}

void AnimationWarehouse::onPlayAllAnimTex() {
  BusyMark busy;
  // The empty animation singles none out, so all texture animations play.
  JAnimHelpers2::animateTextures(false, J::Animation());
}

}  // namespace JEditor
