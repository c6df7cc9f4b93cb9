// The light-limit checker's dialog over a zone of its own in the sample database, the camera standing in it:
// instances lit by 12, 9, 5, 3 (twice), 2 and no lights, with internal, transient and unlightable ones beside
// them. The tree's rows in numeric order with their colours against both limits, each combination of the
// check boxes, the coupling of the limits; the buttons of each kind of row (a count, an instance without
// geometry, the active object, a marked group, a deleted instance); the printed lines.
#include <QtCore/QProcess>
#include <QtCore/QPointer>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "dialog_support.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/camera.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "lightlimit/light_limit_dlg_impl.h"
#include "lightlimit/light_limit_items.h"

namespace JDataTest {
namespace {

using JEditor::LightCountItem;
using JEditor::LightLimitDlgImpl;
using Vec3 = Maths::Vec3<float>;

// Builds a zone whose lamp counts are known in advance and opens the real dialog on it, then
// drives the dialog's own widgets and reads back rows, colours, button states and printed lines.
// The fixture makes the scene first, then the active camera, then the dialog, so that the dialog
// opens on the finished zone. Each test starts from that state and finds its rows through small
// lookup helpers. Steps inside a test build on one another: limits, check boxes, marks and the
// active object carry over from one expectation to the next.
const QColor kRed(128, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 128, 0);

// The user's printer prints into a PDF file.
class PdfPrompter : public JEditor::ScriptedPrompter {
 public:
  // Scripts the answer to the print question as accepted, so no real print dialog has to be
  // operated.
  explicit PdfPrompter(QString output) : output_(std::move(output)) { answerPrint(true); }
  bool print(QPrinter& printer, QWidget* parent) override {
    const bool accepted = ScriptedPrompter::print(printer, parent);
    // Set after the base class has answered and before the caller receives the printer, so
    // whatever is painted next goes to this file.
    printer.setOutputFileName(output_);
    return accepted;
  }

 private:
  QString output_;
};

// Runs the external pdftotext tool, with "-" sending its text to standard output. Blank lines are
// dropped and indentation trimmed, so the result can be compared by words and line count but not
// by layout. If the process does not start or finish, one marker line comes back, which makes the
// caller's size check fail with a readable message.
QStringList pdfLines(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!process.waitForFinished()) return {QStringLiteral("<pdftotext failed>")};
  QStringList lines;
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
    if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  }
  return lines;
}

