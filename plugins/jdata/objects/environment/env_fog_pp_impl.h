// The "Fog" page of an environment: fogging on or off, the start and end distances in metres, whose sliders
// keep the start from passing the end, and the fog colour; the distances and the colour can be edited only
// while fogging is on. A start found above the end is reported; a writable dialog swaps the two once it is
// wired, as an undo step of its own, and a read-only one leaves them.
#pragma once

#include "environment/environment_fog_pp.h"
#include "jmaths/color.h"
#include "jserver/environment.h"

namespace JEditor {

class EnvFogPPImpl : public EnvironmentFogPP {
  Q_OBJECT

 public:
  EnvFogPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name,
               Qt::WindowFlags flags);
  ~EnvFogPPImpl() override;

  // Called by the dialog once its changes reach the editor: swaps a start found above the end when the page
  // opened, announces the swap and records it as one undo step. Does nothing the second time.
  void repairCrossedDistances();

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Reads fogging, the distances and the colour again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onToggledFogging(bool on);
  void onChangedFogEnd(float distance);
  void onChangedFogStart(float distance);
  void onChangedFogColor(Maths::Color4b colour);

 private:
  void load();
  void showDistances(float start, float end);
  void setWidgetStates();

  J::Environment environment_;
  bool readOnly_;
  // A start above the end was found when the page opened in a writable dialog and is not swapped yet.
  bool repairPending_ = false;
};

}  // namespace JEditor
