// The tree row of one named segment of an animation, below the animation's row: its name, and "Play" and
// "Play Backwards" of the segment's span. The row keeps the name and times it read when it was made, and
// plays that span even once the animation no longer has the segment.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tree_item.h"
#include "jserver/animation.h"

namespace JEditor {

class AnimSegmentItem : public QObject, public TreeItem {
  Q_OBJECT

 public:
  AnimSegmentItem(const J::Animation& animation, unsigned int segment);
  ~AnimSegmentItem() override;

  unsigned int segment() const { return segment_; }
  float startTime() const { return start_; }
  float endTime() const { return end_; }

  QString text() override;
  QString typeText() override;
  QString columnText(int index) override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  void populate() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  // Whether the animation lies in a read-only file.
  bool readOnly() override;

 public slots:
  void onPlayAnim();
  // From the segment's end back to its start.
  void onPlayAnimBackwards();

 private:
  QTreeWidgetItem* node_ = nullptr;
  J::Animation animation_;
  unsigned int segment_;
  QString name_;
  float start_ = 0.0f;
  float end_ = 0.0f;
};

}  // namespace JEditor
