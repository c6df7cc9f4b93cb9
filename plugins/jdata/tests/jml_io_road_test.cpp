// The JML import and the exporter integration through the editor, offscreen. A project holds a copy of the
// sample database and a JML file that moves the plinth up: with overwriting ticked on the preferences dialog's
// "JML Import" page, opening it moves the plinth in the database, whose file becomes changed, and after Save
// All the data shell's export of the database shows the plinth's new place and nothing else changed, the JML
// file as it was; left unticked, the open warns and the database's file stays as it was. On the duck made by the 3ds Max
// exporter, "Delete" and "Relocate" are offered only as the exporter-integration setting allows.
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include "duck_road.h"
#include "exporter_pref.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jml_io_support.h"
#include "jxml_import_pref.h"
#include "menu_entries.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class JmlImportRoad : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    ASSERT_TRUE(startFixedStepRunTime());
    sample_ = sampleDatabase("sample.j");
    const JkitTesting::CommandOutcome before = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(before.status, 0) << before.output;
    sampleBytes_ = bytesOf(sample_);
    writeBytes(path("moved.jml"), jmlDocument({plinthAt("9.000000")}));
  }

  // Ticks or unticks "Allow overwriting objects in another database" and accepts the preferences dialog.
  void setOverwriteInThePreferencesDialog(bool allow) {
    QAction* preferences = nullptr;
    QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
    for (QAction* action : window->findChildren<QAction*>()) {
      if (action->text() == QLatin1String("Preferences")) preferences = action;
    }
    ASSERT_NE(preferences, nullptr);
    bool pageFound = false;
    prompter_->answerForm([&](QDialog& form) {
      auto* box = form.findChild<QCheckBox*>(QStringLiteral("chkAllowOverwrite_"));
      pageFound = box != nullptr;
      if (box) {
        pageBefore_ = pageShot(*box, "page_before");
        box->setChecked(allow);
        pageAfter_ = pageShot(*box, "page_after");
        boxArea_ = box->geometry();
      }
      form.findChild<QPushButton*>(QStringLiteral("btnOK_"))->click();
      return form.result();
    });
    preferences->trigger();
    ASSERT_TRUE(pageFound);
    auto* imports = appPrefsPage<JEditor::JXmlImportPref>("Core/Import & Export/JML Import");
    ASSERT_NE(imports, nullptr);
    ASSERT_EQ(imports->allowOverwrite(), allow);
  }

  // Opens the project of both files; whether the import's warning box was shown meanwhile.
  bool openBothWarned() {
    const size_t asked = prompter_->questions().size();
    openProject(writeProject("both.jep", {sample_, path("moved.jml")}));
    bool warned = false;
    for (size_t index = asked; index < prompter_->questions().size(); ++index) {
      const JEditor::ScriptedPrompter::Question& question = prompter_->questions()[index];
      warned = warned || (question.caption == "Warnings/Errors during import" &&
                          question.text == "Errors and/or Warnings were reported during XML import. Check the "
                                           "message log.");
    }
    return warned;
  }

  JEditor::FileItem::REF itemNamed(const char* displayName) {
    for (unsigned int index = 0; index < handler().itemCount(); ++index) {
      if (handler().item(index)->displayName() == QLatin1String(displayName)) return handler().item(index);
    }
    return {};
  }

  // The page of the box, drawn as the dialog shows it; saved where JML_IMPORT_SCREENSHOTS names a folder.
  QImage pageShot(QCheckBox& box, const char* name) {
    QWidget* page = box.parentWidget();
    page->show();
    const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("JML_IMPORT_SCREENSHOTS");
    if (!folder.isEmpty()) shot.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return shot;
  }

  QString sample_;
  QByteArray sampleBytes_;
  QImage pageBefore_;
  QImage pageAfter_;
  QRect boxArea_;
};

