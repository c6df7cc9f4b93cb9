// A stand-in for the camera selection tool, filed under its key: a test makes it announce active cameras.
#pragma once

#include <QtCore/QObject>

#include <cstddef>

#include "jemanager/tool.h"
#include "jserver/camera.h"

namespace CoreTest {

class FakeCameraSelect : public QObject, public JEditor::Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/cameraselect";

  // Qt's meta-types make the objects of a class they know in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  JEditor::ToolInfo* info() override { return nullptr; }
  void initialise(int) override {}

 signals:
  void activeCameraChanged(const J::Camera& camera);
};

}  // namespace CoreTest
