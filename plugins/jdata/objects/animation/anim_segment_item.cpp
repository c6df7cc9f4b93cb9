/*
 * Shows one animation segment as a leaf row and plays its span. The constructor reads the
 * segment's name and times once, and the text and both play slots work from those copies, so a
 * later change to the segment shows only in a newly made row. The menu entries call slots on the
 * row itself, which is why the row goes into the returned holder.
 */
#include "animation/anim_segment_item.h"

#include <QtWidgets/QMenu>

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jewidgets/j_anim_helpers2.h"

namespace JEditor {

namespace {

// A segment: a bracketed span on a time line.
const char* const kSegmentXpm[] = {
    "16 16 3 1",        "  c None",         ". c #303030",      "+ c #20A040",      "                ",
    "                ", "                ", "                ", " ..          .. ", " .            . ",
    " .            . ", " .++++++++++++. ", " .++++++++++++. ", " .            . ", " .            . ",
    " ..          .. ", "                ", "................", "                ", "                ",
};

ClassIcon theSegmentIcon(kSegmentXpm);

}  // namespace

AnimSegmentItem::AnimSegmentItem(const J::Animation& animation, unsigned int segment)
    : animation_(animation), segment_(segment) {
  BusyMark busy;
  J::Text name;
  // Zero means success. On any other result the name stays empty, and so does the row's text.
  if (animation_.getSegment(segment_, name, start_, end_) == 0) {
    name_ = QString::fromUtf8(static_cast<const char*>(name));
  }
}

AnimSegmentItem::~AnimSegmentItem() = default;

QString AnimSegmentItem::text() { return QStringLiteral("%1").arg(name_); }
QString AnimSegmentItem::typeText() { return QStringLiteral("Animation Segment"); }
QString AnimSegmentItem::columnText(int) { return QString(); }
QString AnimSegmentItem::toolTip() { return QStringLiteral("Animation segment."); }
// The interface asks for a non-const pointer, but this icon is shared by all segment rows and must
// not be altered through it.
QPixmap* AnimSegmentItem::pixmap() { return const_cast<QPixmap*>(theSegmentIcon.pixmap()); }
QColor AnimSegmentItem::textColour() { return QColor(Qt::black); }
void AnimSegmentItem::populate() {}
bool AnimSegmentItem::allowOpen(bool) { return true; }
bool AnimSegmentItem::rebuildOnOpen() { return false; }
bool AnimSegmentItem::expandable() { return false; }
void AnimSegmentItem::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* AnimSegmentItem::node() { return node_; }
void AnimSegmentItem::returnPressed() {}

Utils::Ref<RefHolder> AnimSegmentItem::contextMenu(QMenu* menu) {
  connect(menu->addAction(QStringLiteral("Play")), &QAction::triggered, this, &AnimSegmentItem::onPlayAnim);
  connect(menu->addAction(QStringLiteral("Play Backwards")), &QAction::triggered, this,
          &AnimSegmentItem::onPlayAnimBackwards);
  // Holding the row keeps the receiver of both actions alive while the menu shows.
  return RefHolder::create(this);
}

bool AnimSegmentItem::readOnly() {
  JData* tool = getJData();
  // Without a data tool the row counts as writable.
  return tool && tool->isReadOnly(animation_);
}

void AnimSegmentItem::onPlayAnim() {
  BusyMark busy;
  JAnimHelpers2::playAnim(animation_, false, start_, end_);
}

void AnimSegmentItem::onPlayAnimBackwards() {
  BusyMark busy;
  // The direction comes from swapping the times while the flag stays false: a segment from 2 to 5
  // is played from 5 to 2.
  JAnimHelpers2::playAnim(animation_, false, end_, start_);
}

}  // namespace JEditor
