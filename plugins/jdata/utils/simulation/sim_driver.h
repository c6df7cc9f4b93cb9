// The drivers of a simulator: each moves one group per tick from the seconds since the simulation began, on a
// circle or along a straight segment, in terms of the root of the group's zone, and puts the group back where
// it was when the simulation stops. A driver's parameters are stored as a bag ("DriverData").
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/property_bag.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/group.h"
#include "jutils/object.h"

namespace JEditor {

// The driver kinds; the same numbers index the dialog's parameter panels.
enum SimType { SimTypeCircle = 0, SimTypeLine = 1, SimTypeNone = 2 };

class SimDriver : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  // Qt's meta-type support constructs default-constructible types in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  // "Circle" or "Line" with the parameters the bag holds; null for a null bag, and with a warning for any
  // other name.
  static Utils::Ref<SimDriver> create(const QString& typeName, const Utils::Ref<PropertyBag>& bag);

  virtual SimType type() const = 0;
  // The value stored as "DriverType".
  virtual QString typeName() const = 0;
  // Records where the group stands; nothing is recorded for an invalid group.
  virtual void start(const J::Group& group);
  // Puts the group back under its recorded parent, at its recorded place and scale.
  virtual void stop();
  // Places the group `seconds` after the start.
  virtual void tick(float seconds) = 0;
  virtual Utils::Ref<PropertyBag> write() const = 0;

 signals:
  void changed();

 protected:
  // Whether the value is more than the editing tolerance away.
  static bool differs(float a, float b);
  static bool differs(const Maths::Vec3f& a, const Maths::Vec3f& b);
  // The group's place relative to its zone's root.
  Maths::Vec3f placeOf(const J::Group& group) const;
  void placeGroup(const Maths::Vec3f& position);
  // The group and its zone are valid.
  static bool movable(const J::Group& group);

  J::Group group_;
  J::Group recordedParent_;
  Maths::Vec3f recordedPosition_{0.0f, 0.0f, 0.0f};
  Maths::Quat4f recordedOrientation_{0.0f, 0.0f, 0.0f, 1.0f};
  Maths::Vec3f recordedScale_{1.0f, 1.0f, 1.0f};
};

// Turns the group about an axis through the place it started from, one radius away from it. A zero axis or a
// radius of 0 with some speed describe no circle: the group then stays where it started.
class CircleSimDriver : public SimDriver {
  Q_OBJECT

 public:
  CircleSimDriver();

  SimType type() const override { return SimTypeCircle; }
  QString typeName() const override { return QStringLiteral("Circle"); }
  void start(const J::Group& group) override;
  void tick(float seconds) override;
  Utils::Ref<PropertyBag> write() const override;
  // Keys present replace the parameters; nothing is re-derived until the next start.
  void read(const Utils::Ref<PropertyBag>& bag);

  const Maths::Vec3f& axis() const { return axis_; }
  float radius() const { return radius_; }
  float speed() const { return speed_; }
  void setAxis(const Maths::Vec3f& axis);
  void setRadius(float radius);
  void setSpeed(float speed);

 private:
  void prepare();
  void changedParameters();

  Maths::Vec3f axis_{0.0f, 1.0f, 0.0f};
  float radius_ = 1.0f;
  float speed_ = 6.2831855f;
  Maths::Vec3f centre_{0.0f, 0.0f, 0.0f};
  Maths::Matrix4f rotation_;
  float angularRate_ = 0.0f;
  bool defined_ = false;
};

// Slides the group from where it started along a direction, out and back (Bounce) or out and jumping back
// (Repeat). A zero direction or a pass of no time describe no motion: the group then stays where it started.
class LineSimDriver : public SimDriver {
  Q_OBJECT

 public:
  enum CycleType { Bounce = 0, Repeat = 1 };

  LineSimDriver();

  SimType type() const override { return SimTypeLine; }
  QString typeName() const override { return QStringLiteral("Line"); }
  void start(const J::Group& group) override;
  void tick(float seconds) override;
  Utils::Ref<PropertyBag> write() const override;
  // Keys present replace the parameters; a "Mode" other than "Bounce" or "Repeat" is ignored.
  void read(const Utils::Ref<PropertyBag>& bag);

  const Maths::Vec3f& direction() const { return direction_; }
  float distance() const { return distance_; }
  float speed() const { return speed_; }
  CycleType mode() const { return mode_; }
  void setDirection(const Maths::Vec3f& direction);
  void setDistance(float distance);
  void setSpeed(float speed);
  void setMode(CycleType mode);

 private:
  void prepare();
  void changedParameters();

  Maths::Vec3f direction_{0.0f, 0.0f, 1.0f};
  float distance_ = 1.0f;
  float speed_ = 1.0f;
  CycleType mode_ = Repeat;
  Maths::Vec3f startPosition_{0.0f, 0.0f, 0.0f};
  float period_ = 1.0f;
  Maths::Vec3f unitDirection_{0.0f, 0.0f, 1.0f};
  bool defined_ = false;
};

}  // namespace JEditor
