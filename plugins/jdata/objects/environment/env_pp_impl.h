// The "Environment" page of an environment: the ambient colour, the sky box chosen among the groups whose
// names begin with "skybox_" in any case ("<null>" for none; "<unnamed>" stands for a sky box that is not
// listed and cannot be chosen), and whether the sky box is lit.
#pragma once

#include "environment/environment_pp.h"
#include "jmaths/color.h"
#include "jserver/environment.h"

namespace JEditor {

class EnvPPImpl : public EnvironmentPP {
  Q_OBJECT

 public:
  EnvPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~EnvPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the colour, rebuilds the sky-box list and selects the sky box; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onChangedSceneAmbient(Maths::Color4b colour);
  void onSkyBoxActivated(const QString& text);
  void onLightSkyBoxToggled(bool on);

 private:
  void fillSkyBoxList();
  void showSkyBox();
  void selectSkyBoxText(const QString& text);

  J::Environment environment_;
  // Set while the page fills or selects in the sky-box list itself.
  bool filling_ = false;
};

}  // namespace JEditor
