// The grid-snap tool under the tool key "vesk/core/gridsnap": the move handles of the 3-D screens snap the
// positions they drag to and the angles they turn through it. Plug-ins find it through the plug-in manager and
// cast the tool to this face; when it is absent nothing is snapped.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jeplugcore/export.h"
#include "jmaths/vec.h"

namespace JEditor {

class JEPLUGCORE_API GridSnap : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/gridsnap";
  // The constraint of a move handle: the axes or the plane it moves along.
  enum Constraint { kNone = 0, kX = 1, kY = 2, kZ = 3, kXY = 4, kYZ = 5, kXZ = 6 };

  GridSnap() = default;
  ~GridSnap() override = default;

  // With move snap on, rounds the target's coordinates along the constraint's axes to multiples of the grid
  // spacing and leaves the others; no constraint, or move snap off, leaves the target.
  virtual void snapPosition(Maths::Vec3f& target, int constraint) = 0;
  // With rotate snap on, the angle (radians) rounded to a multiple of the snap angle; else the angle itself.
  virtual float snapAngle(float angle) = 0;

 public slots:
  // The constraint of the highlighted move handle, 0 when none is highlighted.
  virtual void setConstraint(int constraint) = 0;
};

}  // namespace JEditor
