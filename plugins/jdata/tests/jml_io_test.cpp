// The JML export and import beside the tool core: which objects the export filters let through, what an
// export of a database writes and when it fails, and what an import does with objects that exist already,
// in the target or in another database, read-only or writable.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"
#include "jewidgets/markup.h"
#include "jml_files.h"
#include "jml_io_support.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/shader.h"
#include "jserver/zone.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_registrar.h"

namespace {

using JDataTest::bytesOf;
using JDataTest::writeBytes;

const char kElsewhere[] = "already exists in a different database - not importing";

class JmlIo : public JDataTest::Editor {
 protected:
  void TearDown() override {
    if (JEditor::MarkupImpl::exists()) JEditor::MarkupImpl::instance().cleanup();
    JDataTest::Editor::TearDown();
  }

  static Utils::Ref<JEditor::JFileItem> fileItem(const JEditor::FileItem::REF& item) {
    return Utils::Ref<JEditor::JFileItem>(dynamic_cast<JEditor::JFileItem*>(item.get()));
  }
  static J::Database databaseOf(const JEditor::FileItem::REF& item) { return fileItem(item)->database(); }

  // Records the 3ds Max exporter as the object's creator.
  static void markFromMax(const J::Object& object) {
    const QByteArray package = JEditor::Markup::MaxExporterCreator.toUtf8();
    J::Concept max(package.constData());
    if (!max.valid()) max = J::Concept::create(package.constData());
    J::Concept(object).let(JEditor::MarkupImpl::instance().creatorRelation(), max);
  }

  // A copy of the sample database under that name, opened writable or read-only in the handler.
  JEditor::FileItem::REF sampleCopy(const char* name, bool writable) {
    if (sample_.isEmpty()) sample_ = sampleDatabase();
    EXPECT_TRUE(QFile::copy(sample_, path(name))) << name;
    return writable ? handler().loadItem(path(name), JEditor::PropertyBag::create())
                    : handler().addReadOnlyFile(path(name));
  }

  static float plinthHeight() { return J::Group::find("plinth").position().z; }

