// What the tests of the particle-class dialog share: the sample database with the particle class "spark"
// over the texture "PLANKS" and a second texture "GRID", the dialog as the tool opens it and its pages, the
// 3-D screen drawing offscreen with the camera's layer set, and pointer events delivered to a layer.
#pragma once

#include <QtGui/QImage>

#include "audio_dialog_support.h"
#include "fx_class/fx_layer_set.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jserver/fx_class.h"
#include "jserver/texture.h"

class QPushButton;
class QSpinBox;

namespace JDataTest {

class FxClassDialogTest : public AudioDialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The class's dialog as the tool opens it; the page of that Qt object name brought to the front.
  QWidget* open(const char* pageName);
  // The screen at 320 x 256 pixels showing the sample's camera, once a test; false when it has no engine screen.
  bool showScreen();
  // The screen's picture after the events that draw it.
  QImage picture();
  // The texture view of the open dialog's image page; null while it is off.
  JEditor::FXLayerSet* view() const;
  // Turns the image page's "View Texture" button on or off as the user's click does.
  void switchView(bool on);
  // A press (button 1 went down), a move with it held, or its release, at the point of the layer.
  enum class Pointer { kPress, kDrag, kRelease };
  static void point(JEditor::JeLayer& layer, Pointer what, float x, float y);

  QSpinBox& spin(const char* name) const;
  QPushButton& textureButton() const;

  J::Database database_;
  J::FxClassParticle spark_;
  J::Texture planks_;
  J::Texture grid_;
  JEditor::JPropsDlg* dialog_ = nullptr;
  QWidget* image_ = nullptr;
  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* screenView_ = nullptr;
};

}  // namespace JDataTest
