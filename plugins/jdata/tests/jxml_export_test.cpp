// The J XML export wizard and its exporter over the demo's sample: which pages let the user go on, the file
// chooser's extension, what each export step writes (the zone and groups above a placement, alone), the
// creator-package choice, and the bad targets: an existing file the user keeps, a folder that does not
// exist, a file of the open project.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "duck_road.h"
#include "jewidgets/list_selector.h"
#include "jewidgets/markup.h"
#include "jserver/camera.h"
#include "jserver/light.h"
#include "jxml_ew_impl.h"
#include "jxml_exporter.h"
#include "jxml_wizard_support.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class JXmlExport : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
  }

  // The objects that the export of the choice wrote.
  QStringList exported(ExportChoice choice) {
    if (choice.fileName.isEmpty()) choice.fileName = path("out.jml");
    QFile::remove(choice.fileName);
    answerExportWizard(*prompter_, choice);
    JEditor::JXmlExporter::instance()->doExport();
    return objectsOf(bytesOf(choice.fileName));
  }

  J::Database database_;
};

// The boxes ticked, the package chosen, all databases, the default output file.
ExportChoice only(const QStringList& boxes, int creatorMode = 0) {
  ExportChoice choice;
  choice.boxes = boxes;
  choice.creatorMode = creatorMode;
  return choice;
}

bool nextEnabled(JEditor::JXmlEWImpl& wizard, const char* page) {
  return wizard.findChild<QWizardPage*>(QString::fromUtf8(page))->isComplete();
}

// Each row is something the user does on a fresh wizard, then whether Next is enabled on the type, database,
// creator and output pages.
TEST_F(JXmlExport, WhereTheWizardLetsTheUserGoOn) {
  struct Case {
    const char* what;
    std::function<void(JEditor::JXmlEWImpl&)> act;
    bool types, databases, creator, output;
  };
  auto box = [](JEditor::JXmlEWImpl& w, const char* name) { return w.findChild<QCheckBox*>(QString::fromUtf8(name)); };
  auto radio = [](JEditor::JXmlEWImpl& w, const char* name) {
    return w.findChild<QRadioButton*>(QString::fromUtf8(name));
  };
  auto pickAll = [](JEditor::JXmlEWImpl& w) {
    QMetaObject::invokeMethod(w.findChild<ListSelector*>(QStringLiteral("listSelectDatabases_")), "onAddAllClicked");
  };
  const std::vector<Case> cases = {
      {"as it opens", [](JEditor::JXmlEWImpl&) {}, false, true, true, false},
      {"Sound clips alone", [&](JEditor::JXmlEWImpl& w) { box(w, "chkSoundClips_")->setChecked(true); }, false,
       true, true, false},
      {"Shaders", [&](JEditor::JXmlEWImpl& w) { box(w, "chkShaders_")->setChecked(true); }, true, true, true, false},
      {"Shaders ticked and unticked",
       [&](JEditor::JXmlEWImpl& w) {
         box(w, "chkShaders_")->setChecked(true);
         box(w, "chkShaders_")->setChecked(false);
       },
       false, true, true, false},
      {"selected databases, none picked", [&](JEditor::JXmlEWImpl& w) { radio(w, "rbDatabasesSelected_")->click(); },
       false, false, true, false},
      {"selected databases, all picked",
       [&](JEditor::JXmlEWImpl& w) {
         radio(w, "rbDatabasesSelected_")->click();
         pickAll(w);
       },
       false, true, true, false},
      {"back to all databases",
       [&](JEditor::JXmlEWImpl& w) {
         radio(w, "rbDatabasesSelected_")->click();
         radio(w, "rbDatabasesAll_")->click();
       },
       false, true, true, false},
      {"a custom package without a name", [&](JEditor::JXmlEWImpl& w) { radio(w, "rbCreatorCustom_")->click(); },
       false, true, false, false},
      {"a custom package named",
       [&](JEditor::JXmlEWImpl& w) {
         radio(w, "rbCreatorCustom_")->click();
         w.findChild<QLineEdit*>(QStringLiteral("edtCreator_"))->setText(QStringLiteral("Maya"));
       },
       false, true, true, false},
      {"custom, then JEditor's",
       [&](JEditor::JXmlEWImpl& w) {
         radio(w, "rbCreatorCustom_")->click();
         radio(w, "rbCreatorJEditor_")->click();
       },
       false, true, true, false},
      {"a file name", [](JEditor::JXmlEWImpl& w) { w.findChild<QLineEdit*>(QStringLiteral("edtFilename_"))->setText("x"); },
       false, true, true, true},
      {"a file name typed and erased",
       [](JEditor::JXmlEWImpl& w) {
         auto* name = w.findChild<QLineEdit*>(QStringLiteral("edtFilename_"));
         name->setText("x");
         name->clear();
       },
       false, true, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    JEditor::JXmlEWImpl wizard(nullptr, "JXmlExportWizard", true);
    test.act(wizard);
    EXPECT_EQ(nextEnabled(wizard, "pageObjectTypes_"), test.types);
    EXPECT_EQ(nextEnabled(wizard, "pageDatabases_"), test.databases);
    EXPECT_EQ(nextEnabled(wizard, "pageCreatorPackage_"), test.creator);
    EXPECT_EQ(nextEnabled(wizard, "pageOutput_"), test.output);
    EXPECT_TRUE(nextEnabled(wizard, "pageExport_")) << "Finish";
    EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("edtCreator_"))->isEnabled(),
              radio(wizard, "rbCreatorCustom_")->isChecked());
    EXPECT_EQ(wizard.findChild<ListSelector*>(QStringLiteral("listSelectDatabases_"))->isEnabled(),
              radio(wizard, "rbDatabasesSelected_")->isChecked());
  }
}