  QString sample_;
};

// Both filters keep out internal objects and the clip "DEFAULT" (only a clip); the file filter and the
// wizard's database test keep out objects of databases not chosen; the creator test wants the package.
TEST_F(JmlIo, TheExportFiltersTable) {
  const JEditor::FileItem::REF ownFile = handler().addFile(path("own.j"));
  const JEditor::FileItem::REF otherFile = handler().addFile(path("other.j"));
  ASSERT_TRUE(ownFile && otherFile);
  const J::Database own = databaseOf(ownFile);
  const J::Database other = databaseOf(otherFile);
  const J::Group internal = J::Group::create("__x", own);
  const J::Clip defaultClip = J::Clip::create("DEFAULT", "text/plain", own);
  const J::Shader defaultShader = J::Shader::create("DEFAULT", J::TextureEffect(), own);
  const J::Group fromMax = J::Group::create("fromMax", own);
  const J::Group bare = J::Group::create("bare", own);
  const J::Group foreign = J::Group::create("foreign", other);
  ASSERT_TRUE(internal.valid() && defaultClip.valid() && defaultShader.valid() && fromMax.valid() && bare.valid() &&
              foreign.valid());
  markFromMax(fromMax);
  JEditor::Markup::addCreateMarkup(defaultShader);
  ASSERT_EQ(JEditor::Markup::creatorPackage(bare), "");

  JEditor::XmlFileFilter fileFilter(own);
  JEditor::XmlExportFilter everything;
  JEditor::XmlExportFilter noFiles;
  noFiles.setDatabases({});
  JEditor::XmlExportFilter ownOnly;
  Utils::Vector<Utils::Ref<JEditor::JFileItem>> files;
  files.add(fileItem(ownFile));
  ownOnly.setDatabases(files);
  JEditor::XmlExportFilter maxOnly;
  maxOnly.setCreator(JEditor::Markup::MaxExporterCreator);
  JEditor::XmlExportFilter editorOnly;
  editorOnly.setCreator(JEditor::Markup::JEditorCreator);

  struct Case {
    J::Object object;
    bool file, everything, noFiles, ownOnly, maxOnly, editorOnly;
    const char* what;
  };
  const std::vector<Case> cases = {
      {internal, false, false, false, false, false, false, "an internal object"},
      {defaultClip, false, false, false, false, false, false, "the clip DEFAULT"},
      {defaultShader, true, true, false, true, false, true, "a shader may be named DEFAULT"},
      {fromMax, true, true, false, true, true, false, "made by the 3ds Max exporter"},
      {bare, true, true, false, true, false, false, "no creator markup: no package matches"},
      {foreign, false, true, false, false, false, false, "another database's object"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(fileFilter.accept(test.object), test.file) << test.what;
    EXPECT_EQ(everything.accept(test.object), test.everything) << test.what;
    EXPECT_EQ(noFiles.accept(test.object), test.noFiles) << test.what;
    EXPECT_EQ(ownOnly.accept(test.object), test.ownOnly) << test.what;
    EXPECT_EQ(maxOnly.accept(test.object), test.maxOnly) << test.what;
    EXPECT_EQ(editorOnly.accept(test.object), test.editorOnly) << test.what;
  }
}

// An empty database gives the root element alone, and the handlers keep the options the export set; a name outside ASCII is written where it says and read
// back from there; a folder that does not exist fails, and a JML item saved there says so and leaves its own
// file as it was.
TEST_F(JmlIo, TheExportOfEmptyDatabasesUnusualNamesAndUnwritableTargets) {
  const JEditor::FileItem::REF emptyFile = handler().addFile(path("empty.j"));
  ASSERT_TRUE(emptyFile);
  ASSERT_TRUE(JEditor::exportJmlFile(path("empty.jml"), databaseOf(emptyFile)));
  for (const auto& [type, key] : {std::pair{"Instance", "PackParents"}, std::pair{"Group", "PackParents"},
                                  std::pair{"Environment", "PackZoneParents"}}) {
    Utils::String value;
    ASSERT_TRUE(JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)->option(key, value)) << type;
    EXPECT_EQ(std::string(static_cast<const char*>(value)), "yes") << type << " keeps it for later packers";
  }
  ASSERT_TRUE(JEditor::writeEmptyJmlFile(path("nothing.jml")));
  EXPECT_EQ(bytesOf(path("empty.jml")), bytesOf(path("nothing.jml")));
  EXPECT_TRUE(bytesOf(path("empty.jml")).contains("<JObjects majorVer=\"1\" minorVer=\"0\""));
  EXPECT_FALSE(bytesOf(path("empty.jml")).contains("name=")) << "the root element only";

  const QString folder = path("Gr\u00fcn \u00e9t\u00e9");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString unusual = folder + QStringLiteral("/h\u00f6he.jml");
  ASSERT_TRUE(J::Zone::create("yard", databaseOf(emptyFile)).valid());
  ASSERT_TRUE(JEditor::exportJmlFile(unusual, databaseOf(emptyFile)));
  EXPECT_TRUE(bytesOf(unusual).contains("<Zone name=\"yard\""));
  const JEditor::FileItem::REF readBack = handler().addFile(path("read_back.j"));
  ASSERT_TRUE(J::Zone::find("yard").destroy() == 0u);
  EXPECT_TRUE(JEditor::unpackJmlFile(unusual, false, databaseOf(readBack)));
  EXPECT_TRUE(J::Zone::find("yard", databaseOf(readBack)).valid()) << "read from the name as given";

  EXPECT_FALSE(JEditor::exportJmlFile(path("missing/folder/x.jml"), databaseOf(readBack)));
  const QString scene = path("scene.jml");
  ASSERT_TRUE(QFile::copy(QString(SAMPLE_SCENE), scene));
  const QByteArray original = bytesOf(scene);
  const JEditor::FileItem::REF item = handler().loadItem(scene, JEditor::PropertyBag::create());
  ASSERT_TRUE(item);
  prompter_->answerButton(0);
  log_->clear();
  item->saveAs(path("missing/folder/scene.jml"));
  EXPECT_TRUE(log_->errorMentions("Couldn't write JML File " + path("missing/folder/scene.jml").toStdString()));
  EXPECT_TRUE(lastMessage().contains("Couldn't write JML File")) << lastMessage();
  EXPECT_EQ(item->fileName(), scene);
  EXPECT_EQ(bytesOf(scene), original) << "the item's own file is as it was";
  item->close();
}

// What an import does with the plinth, which the document moves up to z 9, by the overwrite choice, the
// target and the database the plinth lives in; the gate of the document lives there too.
TEST_F(JmlIo, TheImportOfObjectsThatExistAlreadyTable) {
  const QByteArray gate = JDataTest::elementOf(bytesOf(QString(SAMPLE_SCENE)), "Group", "gate");
  ASSERT_FALSE(gate.isEmpty());
  writeBytes(path("moved.jml"), JDataTest::jmlDocument({JDataTest::plinthAt("9.000000"), gate}));
  enum Target { kHome, kOther, kNone };
  struct Case {
    bool overwrite;
    bool writableHome;
    Target target;
    bool clean;
    int warnings;
    float height;
    bool debugLine;
    const char* what;
  };
  const std::vector<Case> cases = {
      {false, true, kHome, true, 0, 4.0f, false, "off, in the target: silent"},
      {false, true, kOther, false, 2, 4.0f, false, "off, in another database: a warning each"},
      {true, false, kOther, true, 0, 4.0f, false, "on, read-only other database: skipped"},
      {true, true, kOther, true, 0, 9.0f, true, "on, writable other database: updated in place"},
      {true, true, kNone, true, 0, 9.0f, false, "on, no target: where it lives"},
  };
  int round = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string number = std::to_string(++round);
    const JEditor::FileItem::REF home = sampleCopy(("home" + number + ".j").c_str(), test.writableHome);
    const JEditor::FileItem::REF other = handler().addFile(path(("other" + number + ".j").c_str()));
    ASSERT_TRUE(home && other);
    const J::Database target =
        test.target == kHome ? databaseOf(home) : test.target == kOther ? databaseOf(other) : J::Database();
    const size_t asked = prompter_->questions().size();
    log_->clear();
    const JDataTest::JEJDataDebugCapture debug;
    EXPECT_EQ(JEditor::unpackJmlFile(path("moved.jml"), test.overwrite, target), test.clean);
    int warned = 0;
    for (const std::string& line : log_->warnings->lines) warned += line.find(kElsewhere) != std::string::npos;
    EXPECT_EQ(warned, test.warnings);

    EXPECT_EQ(prompter_->questions().size() > asked, !test.clean) << "the box";
    if (!test.clean) {
      EXPECT_EQ(lastMessage(), "Warnings/Errors during import / Errors and/or Warnings were reported during XML "
                               "import. Check the message log.");
    }
    EXPECT_FLOAT_EQ(plinthHeight(), test.height);
    EXPECT_TRUE(J::Group::find("plinth").database() == databaseOf(home)) << "never moved to the target";
    const std::string line = "Object Group:plinth in database " + home->displayName().toStdString() +
                             " has been modified by JML import.";
    EXPECT_EQ(debug.mentions(line), test.debugLine);
    EXPECT_EQ(home->shouldSave(), test.debugLine) << "the file of the plinth's database";
    EXPECT_EQ(other->shouldSave(), test.debugLine) << "the target's file";
    home->close();
    other->close();
  }
}

