// The wizards in real windows: under a display server (CTest runs these tests through xvfb-run with Qt's X11
// platform) the J XML export wizard's "Select Object Types" page, two types ticked, is grabbed from the
// server's screen: the picture is the wizard as it paints itself, the eleven boxes show, the ticked boxes
// differ from the others and Next is enabled; and the new-scene wizard's camera page shows its fields.
// JXML_WIZARD_SCREENSHOTS names a folder to keep the pictures in.
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include "display_server.h"
#include "jscene_wizard_impl.h"
#include "jxml_ew_impl.h"
#include "jxml_wizard_support.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class JXmlWizardsOnX11 : public SceneTree {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
  }
};

QRect areaOf(QWidget& widget, QWidget& window) { return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()); }

TEST_F(JXmlWizardsOnX11, TheObjectTypesPageShowsOnTheServersScreenWithItsTicks) {
  ASSERT_TRUE(openSample().valid());
  JEditor::JXmlEWImpl wizard(nullptr, "JXmlExportWizard", true);
  wizard.show();
  wizard.next();
  ASSERT_EQ(wizard.currentPage()->title(), "Select Object Types");
  EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
  auto* environment = wizard.findChild<QCheckBox*>(QStringLiteral("chkEnvironment_"));
  auto* shaders = wizard.findChild<QCheckBox*>(QStringLiteral("chkShaders_"));
  auto* fx = wizard.findChild<QCheckBox*>(QStringLiteral("chkFxAssets_"));
  environment->setChecked(true);
  shaders->setChecked(true);
  EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
  wizard.move(40, 40);
  wizard.raise();
  wizard.activateWindow();
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown = wizard.screen()->grabWindow(wizard.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = wizard.grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("object_types.png"));
  const QString folder = qEnvironmentVariable("JXML_WIZARD_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/object_types.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the wizard paints";
  for (const QString& box : exportTypeBoxes()) {
    auto* each = wizard.findChild<QCheckBox*>(box);
    const QRect area = areaOf(*each, wizard);
    ASSERT_TRUE(shown.rect().contains(area)) << box;
    EXPECT_GE(coloursIn(shown, area), 3) << box << ": its box and text show";
  }
  // The indicators, ticked or not, where the style draws them.
  auto indicator = [&](QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return shown.copy(square.translated(box->mapTo(&wizard, QPoint(0, 0))));
  };
  EXPECT_EQ(differingPixels(indicator(environment), indicator(shaders)), 0) << "both ticked alike";
  EXPECT_GT(differingPixels(indicator(environment), indicator(fx)), 4)
      << "the tick shows, in " << path("object_types.png");
}

// The new-scene wizard's camera page over a project without a zone: its title text fits its fixed label, and
// the fields and their labels show side by side.
TEST_F(JXmlWizardsOnX11, TheSceneWizardsCameraPageShowsItsFields) {
  ASSERT_NO_FATAL_FAILURE(copyBuiltDatabase("base.j", "blank.j"));
  ASSERT_TRUE(handler().addFile(path("blank.j")));
  JEditor::JSceneWizardImpl wizard(nullptr, "JSceneWizard", true);
  wizard.show();
  wizard.next();
  wizard.findChild<QLineEdit*>(QStringLiteral("edtZone_"))->setText(QStringLiteral("yard"));
  wizard.next();
  ASSERT_EQ(wizard.currentPage()->title(), "Create a Camera");
  wizard.move(40, 40);
  wizard.raise();
  wizard.activateWindow();
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();
  const QImage shown = wizard.screen()->grabWindow(wizard.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("camera_page.png"));
  const QString folder = qEnvironmentVariable("JXML_WIZARD_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/camera_page.png"));
  auto* title = wizard.findChild<QLabel*>(QStringLiteral("lblCreateCameraTitle_"));
  EXPECT_LE(title->heightForWidth(title->width()), title->height()) << "the title's text fits";
  for (const char* name : {"lblCameraName_", "edtCamera_", "lblInZone_", "comboInZone_", "lblCamDisZone_",
                           "edtCamDistance_"}) {
    auto* each = wizard.findChild<QWidget*>(QString::fromUtf8(name));
    const QRect area = areaOf(*each, wizard);
    ASSERT_TRUE(shown.rect().contains(area)) << name;
    EXPECT_GE(coloursIn(shown, area), 2) << name << ", in " << path("camera_page.png");
  }
}

}  // namespace
}  // namespace JDataTest
