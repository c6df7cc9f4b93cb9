// The J XML export wizard in a real window: under a display server (CTest runs this test through xvfb-run
// with Qt's X11 platform) its "Select Object Types" page, two types ticked, is grabbed from the server's
// screen: the picture is the wizard as it paints itself, the page's title and the eleven boxes show, the
// ticked boxes differ from the others and Next is enabled. JXML_WIZARD_SCREENSHOTS names a folder to keep
// the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include "display_server.h"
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

}  // namespace
}  // namespace JDataTest
