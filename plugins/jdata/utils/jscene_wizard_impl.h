// The new-scene wizard, run when a project opens whose databases lack a zone, a camera or a light: it offers
// the pages of what is missing, sums up what Finish creates, and creates it in the order zone, camera group,
// camera, light, light instance, each announced to the scene-data tool without an undo step. A name that its
// class has already keeps the wizard open with nothing created.
#pragma once

#include "jscene_wizard.h"

namespace J {
class Camera;
class Zone;
}  // namespace J

namespace JEditor {

class JSceneWizardImpl : public JSceneWizard {
  Q_OBJECT

 public:
  JSceneWizardImpl(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});
  ~JSceneWizardImpl() override;

  // The pages that are not appropriate are passed over.
  int nextId() const override;
  void accept() override;

 private slots:
  void onSelected(const QString& title);
  void setZoneWidgetState();
  void setCameraWidgetState();
  void setLightWidgetState();
  void onClickHelp();

 private:
  void showSummary();
  // Tells the user of the first name its class has already.
  bool namesAreFree();
  J::Zone createZone();
  J::Camera createCamera(const J::Zone& created);
  void createLight(const J::Camera& created);

  bool zoneExists_ = false;
  bool cameraExists_ = false;
  bool lightExists_ = false;
  bool createZone_ = false;
  bool createCamera_ = false;
  bool createLight_ = false;
  QString zoneName_;
  QString cameraName_;
  QString lightName_;
};

// Runs the wizard modally through the prompter; the scene-data tool calls it once a project has opened.
void runSceneWizard();

}  // namespace JEditor
