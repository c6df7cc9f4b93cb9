// A group of layers shown as one view of the 3-D screen: the screen view stacks the sets that tools give it,
// shows the first (the active one) and hides the others; the active set's layer takes the mouse focus and
// its cursor is the screen's.
#pragma once

#include <QtCore/QString>

class QCursor;

namespace JEditor {

class JeLayer;

class LayerSet {
 public:
  virtual ~LayerSet() = default;
  // The set's own cursor; null for none.
  virtual const QCursor* cursor() = 0;
  // The layer that takes the mouse focus while the set is active; may be null.
  virtual JeLayer* layer() = 0;
  virtual void setVisible(bool visible) = 0;
  // Shown in the screen window's caption.
  virtual QString name() = 0;
};

}  // namespace JEditor
