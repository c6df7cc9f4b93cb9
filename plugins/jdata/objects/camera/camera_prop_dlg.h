// The properties dialog of a camera: the instance tabs (Object, Scene Graph, Capabilities, Box) and "Frustum",
// its clipping distances and field of view. Its pages re-read only for a change of the camera itself made
// elsewhere.
#pragma once

#include "instance/instance_prop_dlg.h"
#include "jserver/camera.h"

namespace JEditor {

class CameraFrustumPPImpl;

class CameraPropDlg : public InstancePropDlg {
  Q_OBJECT

 public:
  CameraPropDlg(const J::Object& camera, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                const char* name, bool modal, Qt::WindowFlags flags);
  ~CameraPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Camera camera_;
  CameraFrustumPPImpl* page_;
};

}  // namespace JEditor
