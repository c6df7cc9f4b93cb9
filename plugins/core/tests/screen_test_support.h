// What the screen tests share: the editor started with the demo's sample scene imported by the data shell into
// a temporary database, a screen window owned by a fake screen tool in place of the screen tool's own, and the
// view's painted pixels.
#pragma once

#include <QtGui/QImage>

#include <memory>
#include <string>

#include "core_test_support.h"
#include "fake_screen_tool.h"
#include "jeplugcore/screen.h"
#include "jkit_testing/temporary_folder.h"
#include "jserver/database.h"
#include "jserver/scope.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"

namespace CoreTest {

// The crate's wood: more red than green, more green than blue.
inline bool wooden(QRgb pixel) {
  return qRed(pixel) > 24 && qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel);
}

// The editor with the sample scene's database open and the engine stepping a fixed time every tick.
class SampleScene : public Editor {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs on the imported database before it is opened.
  virtual void prepareDatabase(const std::string& path) { (void)path; }
  // Turns the event loop, which ticks the engine, `count` times.
  static void turn(int count);
  // The process has one engine screen: the screen tool's window gives it up, to a window of the test's.
  void closeToolWindow();

  JkitTesting::TemporaryFolder folder_;
  J::Database database_;
  J::Scope scope_;
};

class SampleScreen : public SampleScene {
 protected:
  void SetUp() override;
  void TearDown() override;

  JEditor::ScreenView* view() const { return window_->view(); }
  // Shows the camera of the sample with the scope round it, at a view of that size, ticked until its crate
  // is in.
  void showSample(int width, int height);
  // What the view painted last.
  QImage painted() const;
  // Writes the picture into the build's folder for a person to look at.
  static void keep(const QImage& picture, const char* name);

  FakeScreenTool tool_;
  std::unique_ptr<JEditor::ScreenWidget> window_;
};

}  // namespace CoreTest