class LightLimitDialog : public DialogTest {
 protected:
  void SetUp() override {
    // A fatal assertion leaves only the function it stands in, so without this wrapper a failed
    // base set-up would go on into the code below.
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("test", database_);
    box_ = J::Mesh::create("box", database_);
    // A unit cube centred on its origin. All the box instances share this one mesh, so what is
    // changed on the mesh applies to them all.
    ASSERT_EQ(box_.addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), J::Shader()), 0u);
    box_.setVisible(true);
    box_.setLightable(true);
    // The instances stand 100 apart while a lamp reaches 4, so no lamp adds to a neighbour's
    // count. The lamps of "twelve" end near x = 5, and the box of "nine" begins at x = 99.5.
    lit("twelve", 12, 0);
    lit("nine", 9, 100);
    lit("five", 5, 200);
    lit("three a", 3, 300);
    lit("three b", 3, 400);
    lit("two", 2, 500);
    lit("none", 0, 600);
    // Beside "nine", lit by its lights: skipped.
    placed("__hidden", box_, Vec3(100, 0, 0), zone_.root());
    // The instance inside has an ordinary name; only the group above it begins with two
    // underscores. It shows that the parent's name is enough to leave an instance out.
    const J::Group internal = J::Group::create("__inner", zone_.root(), database_);
    placed("inside", box_, Vec3(100, 0, 0), internal);
    // Switched off on the instance and not on the shared mesh, which would take the other boxes
    // out of the lighting too.
    placed("dull", box_, Vec3(100, 0, 0), zone_.root()).setLightable(false);
    // Hangs in the same group as the counted "nine", so only its transient database tells the two
    // apart.
    J::Instance::create("ghost", box_, group("nine"), J::Database::transient());

    // The camera is placed in the test zone and made active before the dialog is built, because
    // the dialog takes its zone from the active camera.
    J::Camera camera = J::Camera::create("testcam", zone_.root(), database_);
    ASSERT_TRUE(camera.valid());
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(cameras_);
    cameras_->setCamera(camera, true, false);
    ASSERT_EQ(cameras_->activeCamera(), camera);
    dialog_ = new LightLimitDlgImpl(nullptr, "LightLimitDlgImpl");
    dialog_->show();
  }
  // The dialog has no parent widget, so it is deleted here, ahead of the camera selection and the
  // base class's tear-down. If it has already gone, the guarded pointer is null and the delete
  // does nothing.
  void TearDown() override {
    delete dialog_.data();
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    DialogTest::TearDown();
  }

  // Gives the instance a group of its own under the same name, so that group(name) and
  // instance(name) both find their half later. The position is set on the group, relative to the
  // zone's root. A failure is only recorded, since a fatal assertion cannot be used in a function
  // that returns a value.
  J::Instance placed(const char* name, const J::Geom& geom, const Vec3& at, const J::Group& parent) {
    J::Group place = J::Group::create(name, parent, database_);
    place.setPosition(at, zone_.root());
    J::Instance made = J::Instance::create(name, geom, place, database_);
    EXPECT_TRUE(made.valid()) << name;
    return made;
  }
  // An instance at x with that many lamps beside it.
  void lit(const char* name, int lamps, float x) {
    placed(name, box_, Vec3(x, 0, 0), zone_.root());
    for (int i = 0; i < lamps; ++i) {
      const std::string lamp = std::string(name) + " lamp " + std::to_string(i);
      J::Light light = J::Light::create(lamp.c_str(), database_);
      light.setRadius(4.0f);
      // The lamps stand one unit beside the box and 0.1 apart, so even the twelfth, 1.1 up, has
      // the box well within its radius of 4. They also lie within reach of each other, and being
      // unlightable keeps them from getting rows of their own.
      placed(lamp.c_str(), light, Vec3(x + 1.0f, float(i) * 0.1f, 0), zone_.root()).setLightable(false);
    }
  }

  QTreeWidget& tree() { return *dialog_->listInstances_; }
  // Reads the top level in the order of the tree, so comparing the result checks the sorting as
  // well as the contents.
  QStringList countRows() {
    QStringList rows;
    for (int i = 0; i < tree().topLevelItemCount(); ++i) rows.append(tree().topLevelItem(i)->text(0));
    return rows;
  }
  // Searches the second level only, by exact name. Light rows are not found this way, and the
  // result is null when no instance row matches.
  QTreeWidgetItem* rowOf(const char* instance) {
    for (int i = 0; i < tree().topLevelItemCount(); ++i) {
      for (int j = 0; j < tree().topLevelItem(i)->childCount(); ++j) {
        if (tree().topLevelItem(i)->child(j)->text(0) == instance) return tree().topLevelItem(i)->child(j);
      }
    }
    return nullptr;
  }
  static QColor colourOf(const QTreeWidgetItem* row) { return row->foreground(0).color(); }
  // Clears first, so that at most the given row is selected; null leaves nothing selected.
  void select(QTreeWidgetItem* row) {
    tree().clearSelection();
    if (row) row->setSelected(true);
  }
  // Instance..., Geom..., Locate, Mark, Set Active: each enabled, "1" or "0"; Mark's text after them.
  QString buttons() {
    // As an example, "11100 Mark" means that both property buttons and Locate are enabled, while
    // Mark and Set Active are disabled.
    QString states;
    for (QPushButton* button : {dialog_->btnInstanceProps_, dialog_->btnGeomProps_, dialog_->btnLocate_,
                                dialog_->btnMark_, dialog_->btnSetActive_}) {
      states += button->isEnabled() ? '1' : '0';
    }
    return states + ' ' + dialog_->btnMark_->text();
  }

  J::Database database_;
  J::Zone zone_;
  J::Mesh box_;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QPointer<LightLimitDlgImpl> dialog_;
};