// An object of a database that no open file holds is updated all the same; the line names the database.
TEST_F(JmlIo, TheImportNamesADatabaseWithoutAnOpenFileByItsOwnName) {
  const JEditor::FileItem::REF target = handler().addFile(path("target.j"));
  const J::Database loose = J::Database::open(path("loose.j").toUtf8().constData(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(target && loose.valid());
  const J::Group group = J::Group::create("stray", loose);
  ASSERT_TRUE(group.valid());
  const JDataTest::JEJDataDebugCapture debug;
  JEditor::XmlUnpackerFilter filter(true, databaseOf(target));
  EXPECT_TRUE(filter.accept("Group", "stray", group, "", 1, 0));
  EXPECT_TRUE(debug.mentions("Object Group:stray in database " + std::string(static_cast<const char*>(loose.name())) +
                             " has been modified by JML import."));
  EXPECT_TRUE(target->shouldSave());
}

// A file that is no JML document adds nothing and is false.
TEST_F(JmlIo, AFileThatIsNoJmlDocumentAddsNothing) {
  const JEditor::FileItem::REF target = handler().addFile(path("target.j"));
  ASSERT_TRUE(target);
  writeBytes(path("text.jml"), "<Zone name=\"hall\"/> and then some text");
  EXPECT_FALSE(JEditor::unpackJmlFile(path("text.jml"), true, databaseOf(target)));
  EXPECT_FALSE(J::Zone::find("hall").valid());
  EXPECT_FALSE(target->shouldSave());
}

}  // namespace
