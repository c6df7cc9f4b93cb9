// The "Animation" page of an animation's dialog, a viewer: the named segments after "<all>" (the whole
// animation) with the chosen one's start and end, the number of tracks up to the last one with keys, and the
// keys of the chosen track that fall in the segment's time window, with their type and the least and greatest
// value components. It never writes to the animation; a re-read returns it to "<all>" and track 1.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include "animation/animation_pp.h"
#include "jserver/animation.h"

namespace JEditor {

class AnimationPPImpl : public AnimationPP {
  Q_OBJECT

 public:
  // A row of the key list; rows order by the key's index within its track, whatever the column.
  class ListItem : public QTreeWidgetItem {
   public:
    ListItem(QTreeWidget* list, unsigned int keyIndex, const QStringList& texts);
    bool operator<(const QTreeWidgetItem& other) const override;

   private:
    unsigned int keyIndex_;
  };

  // The read-only flag changes nothing: the page edits nothing.
  AnimationPPImpl(const J::Animation& animation, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~AnimationPPImpl() override;

  // The text of a key type in the "Type" column.
  static QString keyTypeText(unsigned int type);

 signals:
  // Part of every page's face; this page edits nothing and never emits it.
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  void onSegmentActivated(const QString& text);
  void onTrackChanged(int track);

 private:
  void fillSegments();
  // The tracks up to the last one with keys.
  unsigned int keyedTrackCount() const;
  void readSegment();
  void listKeys();

  J::Animation animation_;
  bool filling_ = false;
  // The chosen segment's times; unset when the segment could not be read.
  bool windowSet_ = false;
  float start_ = 0;
  float end_ = 0;
};

}  // namespace JEditor