TEST_F(LightLimitDialog, CountsTheCameraZonesInstancesInNumericOrderColouredByBothLimits) {
  EXPECT_EQ(dialog_->edtCurrentZone_->text(), "test");
  EXPECT_EQ(dialog_->edtScopeRadius_->text(), QString::number(cameras_->scopeRadius()));
  EXPECT_EQ(dialog_->spinHardLimit_->value(), 8);
  EXPECT_EQ(dialog_->spinAdvisedLimit_->value(), 4);
  // Descending text order would put "9 lights" first and "12 lights" last. The unlit "none" makes
  // no row for zero.
  EXPECT_EQ(countRows(), (QStringList{"12 lights", "9 lights", "5 lights", "3 lights", "2 lights"}))
      << "by number, not by text; unlit, internal, transient and unlightable instances left out";
  QTreeWidgetItem* three = tree().topLevelItem(3);
  ASSERT_EQ(three->childCount(), 2);
  EXPECT_EQ(three->child(0)->text(0), "three b") << "within a count by name, descending";
  EXPECT_EQ(three->child(1)->text(0), "three a");
  QTreeWidgetItem* nine = rowOf("nine");
  ASSERT_TRUE(nine);
  EXPECT_EQ(nine->text(1), "box");
  EXPECT_EQ(nine->text(2), "test");
  ASSERT_EQ(nine->childCount(), 9);
  // Only the prefix is compared, as the order of the lights under an instance is not part of what
  // is tested.
  EXPECT_TRUE(nine->child(0)->text(0).startsWith("nine lamp "));
  EXPECT_EQ(nine->child(0)->text(2), "test");

  // With the limits 8 and 4, the counts 12 and 9 are above the hard one, 5 is above the advised
  // one only, and 3 and 2 are within both.
  const QColor colours[] = {kRed, kRed, kOlive, kGreen, kGreen};
  for (int i = 0; i < 5; ++i) {
    QTreeWidgetItem* count = tree().topLevelItem(i);
    SCOPED_TRACE(count->text(0).toStdString());
    EXPECT_EQ(colourOf(count), colours[i]);
    EXPECT_EQ(colourOf(count->child(0)), colours[i]);
    EXPECT_EQ(colourOf(count->child(0)->child(0)), colours[i]) << "a light of the camera's zone";
  }

  // The new limits equal counts that are present, 5 and 2, which shows that a count must exceed a
  // limit to take the worse colour.
  dialog_->spinAdvisedLimit_->setValue(2);
  dialog_->spinHardLimit_->setValue(5);
  EXPECT_EQ(colourOf(tree().topLevelItem(1)), kRed) << "9 above 5";
  EXPECT_EQ(colourOf(tree().topLevelItem(2)), kOlive) << "5 at the hard limit";
  EXPECT_EQ(colourOf(tree().topLevelItem(3)), kOlive) << "3 above 2";
  EXPECT_EQ(colourOf(tree().topLevelItem(4)), kGreen) << "2 at the advised limit";
}

// The rows are made by hand here, since in the fixture's scene each lamp is in the camera's zone.
// The count handed to the parent row sets the colour, whatever the number of lights below it: 12
// with only two lights is still red.
TEST_F(LightLimitDialog, ALightOfAnotherZonePaintsWithBlue128UnderEveryCountColour) {
  const J::Zone other = J::Zone::create("other", database_);
  J::Light light = J::Light::create("far lamp", database_);
  const J::Instance far = J::Instance::create("far lamp", light, other.root(), database_);
  const J::Instance near = J::Instance::find("nine lamp 0");
  Utils::Vector<J::Instance> lights;
  // The order of adding fixes the order of the children: first the light of the current zone, then
  // the foreign one.
  lights.add(near);
  lights.add(far);
  const struct {
    unsigned int count;
    QColor own, foreign;
  } cases[] = {
      {12, kRed, QColor(128, 0, 128)},
      {5, kOlive, QColor(128, 128, 128)},
      {1, kGreen, QColor(0, 128, 128)},
  };
  for (const auto& c : cases) {
    auto* count = new LightCountItem(&tree(), c.count, *dialog_);
    // The wording has no singular, so a count of one reads "1 lights".
    EXPECT_EQ(count->text(0), QStringLiteral("%1 lights").arg(c.count));
    auto* row = new JEditor::LitInstanceItem(count, instance("nine"), lights, dialog_->currentZone());
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(colourOf(row->child(0)), c.own);
    EXPECT_EQ(colourOf(row->child(1)), c.foreign) << c.count;
    EXPECT_EQ(row->child(1)->text(2), "other");
  }
}

