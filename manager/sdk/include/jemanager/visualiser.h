// The base of the 3-D markers that show an engine object in the screen. What the four pure operations mean
// belongs to the scene-data plug-in's visualisers; the pointer callbacks do nothing unless overridden.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace J {
class Object;
struct RayInfo;
}  // namespace J

namespace JEditor {

class PointerEvent;

class JEMANAGER_API Visualiser : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  Visualiser();
  ~Visualiser() override;

  // The engine object the marker shows.
  virtual J::Object visualisee() = 0;
  // The kind of marker.
  virtual unsigned int type() = 0;
  // Takes the marker out of the screen, and puts it back.
  virtual void unplug() = 0;
  virtual void replug() = 0;

  virtual void onButtonPress(const PointerEvent& event, const J::RayInfo* pick);
  virtual void onButtonRelease(const PointerEvent& event);
  virtual void onPosition(const PointerEvent& event);
  // `entered` is true as the pointer comes onto the marker, false as it leaves.
  virtual void onMouseOver(const PointerEvent& event, bool entered, const J::RayInfo* pick);

  QObject* qObject() { return this; }
};

}  // namespace JEditor
