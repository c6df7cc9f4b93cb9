// A stand-in for the camera selection tool, filed under its key: a test makes it announce active cameras.
#pragma once

#include <cstddef>

#include "jeplugcore/camera_select.h"

namespace CoreTest {

class FakeCameraSelect : public JEditor::CameraSelect {
  Q_OBJECT

 public:
  // Qt's meta-types make the objects of a class they know in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  JEditor::ToolInfo* info() override { return nullptr; }
  void initialise(int) override {}

  J::Camera activeCamera() override { return {}; }
  J::Camera referenceCamera() override { return {}; }
  bool locked() override { return false; }
  void onViewCameraSelect() override {}
  bool cameraLight() override { return false; }
  J::Zone lastZone() override { return {}; }
  void restoreFromProject() override {}
  unsigned int scopeRadius() override { return 0; }
  void attachCamera(const J::Group&) override {}
  void step(bool, bool) override {}
  void setCamera(const J::Camera&, bool, bool) override {}
  void setCamera(const J::Camera&, bool) override {}
  void setZone(const J::Zone&, bool) override {}
  void displayDialogue() override {}
  void clear() override {}
  void setCameraLight(bool) override {}
};

}  // namespace CoreTest