TEST_F(LightLimitDialog, TheCheckBoxesAndLimitsChooseTheCounts) {
  QCheckBox& belowHard = *dialog_->chkBelowHard_;
  QCheckBox& belowAdvised = *dialog_->chkBelowAdvised_;
  // What lies within the advised limit lies within the hard one too, so the second box has no
  // meaning without the first. Checking the first again enables the second but does not restore
  // its tick.
  belowHard.setChecked(false);
  EXPECT_FALSE(belowAdvised.isChecked()) << "unchecked with it";
  EXPECT_FALSE(belowAdvised.isEnabled());
  EXPECT_EQ(countRows(), (QStringList{"12 lights", "9 lights"})) << "only above the hard limit";
  belowHard.setChecked(true);
  EXPECT_TRUE(belowAdvised.isEnabled());
  EXPECT_FALSE(belowAdvised.isChecked());
  EXPECT_EQ(countRows(), (QStringList{"12 lights", "9 lights", "5 lights"})) << "none at or below the advised";
  belowAdvised.setChecked(true);
  EXPECT_EQ(countRows().size(), 5);

  QSpinBox& hard = *dialog_->spinHardLimit_;
  QSpinBox& advised = *dialog_->spinAdvisedLimit_;
  // Each spin box bounds the other. 20 is cut to the hard limit's 8; with the advised limit now at
  // 8, the hard one cannot go down to 3.
  advised.setValue(20);
  EXPECT_EQ(advised.value(), 8) << "the advised limit stops at the hard limit";
  hard.setValue(3);
  EXPECT_EQ(hard.value(), 8) << "and the hard limit at the advised";
  // Lowering the advised limit first gives the hard one room again. 150 is then cut to 99, and the
  // advised limit's maximum moves up with it.
  advised.setValue(3);
  hard.setValue(150);
  EXPECT_EQ(hard.value(), 99);
  EXPECT_EQ(advised.maximum(), 99);
  belowHard.setChecked(false);
  EXPECT_TRUE(countRows().isEmpty()) << "nothing above 99";
  belowHard.setChecked(true);
  EXPECT_EQ(countRows(), (QStringList{"12 lights", "9 lights", "5 lights"})) << "above the advised 3";
}

