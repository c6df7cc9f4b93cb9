// The particle class's road through the editor in a real window: under a display server (CTest runs this test
// through xvfb-run with Qt's X11 platform) the editor opens the sample database into which the data shell
// imported the class "ember" over the planks texture cut into 8 x 8 frames, opens its dialog from the tree,
// turns on "&View Texture", picks frames 19 to 21 with the mouse on the 3-D screen, and types a colour loop, a
// mass and a start orientation. The server's picture of the screen shows the red grid and the outlines from
// yellow to green (FX_CLASS_SCREENSHOTS names a folder to keep it in); after Save All the data shell's export
// differs from the one before only in exactly those values of "ember"; the dialog's activation is one undo
// step, which brings every value back.
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "display_server.h"
#include "environment_dialog_support.h"
#include "fx_class_dialog_support.h"
#include "jejwidgets/lookups.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// The screen's virtual extent and the cells of the class's 8 x 8 grid in it.
constexpr float kWide = 1280.0f;
constexpr float kHigh = 1024.0f;
constexpr float kCellWide = kWide / 8.0f;
constexpr float kCellHigh = kHigh / 8.0f;

class FxClassRoadOnX11 : public AudioDialogTest {
 protected:
  std::vector<std::string> addedScenes() const override { return {FX_CLASS_SCENE}; }
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    ember_ = J::FxClassParticle::find("ember");
    ASSERT_TRUE(ember_.valid()) << "the fixture's class";
    const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
    window->resize(640, 560);
    window->move(0, 0);
    window->show();
    screen_->setSize(320, 256);
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    turn(12);
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) view_ = widget;
    }
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    for (JEditor::JPropsDlg* dialog : openDialogs()) dialog->close();
    settle();
    if (cameras_) cameras_->clear();
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    AudioDialogTest::TearDown();
  }
  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }
  // The view's pixel at the middle of a cell of the grid, whose rows count upwards from the bottom.
  QPoint cell(int column, int row) const {
    const float x = (float(column) + 0.5f) * kCellWide / kWide * float(view_->width());
    const float y = (1.0f - (float(row) + 0.5f) * kCellHigh / kHigh) * float(view_->height());
    return QPoint(int(x), int(y));
  }
  // The caption of the 3-D screen's window, which names the active layer set.
  QString screenCaption() const {
    for (QWidget* at = view_; at; at = at->parentWidget()) {
      if (at->windowTitle().startsWith(QLatin1String("3D Screen"))) return at->windowTitle();
    }
    return QString();
  }
  static QString elementNamed(const QStringList& elements, const QString& start) {
    for (const QString& element : elements) {
      if (element.startsWith(start)) return element;
    }
    return QString();
  }

  J::FxClassParticle ember_;
  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(FxClassRoadOnX11, FramesPickedOnTheScreenAndTypedValuesAreSavedAndUndoneAsOneStep) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/FxClassParticles/ember"));
  ASSERT_NE(dialog, nullptr);
  // Beside the screen's view, which it must not cover for the picture.
  dialog->move(view_->mapToGlobal(QPoint(view_->width() + 40, 0)));
  activate(*dialog);
  const int steps = history().undoCount();
  QWidget* image = page<QWidget>(*dialog, "FXCImagePPImpl");
  ASSERT_NE(image, nullptr);
  auto& viewButton = *widget<QPushButton>(*image, "btnTexture_");
  EXPECT_EQ(viewButton.text(), "&View Texture");
  click(viewButton);
  ASSERT_TRUE(viewButton.isChecked());
  turn(6);
  EXPECT_EQ(screenCaption(), "3D Screen - FxClass 'ember' texture 'PLANKS'");

  // The pointer comes into the view before the button goes down on the cell.
  QTest::mouseMove(view_, cell(3, 2));
  turn(4);
  QTest::mousePress(view_, Qt::LeftButton, Qt::NoModifier, cell(3, 2));
  turn(4);
  EXPECT_EQ(ember_.startFrame(), 19u);
  QTest::mouseMove(view_, cell(4, 2));
  turn(2);
  QTest::mouseMove(view_, cell(5, 2));
  turn(4);
  QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, cell(5, 2));
  turn(4);
  EXPECT_EQ(ember_.startFrame(), 19u);
  EXPECT_EQ(ember_.endFrame(), 21u);
  EXPECT_EQ(widget<QSpinBox>(*image, "spinEnd_")->value(), 21);

  activate(*dialog);
  QWidget* color = page<QWidget>(*dialog, "FXCColorPPImpl");
  typeAndLeave(*widget<FocusLineEdit>(*color, "edtCLoop_"), "2.5");
  QWidget* physics = page<QWidget>(*dialog, "FXCPhysicsPPImpl");
  typeValue(*widget<FloatScaledSlider>(*physics, "fssMass_"), "4");
  QWidget* particle = page<QWidget>(*dialog, "FXCParticlePPImpl");
  typeAndLeave(*widget<FocusLineEdit>(*particle, "edtOIC_"), "45");
  EXPECT_EQ(ember_.colorLoop(), 2.5f);
  EXPECT_EQ(ember_.mass(), 4.0f);
  EXPECT_EQ(ember_.orientation().initial, 45.0f * 0.01745329f);

  turn(12);
  // The server's own picture of the view's place on the screen, which the engine draws into by GL.
  const QPoint corner = view_->mapToGlobal(QPoint(0, 0));
  const QImage shown = view_->screen()
                           ->grabWindow(0, corner.x(), corner.y(), view_->width(), view_->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  shown.save(path("fx_class_view.png"));
  const QString folder = qEnvironmentVariable("FX_CLASS_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/fx_class_view.png"));
  ASSERT_FALSE(shown.isNull());
  ASSERT_FALSE(dialog->frameGeometry().intersects(QRect(corner, view_->size()))) << "the dialog leaves the view free";
  EXPECT_GT(pixelsWhere(shown, [](QRgb p) { return (p & 0xffffffu) == 0xff0000u; }), 500) << "the red grid";
  EXPECT_GT(pixelsWhere(shown, [](QRgb p) { return (p & 0xffffffu) == 0xffff00u; }), 20) << "frame 19 in yellow";
  EXPECT_GT(pixelsWhere(shown, [](QRgb p) { return (p & 0xffffffu) == 0x00ff00u; }), 20) << "frame 21 in green";

  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 1) << "one step for the dialog's activation";

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  const QStringList after = elementsOf(bytesOf(path("after.jml")));
  ASSERT_EQ(after.size(), before.size());
  const QString emberStart = QStringLiteral("  <FxClassParticle name=\"ember\"");
  for (const QString& element : before) {
    if (!element.startsWith(emberStart)) {
      EXPECT_TRUE(after.contains(element)) << "kept:\n" << element.toStdString();
    }
  }
  QString was = elementNamed(before, emberStart);
  const QString saved = elementNamed(after, emberStart);
  ASSERT_FALSE(was.isEmpty() || saved.isEmpty());
  const struct {
    const char* before;
    const char* after;
  } changes[] = {{"<endFrame>3</endFrame>", "<endFrame>21</endFrame>"},
                 {"<startFrame>0</startFrame>", "<startFrame>19</startFrame>"},
                 {"<colorLoop>1.000000</colorLoop>", "<colorLoop>2.500000</colorLoop>"},
                 {"<mass>1.000000</mass>", "<mass>4.000000</mass>"}};
  for (const auto& change : changes) {
    ASSERT_TRUE(was.contains(QLatin1String(change.before))) << change.before << "\n" << was.toStdString();
    was.replace(QLatin1String(change.before), QLatin1String(change.after));
  }
  // The orientation's start: 45 degrees in radians.
  const QString orientation = QStringLiteral("<orientation>\n      <initial>");
  ASSERT_TRUE(was.contains(orientation + QStringLiteral("0.000000<"))) << was.toStdString();
  was.replace(orientation + QStringLiteral("0.000000<"), orientation + QStringLiteral("0.785398<"));
  EXPECT_EQ(saved, was) << "exactly those changes";

  history().undo();
  EXPECT_EQ(ember_.startFrame(), 0u);
  EXPECT_EQ(ember_.endFrame(), 3u);
  EXPECT_EQ(ember_.colorLoop(), 1.0f);
  EXPECT_EQ(ember_.mass(), 1.0f);
  EXPECT_EQ(ember_.orientation().initial, 0.0f);
  EXPECT_EQ(widget<QSpinBox>(*image, "spinEnd_")->value(), 3) << "the dialog re-reads the undone class";
}

}  // namespace
}  // namespace JDataTest