// "..." asks for a J XML file to save and adds ".jml" unless the name ends in it in any case; a cancel keeps
// the field, and a typed name is exported as typed.
TEST_F(JXmlExport, TheFileChooserAddsTheExtensionAndATypedNameIsKept) {
  JEditor::JXmlEWImpl wizard(nullptr, "JXmlExportWizard", true);
  auto* name = wizard.findChild<QLineEdit*>(QStringLiteral("edtFilename_"));
  auto* choose = wizard.findChild<QPushButton*>(QStringLiteral("btnChooseFile_"));
  EXPECT_EQ(wizard.windowTitle(), "J XML Export Wizard");
  EXPECT_EQ(choose->text(), "...");
  const std::vector<std::pair<QStringList, QString>> cases = {
      {{"/tmp/level"}, "/tmp/level.jml"},
      {{"/tmp/LEVEL.JML"}, "/tmp/LEVEL.JML"},
      {{"/tmp/level.jml.bak"}, "/tmp/level.jml.bak.jml"},
      {{}, "/tmp/level.jml.bak.jml"},
  };
  for (const auto& [answer, shown] : cases) {
    prompter_->answerNames(answer);
    choose->click();
    EXPECT_EQ(name->text(), shown) << answer.join(", ");
    const JEditor::ScriptedPrompter::Question& asked = prompter_->questions().back();
    EXPECT_EQ(asked.kind, JEditor::Prompter::Kind::SaveFile);
    EXPECT_EQ(asked.caption, "Save J XML as");
    EXPECT_EQ(asked.text, "J XML files (*.jml)");
  }
  EXPECT_EQ(exported({{"chkShaders_"}, {}, 0, {}, path("typed")}), QStringList{"Shader CRATE"});
  EXPECT_TRUE(QFile::exists(path("typed"))) << "written as typed";
  EXPECT_EQ(lastMessage(), "Complete / J XML has been written to " + path("typed"));
}

// Camera placement writes the zone and the groups above the camera and the camera, none of what they hold; a
// camera right below a zone's root has only the zone before it; the light assets pack what lights refer to.
TEST_F(JXmlExport, ThePlacementStepsWriteTheZoneAndGroupsAboveEachInstanceAlone) {
  const J::Zone garden = zone("garden");
  ASSERT_TRUE(J::Camera::create("rootcam", garden.root(), database_).valid());
  EXPECT_EQ(exported(only({"chkCameraPlacement_"})),
            QStringList({"Zone hall", "Group viewpoint", "Camera camera", "Zone garden", "Camera rootcam"}));
  EXPECT_EQ(exported(only({"chkLightPlacement_"})), QStringList({"Zone hall", "Group viewpoint", "Instance lamp"}));
  EXPECT_EQ(exported(only({"chkOtherPlacement_"})),
            QStringList({"Zone hall", "Group plinth", "Instance crate", "Zone garden", "Group gate",
                         "PortalInstance garden door", "Group doorway", "PortalInstance hall door"}));
  EXPECT_EQ(exported(only({"chkEnvironment_", "chkShaders_", "chkLightAssets_"})),
            QStringList({"Environment hall air", "Shader CRATE", "Light lamp"}));
}

