// The group marker's road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: "Mark" on the plinth's row shows yellow marker pixels where the plinth's origin is, the middle of
// the crate that sits on it (hidden, so that the marker inside it shows); the marker colour set on the group
// visualisation page through the preferences dialog recolours those pixels and reaches the preferences file.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "jejwidgets/lookups.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/camera.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

// Alpha, green and blue full, red zero. The number is used twice, once as the picker's value and
// at the end as the text looked for in the preferences file, where it stands in decimal,
// 4278255615.
constexpr unsigned int kCyan = 0xff00ffffu;

using PixelTest = std::function<bool(QRgb)>;

// The limits leave room for shading around the pure colour. Yellow needs blue below 90 and cyan
// needs it above 200, so no pixel can count as both.
bool yellow(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 90; }
bool cyan(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) > 200 && qBlue(pixel) > 200; }

// The pixels that pass the test, and the middle of them.
struct Spot {
  // While the picture is scanned, x and y hold sums; they become the mean at the end. With a count
  // of 0 they stay at 0, which is no position, so check the count before using them.
  int count = 0;
  double x = 0.0;
  double y = 0.0;
};

// The predicate gets coordinates, not a colour, so the same scan serves a colour test on one
// picture and a comparison of two. Matching pixels at x 10 and 13 give a middle of 11.5.
Spot spotOf(const QImage& picture, const std::function<bool(int, int)>& counts) {
  Spot spot;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!counts(x, y)) continue;
      ++spot.count;
      spot.x += x;
      spot.y += y;
    }
  }
  if (spot.count > 0) {
    spot.x /= spot.count;
    spot.y /= spot.count;
  }
  return spot;
}

Spot colouredSpot(const QImage& picture, const PixelTest& test) {
  return spotOf(picture, [&](int x, int y) { return test(picture.pixel(x, y)); });
}

// The bounds come from the first picture alone, so both must have the same size.
Spot differingSpot(const QImage& a, const QImage& b) {
  return spotOf(a, [&](int x, int y) { return a.pixel(x, y) != b.pixel(x, y); });
}

double distance(const Spot& a, const Spot& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class GroupMarkerRoad : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base SetUp returns from that function only, so without this check the set-up
    // would go on in a skipped test.
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    screen_->setSize(200, 150);
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    turn(12);
    // The view is found by its class name through Qt's meta-object, after the event loop has
    // turned. Should several widgets match, the last one is kept.
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) view_ = widget;
    }
    ASSERT_NE(view_, nullptr);
  }

  void TearDown() override {
    // The fixture's members outlive TearDown, so the camera reference is dropped by hand before
    // the base takes the editor down.
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  // Events are processed first, so that a change made just before is painted in the picture. RGB32
  // gives every picture the same pixel format, which the exact comparison of two pictures relies
  // on.
  QImage picture(const char* name) {
    turn(6);
    const QImage shot = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("GROUP_MARKER_SCREENSHOTS");
    if (!folder.isEmpty()) shot.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return shot;
  }

  // Triggers the entry of the row's context menu.
  static void trigger(QTreeWidgetItem* row, const char* text) {
    auto* node = dynamic_cast<JEditor::TreeNode*>(row);
    ASSERT_NE(node, nullptr);
    QMenu menu;
    // The holder stays in scope until the action has been triggered.
    const Utils::Ref<JEditor::RefHolder> holder = node->item()->contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << "no entry " << text;
  }

  static QAction* mainWindowAction(const char* text) {
    QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
    for (QAction* action : window->findChildren<QAction*>()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(GroupMarkerRoad, MarkShowsTheMarkerAtThePlinthsOriginInTheColourThePreferencesDialogSets) {
  const QImage first = picture("first");
  ASSERT_EQ(colouredSpot(first, yellow).count, 0);
  tool()->setVisibility(instance("crate"), false, 0);
  const QImage hidden = picture("hidden");
  // Hiding the crate is the only change between the two pictures, so the pixels that differ
  // outline it without knowing its colour.
  const Spot crate = differingSpot(first, hidden);
  ASSERT_GT(crate.count, 100) << "the crate is in view";

  // A scene ten times the default's scale, so that the marker takes some pixels.
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  scale->setScale(10.0f);
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  trigger(plinth, "Mark");
  const QImage marked = picture("marked");
  const Spot marker = colouredSpot(marked, yellow);
  EXPECT_GT(marker.count, 16) << "the marker shows";
  // The marker is measured against the crate: if the crate covers 1000 pixels, the marker must
  // cover 17 to 99.
  EXPECT_LT(marker.count, crate.count / 10) << "a small box";
  EXPECT_LT(distance(marker, crate), 1.5) << "in the middle of the crate, at the plinth's origin";
  // Counting all differences, not only yellow ones, catches a side effect elsewhere: one changed
  // pixel that isn't yellow would make this count larger than the marker's.
  EXPECT_EQ(differingSpot(marked, hidden).count, marker.count) << "and nothing else changed";

  QAction* preferences = mainWindowAction("Preferences");
  ASSERT_NE(preferences, nullptr);
  bool pageFound = false;
  // The answer is set before the action is triggered, because the form is answered during the
  // trigger. The flag is captured by reference and read once the trigger has returned.
  prompter_->answerForm([&](QDialog& form) {
    auto* picker = form.findChild<RGBPicker*>(QStringLiteral("rgbMarkerColor_"));
    pageFound = picker != nullptr;
    if (picker) picker->setValue(Maths::Color4b(kCyan));
    // The button is clicked, not the form accepted directly, so that the dialog's own OK handling
    // applies the pages.
    form.findChild<QPushButton*>(QStringLiteral("btnOK_"))->click();
    return form.result();
  });
  preferences->trigger();
  ASSERT_TRUE(pageFound);
  const QImage recoloured = picture("recoloured");
  const Spot after = colouredSpot(recoloured, cyan);
  EXPECT_EQ(colouredSpot(recoloured, yellow).count, 0);
  EXPECT_EQ(after.count, marker.count) << "the same pixels";
  EXPECT_LT(distance(after, marker), 0.5);

  const QByteArray stored = bytesOf(QString::fromUtf8(std::getenv("JIF_CONFIG_FILE")));
  const int page = stored.indexOf("Core/Visualisation/Group");
  ASSERT_GE(page, 0) << stored.toStdString();
  // The search starts at the page's key, so the same number stored earlier in the file doesn't
  // count.
  EXPECT_GT(stored.indexOf(QByteArray::number(kCyan), page), page) << stored.toStdString();
}

}  // namespace
}  // namespace JDataTest
