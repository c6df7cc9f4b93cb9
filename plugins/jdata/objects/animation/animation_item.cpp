/*
 * Shows an animation in the tree with its segments as child rows, and plays it whole. Populating
 * compares the rows present with the segment numbers and changes only the differences, so
 * surviving rows keep their identity. Playing chooses between geometry and texture animation at
 * the moment of the click.
 */
#include "animation/animation_item.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>
#include <vector>

#include "animation/anim_segment_item.h"
#include "animation/animation_builder.h"
#include "jejwidgets/busy_mark.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/j_anim_helpers2.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// Gives null for a row that holds some other kind of item.
AnimSegmentItem* segmentItemOf(TreeNode& row) { return dynamic_cast<AnimSegmentItem*>(row.item().get()); }

}  // namespace

AnimationItem::AnimationItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
AnimationItem::AnimationItem(const J::Object& object) : JObjectItemImpl(object) {}
AnimationItem::~AnimationItem() = default;

J::Animation AnimationItem::animation() { return J::Animation::cast(object()); }

QString AnimationItem::typeText() { return QStringLiteral("Animation"); }

QPixmap* AnimationItem::pixmap() { return const_cast<QPixmap*>(AnimationBuilder::instance().pixmap()); }

bool AnimationItem::expandable() { return true; }

// Example: with three segments and rows for 1 and 4, row 4 is deleted, row 1 stays, and rows for 0
// and 2 are added.
void AnimationItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  BusyMark busy;
  const J::Animation shown = animation();
  std::vector<unsigned int> missing;
  for (unsigned int segment = 0; segment < shown.segmentCount(); ++segment) missing.push_back(segment);
  std::vector<TreeNode*> rows;
  // The rows are listed first because deleting one during the walk would destroy the link to its
  // next sibling.
  for (TreeNode* row = node->firstChild(); row; row = row->nextSibling()) rows.push_back(row);
  for (TreeNode* row : rows) {
    AnimSegmentItem* item = segmentItemOf(*row);
    const auto kept = item ? std::find(missing.rbegin(), missing.rend(), item->segment()) : missing.rend();
    // Reached by foreign rows, by numbers past the last segment, and by a second row for a segment
    // already matched.
    if (kept == missing.rend()) {
      delete row->listViewItem();
    } else {
      // Turns the reverse iterator into a forward one to the same element. With 0, 1, 2 missing
      // and 1 found, kept.base() would point at 2.
      missing.erase(std::next(kept).base());
    }
  }
  for (const unsigned int segment : missing) node->addChild(Utils::Ref<TreeItem>(new AnimSegmentItem(shown, segment)));
}

Utils::Ref<RefHolder> AnimationItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The play actions below call slots on this row, so the holder must keep it alive too.
  holder->add(this);
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, JObjectHelper::kProperties, 0);
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("Play")), &QAction::triggered, this, &AnimationItem::onPlayAnim);
  connect(menu->addAction(QStringLiteral("Play Backwards")), &QAction::triggered, this,
          &AnimationItem::onPlayAnimBackwards);
  return holder;
}

void AnimationItem::onPlayAnim() { play(false); }
void AnimationItem::onPlayAnimBackwards() { play(true); }

void AnimationItem::play(bool backwards) {
  BusyMark busy;
  const J::Animation played = animation();
  if (JAnimHelpers2::isGeomAnim(played)) {
    // Here the flag gives the direction and the times stay in order, unlike in AnimSegmentItem,
    // which swaps them.
    JAnimHelpers2::playAnim(played, backwards, played.startTime(), played.endTime());
  } else {
    JAnimHelpers2::animateTextures(backwards, played);
  }
}

}  // namespace JEditor