TEST_F(JmlImportRoad, WithOverwritingTickedTheOpenMovesThePlinthInTheDatabaseAndSaveAllKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(setOverwriteInThePreferencesDialog(true));
  ASSERT_FALSE(pageBefore_.isNull());
  ASSERT_EQ(pageBefore_.size(), pageAfter_.size());
  int inBox = 0;
  int outside = 0;
  for (int y = 0; y < pageBefore_.height(); ++y) {
    for (int x = 0; x < pageBefore_.width(); ++x) {
      if (pageBefore_.pixel(x, y) == pageAfter_.pixel(x, y)) continue;
      ++(boxArea_.contains(x, y) ? inBox : outside);
    }
  }
  EXPECT_GT(inBox, 4) << "the tick is drawn in the box";
  EXPECT_EQ(outside, 0) << "and nothing else of the page changes";
  const QByteArray documentBytes = bytesOf(path("moved.jml"));
  EXPECT_FALSE(openBothWarned());
  ASSERT_EQ(handler().itemCount(), 2u);
  EXPECT_FLOAT_EQ(group("plinth").position().z, 9.0f);
  const JEditor::FileItem::REF database = itemNamed("sample.j");
  const JEditor::FileItem::REF document = itemNamed("moved.jml");
  ASSERT_TRUE(database && document);
  EXPECT_TRUE(group("plinth").database() == dynamic_cast<JEditor::JFileItem*>(database.get())->database());
  EXPECT_TRUE(database->shouldSave());
  // The JML file's own database gained nothing: saved, it would lose the plinth it moved elsewhere.
  EXPECT_FALSE(document->shouldSave());

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome after = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(after.status, 0) << after.output;
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  const QStringList saved = elementsOf(bytesOf(path("after.jml")));
  ASSERT_EQ(saved.size(), before.size());
  int differing = 0;
  for (int index = 0; index < saved.size(); ++index) {
    if (saved[index] == before[index]) continue;
    ++differing;
    EXPECT_TRUE(saved[index].contains("<Group name=\"plinth\"")) << saved[index];
    EXPECT_TRUE(saved[index].contains("<z>9.000000</z>")) << saved[index];
  }
  EXPECT_EQ(differing, 1) << "the plinth alone changed";
  EXPECT_EQ(bytesOf(path("moved.jml")), documentBytes);
}

TEST_F(JmlImportRoad, WithOverwritingUntickedTheOpenWarnsAndTheDatabaseStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(setOverwriteInThePreferencesDialog(false));
  EXPECT_TRUE(openBothWarned());
  ASSERT_EQ(handler().itemCount(), 2u);
  EXPECT_TRUE(log_->warningMentions("Object Group:plinth already exists in a different database - not importing"));
  EXPECT_FLOAT_EQ(group("plinth").position().z, 4.0f);
  prompter_->answerButton(1);
  files().saveAll();
  EXPECT_EQ(bytesOf(sample_), sampleBytes_);
}

class ExporterObjectsRoad : public DuckRoad {
 protected:
  // The first row below the duck's zone, or the zone's own, whose menu offers "Delete" and "Relocate".
  QStringList duckMenu() {
    QTreeWidgetItem* zone = row("J Data/ZONE_Duck");
    if (!zone) return {};
    QList<QTreeWidgetItem*> rows = {zone};
    for (int index = 0; index < zone->childCount(); ++index) rows.append(zone->child(index));
    for (QTreeWidgetItem* each : rows) {
      const QStringList menu = menuMarkingDisabledOf(itemOf(each));
      const bool deletes = menu.contains("Delete") || menu.contains("(Delete)");
      if (deletes) return menu;
    }
    return {};
  }
};

TEST_F(ExporterObjectsRoad, DeleteAndRelocateOfTheExportersObjectsFollowAllowDelete) {
  const J::Group made = J::Group::create("made", zone("hall").root(), zone("hall").database());
  ASSERT_TRUE(made.valid());
  tool()->objectCreated(made, false);
  QTreeWidgetItem* madeRow = row("J Data/hall/made");
  ASSERT_NE(madeRow, nullptr);
  const QStringList madeMenu = menuMarkingDisabledOf(itemOf(madeRow));
  EXPECT_TRUE(madeMenu.contains("Delete") && madeMenu.contains("Relocate")) << madeMenu.join(", ");

  QStringList menu = duckMenu();
  ASSERT_FALSE(menu.isEmpty()) << "a row of the duck offers Delete";
  EXPECT_TRUE(menu.contains("(Delete)") && menu.contains("(Relocate)")) << menu.join(", ");

  auto* exporters = appPrefsPage<JEditor::ExporterPref>("Core/Import & Export/Exporter Integration");
  ASSERT_NE(exporters, nullptr);
  exporters->setAllowDelete(true);
  menu = duckMenu();
  EXPECT_TRUE(menu.contains("Delete") && menu.contains("Relocate")) << menu.join(", ");
}

}  // namespace
}  // namespace JDataTest
