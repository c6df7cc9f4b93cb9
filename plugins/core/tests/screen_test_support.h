// What the screen tests share: the editor started with the demo's sample scene imported by the data shell into
// a temporary database, a screen window owned by a fake screen tool, and the view's painted pixels.
#pragma once

#include <QtGui/QImage>

#include <memory>
#include <string>

#include "core_test_support.h"
#include "jeplugcore/screen.h"
#include "jkit_testing/temporary_folder.h"
#include "jserver/database.h"
#include "jserver/scope.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"

namespace CoreTest {

// The screen tool's side of the full-screen switch.
class FakeScreenTool : public JEditor::Screen {
 public:
  bool fullscreenToggle() override { return fullScreen; }
  void setFullscreenToggle(bool on) override {
    fullScreen = on;
    if (window) window->setFullScreen(on);
  }

  bool fullScreen = false;
  JEditor::ScreenWidget* window = nullptr;
};

// The crate's wood: more red than green, more green than blue.
inline bool wooden(QRgb pixel) {
  return qRed(pixel) > 24 && qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel);
}

class SampleScreen : public Editor {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs on the imported database before it is opened.
  virtual void prepareDatabase(const std::string& path) { (void)path; }
  JEditor::ScreenView* view() const { return window_->view(); }
  // Shows the camera of the sample with the scope round it, at a view of that size, ticked until its crate
  // is in.
  void showSample(int width, int height);
  // Turns the event loop, which ticks the engine, `count` times.
  static void turn(int count);
  // What the view painted last.
  QImage painted() const;
  // Writes the picture into the build's folder for a person to look at.
  static void keep(const QImage& picture, const char* name);

  JkitTesting::TemporaryFolder folder_;
  J::Database database_;
  J::Scope scope_;
  FakeScreenTool tool_;
  std::unique_ptr<JEditor::ScreenWidget> window_;
};

}  // namespace CoreTest
