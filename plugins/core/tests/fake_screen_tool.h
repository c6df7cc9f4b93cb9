// A screen tool that stands in for the screen tool's own where only a screen window is wanted: it keeps the
// full-screen state, which the window asks of its owner, and answers everything else with nothing.
#pragma once

#include "jeplugcore/screen.h"
#include "screen/screen_widget.h"

namespace CoreTest {

class FakeScreenTool : public JEditor::Screen {
 public:
  bool fullscreenToggle() override { return fullScreen; }
  void setFullscreenToggle(bool on) override {
    fullScreen = on;
    if (window) window->setFullScreen(on);
  }

  JEditor::ToolInfo* info() override { return nullptr; }
  void initialise(int) override {}
  float aspectRatio() override { return 1.0f; }
  bool aspectLocked() override { return false; }
  JEditor::ScreenWidget* widget() override { return window; }
  J::Screen screen() override { return J::Screen(); }
  JEditor::HJeCameraLayer cameraLayer() override { return JEditor::HJeCameraLayer(); }
  J::Camera camera() override { return J::Camera(); }
  void createToolbar(bool) override {}
  void addKeyListener(JEditor::KeyListener&) override {}
  bool removeKeyListener(JEditor::KeyListener&) override { return false; }
  void addPointerListener(JEditor::PointerListener&) override {}
  bool removePointerListener(JEditor::PointerListener&) override { return false; }
  void addLayerSet(JEditor::LayerSet*) override {}
  bool removeLayerSet(JEditor::LayerSet*) override { return false; }
  int activateLayerSet(JEditor::LayerSet*) override { return -1; }
  JEditor::LayerSet* activeLayerSet() override { return nullptr; }
  void preloadScene() override {}
  void setAspectRatio(float) override {}
  void unlockAspectRatio() override {}
  void setSize(unsigned int, unsigned int) override {}
  void setCamera(const char*) override {}
  void setCamera(const J::Camera&) override {}
  void clear() override {}
  void setCursor(const QCursor&) override {}

  bool fullScreen = false;
  JEditor::ScreenWidget* window = nullptr;
};

}  // namespace CoreTest
