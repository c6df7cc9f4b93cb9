// The plug-in as the editor meets it: libJEPlugJData.so loads from its folder and files its tool, its tree
// root, its file handler and its fallback builder, which the look-ups find by their keys; the faces that no
// loaded plug-in gives are null.
#include <gtest/gtest.h>

#include "jdata_test_support.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jkit_testing/program_location.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace {

// Reads the plug-in manager's builder lists by type key, compares them with fixed names, and then
// asks the look-up functions for the same objects. The lists of tools, roots, file handlers and
// row builders are compared whole and in order, so a builder added to one of them needs its name
// added here too. JDataPlugin keeps the plug-in folder of its base fixture. BesideTheCorePlugin
// overrides pluginsPath to load a second plug-in, which turns the null tree and screen of the
// first test into found ones.
class JDataPlugin : public JDataTest::Editor {};

// Collects the names in the order the manager returns them. Nothing is sorted here, so comparing
// the result also checks that order.
QStringList namesOf(const char* type) {
  const Utils::Vector<JEditor::Builder*> builders =
      JEditor::Manager::instance()->pluginManager()->builders(QString::fromUtf8(type));
  QStringList names;
  for (unsigned int index = 0; index < builders.count(); ++index) names.append(builders[index]->name());
  return names;
}