// JEditor's package leaves out every object without the editor's creation markup, the sample's included.
TEST_F(JXmlExport, OnlyObjectsCreatedInTheEditorLeaveOutTheRest) {
  const J::Group made = J::Group::create("made", zone("hall").root(), database_);
  const J::Group bare = J::Group::create("bare", group("plinth"), database_);
  ASSERT_TRUE(made.valid() && bare.valid());
  JEditor::Markup::addCreateMarkup(made);
  ASSERT_TRUE(J::Instance::create("madelamp", J::Light::find("lamp"), made, database_).valid());
  ASSERT_TRUE(J::Instance::create("barelamp", J::Light::find("lamp"), bare, database_).valid());
  JEditor::Markup::addCreateMarkup(J::Instance::find("madelamp"));
  EXPECT_EQ(exported(only({"chkLightPlacement_", "chkOtherPlacement_", "chkShaders_"}, 1)),
            QStringList({"Group made", "Instance madelamp"}));
  EXPECT_EQ(exported(only({"chkLightPlacement_"})).size(), 8) << "any package: the sample's and both new";
}

// An existing file is kept when the user says "&No"; a folder that does not exist and a file of the open
// project are refused with their messages, nothing written.
TEST_F(JXmlExport, BadTargetsAreToldAndNothingIsWritten) {
  writeBytes(path("kept.jml"), "what the user had");
  answerExportWizard(*prompter_, {{"chkShaders_"}, {}, 0, {}, path("kept.jml")});
  prompter_->answerButton(1);
  JEditor::JXmlExporter::instance()->doExport();
  const JEditor::ScriptedPrompter::Question& asked = prompter_->questions().back();
  EXPECT_EQ(asked.caption, "Overwrite file ?");
  EXPECT_EQ(asked.text, "The file " + path("kept.jml") + " already exists. Do you want to overwrite it ?");
  EXPECT_EQ(asked.buttons, QStringList({"&Yes", "&No"}));
  EXPECT_EQ(bytesOf(path("kept.jml")), "what the user had");

  answerExportWizard(*prompter_, {{"chkShaders_"}, {}, 0, {}, path("kept.jml")});
  prompter_->answerButton(0);
  JEditor::JXmlExporter::instance()->doExport();
  EXPECT_EQ(objectsOf(bytesOf(path("kept.jml"))), QStringList{"Shader CRATE"}) << "&Yes writes over it";

  const QString missing = path("missing/folder/out.jml");
  answerExportWizard(*prompter_, {{"chkShaders_"}, {}, 0, {}, missing});
  JEditor::JXmlExporter::instance()->doExport();
  EXPECT_EQ(lastMessage(), "Export failed / Could not write J XML to " + missing);
  EXPECT_FALSE(QFile::exists(missing));

  const QByteArray sample = bytesOf(path("sample.j"));
  for (const QString& projectFile : {path("sample.j"), path("level.jep")}) {
    const size_t before = prompter_->questions().size();
    answerExportWizard(*prompter_, {{"chkShaders_"}, {}, 0, {}, projectFile});
    JEditor::JXmlExporter::instance()->doExport();
    EXPECT_EQ(lastMessage(), "Can't export / " + projectFile + " is a file of the open project: J XML is not "
                                                               "written over it.");
    EXPECT_EQ(prompter_->questions().size(), before + 2) << "the wizard and the refusal, no overwrite question";
  }
  EXPECT_EQ(bytesOf(path("sample.j")), sample);
}

class JXmlExportOfTwoFiles : public DuckRoad {};

// With the sample and the 3ds Max exporter's duck open, a custom package "JMaxExporter" exports only the
// duck's objects; the duck's file alone, picked in the database list, the same.
TEST_F(JXmlExportOfTwoFiles, ACustomPackageExportsOnlyItsObjects) {
  const QString out = path("max.jml");
  answerExportWizard(*prompter_, {{}, {}, 2, JEditor::Markup::MaxExporterCreator, out});
  JEditor::JXmlExporter::instance()->doExport();
  const QByteArray document = bytesOf(out);
  const QStringList objects = objectsOf(document);
  ASSERT_FALSE(objects.isEmpty()) << lastMessage();
  EXPECT_TRUE(objects.contains("Zone ZONE_Duck")) << objects.join(", ");
  EXPECT_EQ(document.count("creatorPackage=\"JMaxExporter\""), objects.size()) << "every element the duck's";
  for (const char* sampleObject : {"Zone hall", "Light lamp", "Camera camera", "Group plinth"}) {
    EXPECT_FALSE(objects.contains(sampleObject)) << sampleObject;
  }
  answerExportWizard(*prompter_, {{}, {path("duck_max.j")}, 0, {}, path("duck.jml")});
  JEditor::JXmlExporter::instance()->doExport();
  EXPECT_EQ(objectsOf(bytesOf(path("duck.jml"))), objects) << "the duck's file alone";
}

}  // namespace
}  // namespace JDataTest