TEST_F(LightLimitDialog, TheButtonsFollowTheSelectedRow) {
  EXPECT_EQ(buttons(), "00000 Mark") << "no selection";
  select(tree().topLevelItem(0));
  EXPECT_EQ(buttons(), "00000 Mark") << "a count row";
  select(rowOf("five"));
  EXPECT_EQ(buttons(), "11111 Mark");
  QTreeWidgetItem* lightRow = rowOf("five")->child(0);
  // Taken from the row because the first lamp's number is not fixed, and kept as bytes to look up
  // the light's group and instance below.
  const QByteArray light = lightRow->text(0).toUtf8();
  select(lightRow);
  EXPECT_EQ(buttons(), "11111 Mark") << "a light's row";

  dialog_->btnMark_->click();
  JEditor::VisManager* marks = JEditor::getVisManager();
  ASSERT_TRUE(marks);
  EXPECT_TRUE(marks->findVisualiser(group(light))) << "the light's group";
  EXPECT_TRUE(marks->findVisualiser(instance(light)));
  EXPECT_FALSE(marks->findVisualiser(group("five"))) << "its lit instance's group stays unmarked";
  EXPECT_EQ(buttons(), "11111 Unmark");
  dialog_->btnMark_->click();
  EXPECT_FALSE(marks->findVisualiser(group(light)));
  EXPECT_FALSE(marks->findVisualiser(instance(light)));
  EXPECT_EQ(buttons(), "11111 Mark");

  select(rowOf("nine"));
  dialog_->btnSetActive_->click();
  JEditor::Controller* controller = JEditor::getController();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->activeObject(), instance("nine"));
  EXPECT_EQ(buttons(), "11100 Mark") << "the active object's marker, kind 1";
  // A click on a disabled button has no effect in Qt, so no marker may appear.
  dialog_->btnMark_->click();
  EXPECT_FALSE(marks->findVisualiser(group("nine"))) << "Mark does nothing for it";

  // A camera is an instance of no geometry; the engine lights no camera, so its row is made here.
  J::Camera bareCamera = J::Camera::create("bare", group("two"), database_);
  ASSERT_FALSE(bareCamera.geom().valid());
  Utils::Vector<J::Instance> lights;
  lights.add(instance("two lamp 0"));
  // The cast holds because the top-level rows are count rows. Hanging the camera under "12 lights"
  // with one light is harmless here, as only its buttons are looked at.
  auto* bare = new JEditor::LitInstanceItem(static_cast<LightCountItem*>(tree().topLevelItem(0)), bareCamera,
                                            lights, dialog_->currentZone());
  EXPECT_TRUE(bare->text(1).isEmpty());
  select(bare);
  EXPECT_EQ(buttons(), "10111 Mark") << "an instance without geometry";

  select(rowOf("three a"));
  instance("three a").destroy();
  // Destroying the instance does not change the selection, so the button states are refreshed by
  // hand.
  dialog_->setWidgetStates();
  EXPECT_EQ(buttons(), "00000 Mark") << "a deleted instance's row is no instance row";
  // Enabled by force, as the click would otherwise never reach the handler, which has to cope with
  // a row whose instance is gone.
  dialog_->btnSetActive_->setEnabled(true);
  dialog_->btnSetActive_->click();
  EXPECT_EQ(controller->activeObject(), instance("nine")) << "the controller keeps its active object";
}

TEST_F(LightLimitDialog, PrintHandsTheTreesLinesToThePrinter) {
  // With the hard limit at 10 and the lower counts hidden, 9 drops out and only "twelve" remains.
  dialog_->spinAdvisedLimit_->setValue(8);
  dialog_->spinHardLimit_->setValue(10);
  dialog_->chkBelowHard_->setChecked(false);
  const Utils::Vector<QString> lines = dialog_->printLines();
  ASSERT_EQ(lines.count(), 15u) << "one count row, one instance, its twelve lights and an empty line";
  EXPECT_EQ(lines[0], "12 lights");
  EXPECT_EQ(lines[1], "    Instance:twelve, Mesh:box, Zone:test");
  // Eight spaces and the nine characters of "Instance:" make 17, where the name begins; it runs up
  // to the first comma. For "twelve lamp 0" the comma is at 30, which gives 13 characters.
  const QString lamp = lines[2].mid(17, lines[2].indexOf(',') - 17);
  EXPECT_TRUE(lamp.startsWith("twelve lamp ")) << lines[2];
  EXPECT_EQ(lines[2], "        Instance:" + lamp + ", Light:" + lamp + ", Zone:test");
  EXPECT_EQ(lines[14], "");

  const QString pdf = path("lights.pdf");
  {
    PdfPrompter printer(pdf);
    dialog_->btnPrint_->click();
    ASSERT_EQ(printer.questions().size(), 1u);
  }
  const QStringList printed = pdfLines(pdf);
  // One fewer than the 15 lines handed over, because the empty last one is dropped when the PDF is
  // read back. The indentation is trimmed as well.
  ASSERT_EQ(printed.size(), 14) << printed.join("|");
  EXPECT_EQ(printed[0], "12 lights");
  EXPECT_EQ(printed[1], "Instance:twelve, Mesh:box, Zone:test");

  dialog_->spinHardLimit_->setValue(99);
  EXPECT_EQ(dialog_->printLines().count(), 0u) << "an empty tree";
}

}  // namespace
}  // namespace JDataTest