TEST_F(JDataPlugin, LoadsAndFilesItsToolRootHandlerAndFallbackBuilder) {
  EXPECT_EQ(namesOf(JEditor::TypeKey::kTool),
            QStringList({"vesk/core/controller", "vesk/core/jdata", "vesk/core/jspeed", "vesk/core/visualiser"}));
  EXPECT_EQ(namesOf(JEditor::TypeKey::kRootItem),
            (QStringList{"vesk/core/jdata", "vesk/core/jdata/explosionroot", "vesk/core/jdata/simroot"}));
  EXPECT_EQ(namesOf(JEditor::TypeKey::kFileHandler), QStringList{"vesk/core/jdata"});
  // Checked with contains, so further exporters may be registered without breaking the test.
  const QStringList exporters = namesOf(JEditor::TypeKey::kFileExporter);
  EXPECT_TRUE(exporters.contains("vesk/jdata/jtexthierexporter") && exporters.contains("vesk/jdata/maxscriptexporter"))
      << exporters.join(", ");
  // The names are in sorted order: "JtClip" comes before "JtCluster", and "Unknown" is last
  // because U sorts after J. A new row builder belongs at its sorted place.
  EXPECT_EQ(namesOf(JEditor::TypeKey::kObjectItem),
            (QStringList{"JtAnimation", "JtAnimationBundle", "JtAudioEffect", "JtBitmap", "JtBody",
                         "JtCameraInstance", "JtCell", "JtClip", "JtCluster", "JtClusterInstance", "JtEnvironment",
                         "JtFont", "JtFrameTexture", "JtFxClassParticle", "JtFxClassSequence", "JtFxInstance",
                         "JtFxSourceCuboid", "JtIntersectionMesh", "JtLight", "JtLodHolder", "JtMesh", "JtMicrophone",
                         "JtMover", "JtPortal", "JtPortalInstance", "JtRegion", "JtSimpleSound", "JtSkin", "JtSound",
                         "JtSoundInstance", "JtSurface", "JtTexture", "JtTransition", "JtTransitionInstance",
                         "Unknown"}));

  ASSERT_NE(JEditor::getJData(), nullptr);
  EXPECT_EQ(JEditor::getJData(), tool());
  JEditor::ToolInfo* info = tool()->info();
  EXPECT_EQ(info->id(), "vesk/core/jdata");
  EXPECT_EQ(JEditor::getJFileHandler(), &handler());
  EXPECT_EQ(handler().type(), "vesk/core/filehandler");
  EXPECT_EQ(handler().extensionCount(), 2u);
  // Extensions are given without the dot.
  EXPECT_EQ(handler().extension(0), "j");
  EXPECT_EQ(handler().extension(1), "jml");

  JEditor::JObjectItemBuilder* unknown = JEditor::findObjectItemBuilder(QStringLiteral("Unknown"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->label(), "Unknown");
  // The look-up by class type must return the very builder that the look-up by name returned, not
  // an equal one.
  EXPECT_EQ(JEditor::findObjectItemBuilder(unknown->classType()), unknown);
  ASSERT_NE(JEditor::findObjectItemBuilder(QStringLiteral("JtMover")), nullptr);
  // Name and label are separate: the builder filed as "JtMover" is shown to the user as "Group".
  EXPECT_EQ(JEditor::findObjectItemBuilder(QStringLiteral("JtMover"))->label(), "Group");
  EXPECT_EQ(JEditor::findObjectItemBuilder(J::Group()), nullptr) << "an invalid object has no builder";

  ASSERT_NE(JEditor::getVisManager(), nullptr);
  EXPECT_EQ(JEditor::getVisManager()->info()->id(), "vesk/core/visualiser");
  ASSERT_NE(JEditor::getController(), nullptr);
  EXPECT_EQ(JEditor::getController()->info()->id(), "vesk/core/controller");
  EXPECT_EQ(JEditor::getTree(), nullptr) << "the core plug-in is not loaded";
  EXPECT_EQ(JEditor::getScreen(), nullptr);
  EXPECT_FALSE(JEditor::getCameraSelect());
}

TEST_F(JDataPlugin, TheToolTellsInternalObjectsByTheirNames) {
  struct Case {
    const char* name;
    bool internal;
  };
  // The temporary byte array lives until the end of the whole statement, so the pointer from
  // constData() stays valid during the call to open.
  const J::Database database = J::Database::open(path("names.j").toUtf8().constData(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  const J::Zone zone = J::Zone::create("zone", database);
  // Two underscores at the start make a name internal. A single one does not, and neither do two
  // at the end, as in "a__".
  for (const Case& test : std::vector<Case>{{"__marker", true}, {"_single", false}, {"plain", false}, {"a__", false}}) {
    const J::Group group = J::Group::create(test.name, zone.root(), database);
    ASSERT_TRUE(group.valid()) << test.name;
    EXPECT_EQ(tool()->isInternal(group), test.internal) << test.name;
  }
  // An invalid object has no name to judge and counts as not internal.
  EXPECT_FALSE(tool()->isInternal(J::Group()));
}

// Beside the core plug-in, the look-ups find its tree and screen tools as their faces.
class BesideTheCorePlugin : public JDataTest::Editor {
 protected:
  // The folders are joined with a semicolon into one path string; leaving out the first would lose
  // the scene-data tool, which the test still expects.
  QString pluginsPath() const override { return QStringList{JEPLUGJDATA_FOLDER, JEPLUGCORE_FOLDER}.join(';'); }
};

TEST_F(BesideTheCorePlugin, TheCoreToolsAreFoundAsTheirFaces) {
  JEditor::PluginManager& plugins = *JEditor::Manager::instance()->pluginManager();
  // Checked before the comparison below, which would also hold if the look-up and the cast both
  // gave null.
  ASSERT_NE(JEditor::getTree(), nullptr);
  // The manager finds the tool by its id and the cast turns it into its Tree face; the look-up
  // must give that same pointer.
  EXPECT_EQ(JEditor::getTree(), dynamic_cast<JEditor::Tree*>(plugins.tool(QStringLiteral("vesk/core/tree")).get()));
  ASSERT_NE(JEditor::getScreen(), nullptr);
  EXPECT_EQ(JEditor::getScreen(),
            dynamic_cast<JEditor::Screen*>(plugins.tool(QStringLiteral("vesk/core/screen")).get()));
  EXPECT_NE(JEditor::getJData(), nullptr);
}

}  // namespace
