// Routes the 3-D screen's pointer to the markers: a left or middle press whose pick hits an object registered
// with a visualiser goes to that visualiser with the pick, and so do the positions and the release of that
// drag (the right button stays the controller's, whose menu names the marker's object);
// the pointer coming onto a registered object and leaving it tells its visualiser. A visualiser that goes
// away (forgotten, or destroyed) during a drag or while under the pointer gets no further event.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "jemanager/visualiser.h"
#include "jserver/camera_layer.h"
#include "vis/button_edges.h"

namespace JEditor {

class PointerEvent;

class MarkerRouter {
 public:
  MarkerRouter();
  ~MarkerRouter();

  // Picks at the event's position; false when nothing is hit.
  using Pick = std::function<bool(const PointerEvent& event, J::RayInfo& pick)>;

  void registerObject(const J::Object& object, Visualiser* visualiser);
  // With a visualiser, only a record of that visualiser is forgotten; true when one was.
  bool unregisterObject(const J::Object& object, Visualiser* visualiser);
  // The visualiser recorded for the object, or null.
  Visualiser* visualiser(const J::Object& object) const;
  // Forgets every record of the visualiser and stops routing to it.
  void forget(Visualiser* visualiser);
  void clear();

  // Non-zero when the event went to a marker; the event then goes no further.
  int route(const PointerEvent& event, const Pick& pick);
  // Whether a drag that began on a marker is under way.
  bool dragging() const { return dragging_; }

 private:
  class Records;

  int routeDrag(const PointerEvent& event);
  void hover(const PointerEvent& event, Visualiser* under, const J::RayInfo& pick);

  std::unique_ptr<Records> records_;
  QPointer<Visualiser> target_;
  QPointer<Visualiser> hovered_;
  ButtonEdges buttons_;
  bool dragging_ = false;
};

}  // namespace JEditor
