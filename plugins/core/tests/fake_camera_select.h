// A stand-in for the camera selection tool, filed under its key: a test makes it announce active cameras.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jserver/camera.h"

namespace CoreTest {

class FakeCameraSelect : public QObject, public JEditor::Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/cameraselect";

  JEditor::ToolInfo* info() override { return nullptr; }
  void initialise(int) override {}

 signals:
  void activeCameraChanged(const J::Camera& camera);
};

}  // namespace CoreTest
