/*
 * Sets up a particle class over a sample texture, opens its dialog through the tool and gives the
 * tests a live screen to draw on. SetUp makes the objects, open() then fills in the dialog and its
 * image page, and the view, spin box and button helpers look inside that page, so open() has to
 * come before them. showScreen() starts the run time once and finds the widget that picture()
 * grabs. TearDown closes the dialogs before it lets the cameras go and hands over to the base.
 */
#include "fx_class_dialog_support.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "fx_class/fxc_image_pp_impl.h"
#include "jejwidgets/lookups.h"
#include "jemanager/je_event.h"
#include "jserver/camera.h"

namespace JDataTest {

void FxClassDialogTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
  if (IsSkipped()) return;
  database_ = openSample();
  ASSERT_TRUE(database_.valid());
  planks_ = J::Texture::find("PLANKS");
  ASSERT_TRUE(planks_.valid());
  grid_ = J::Texture::create("GRID", 1, database_);
  spark_ = J::FxClassParticle::create("spark", database_);
  ASSERT_TRUE(grid_.valid() && spark_.valid());
  ASSERT_EQ(spark_.setTexture(planks_), 0u);
}

void FxClassDialogTest::TearDown() {
  // Closing the dialogs comes first, while the cameras and the base fixture's state are still
  // there for them.
  for (JEditor::JPropsDlg* dialog : openDialogs()) dialog->close();
  settle();
  if (cameras_) cameras_->clear();
  cameras_ = Utils::Ref<JEditor::CameraSelect>();
  AudioDialogTest::TearDown();
}

QWidget* FxClassDialogTest::open(const char* pageName) {
  dialog_ = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(spark_));
  EXPECT_NE(dialog_, nullptr);
  if (!dialog_) return nullptr;
  // The image page is fetched before the wanted one because fetching a page brings it to the
  // front; the page asked for last stays there.
  image_ = page<QWidget>(*dialog_, "FXCImagePPImpl");
  return page<QWidget>(*dialog_, pageName);
}

bool FxClassDialogTest::showScreen() {
  // A second call in the same test finds the view already set and only reports whether the
  // engine's screen is valid, without starting the run time again.
  if (screenView_) return screen_->screen().valid();
  if (!startFixedStepRunTime()) return false;
  screen_ = JEditor::getScreen();
  cameras_ = JEditor::getCameraSelect();
  if (!screen_ || !cameras_) return false;
  screen_->setSize(320, 256);
  cameras_->setCamera(J::Camera::find("camera"), false, false);
  for (int i = 0; i < 12; ++i) QApplication::processEvents();
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->inherits("JEditor::ScreenView")) screenView_ = widget;
  }
  return screenView_ && screen_->screen().valid();
}

QImage FxClassDialogTest::picture() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
  return screenView_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The page of a dialog that the tool opened is the loaded plug-in's, whose classes Qt's casts do not know as
// the tests' own: the page is known by its name.
JEditor::FXLayerSet* FxClassDialogTest::view() const {
  if (!image_ || image_->objectName() != QLatin1String("FXCImagePPImpl")) return nullptr;
  return static_cast<JEditor::FXCImagePPImpl*>(image_)->layerSet();
}

void FxClassDialogTest::switchView(bool on) {
  QPushButton& button = textureButton();
  // A click toggles the button, so it is made only when the state differs; otherwise asking for
  // "on" twice would turn the view off.
  if (button.isChecked() != on) click(button);
}

void FxClassDialogTest::point(JEditor::JeLayer& layer, Pointer what, float x, float y) {
  JEditor::PointerEvent event;
  // The state says what is held after the event, the changes what the event altered. A press has
  // the left button in both, a drag only in the state, and a release only in the changes.
  const std::uint32_t held = JEditor::kFocus | JEditor::kInside;
  switch (what) {
    case Pointer::kPress:
      event.setBstate(held | JEditor::kLeftButton);
      event.setChanges(JEditor::kPositionedChange | JEditor::kLeftButton);
      break;
    case Pointer::kDrag:
      event.setBstate(held | JEditor::kLeftButton);
      event.setChanges(JEditor::kPositionedChange);
      break;
    case Pointer::kRelease:
      event.setBstate(held);
      event.setChanges(JEditor::kPositionedChange | JEditor::kLeftButton);
      break;
  }
  event.setLayer(&layer);
  event.setLayerPos(Maths::Vec2<float>(x, y));
  layer.postPointerEvent(event);
}

QSpinBox& FxClassDialogTest::spin(const char* name) const { return *widget<QSpinBox>(*image_, name); }

QPushButton& FxClassDialogTest::textureButton() const {
  return *widget<QPushButton>(*image_, "btnTexture_");
}

}  // namespace JDataTest
