// The clips' and textures' road through the editor, offscreen, over two files: the package's duck as the
// 3ds Max exporter's host exports it and the demo's sample database. Every top-level object that the data
// shell's export lists in either file has a tree row with its builder's label and icon; "Import Clip(s)" of a
// PNG and "Import Texture" of a TGA that the test writes go into the sample, and after Save All the data shell
// lists both clips and the texture over its new clip, and everything else as before.
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <fstream>
#include <set>
#include <unordered_map>

#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "jkit_testing/child_process.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_registrar.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// SetUp skips the tests when this model is not installed.
const char kDuck[] = "/usr/share/assimp/models/Collada/duck.dae";

// One top-level element of an exported document: its tag and its name attribute.
struct Element {
  QString kind;
  QString name;
};

// Relies on the export's layout: one element opening per line, top-level ones indented by exactly
// two spaces and name as the first attribute. Deeper elements have a third space where the pattern
// wants the bracket, so they do not match. Names are taken as written, with no entities decoded.
std::vector<Element> topLevelOf(const QByteArray& document) {
  std::vector<Element> elements;
  const QRegularExpression opening(QStringLiteral("^  <([A-Za-z]+) name=\"([^\"]*)\""));
  for (const QString& line : QString::fromUtf8(document).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = opening.match(line);
    if (match.hasMatch()) elements.push_back({match.captured(1), match.captured(2)});
  }
  return elements;
}

// Null for a null row, for one that is not a TreeNode and for a node without an item.
JEditor::TreeItem* itemOf(QTreeWidgetItem* row) {
  auto* node = dynamic_cast<JEditor::TreeNode*>(row);
  return node ? node->item().get() : nullptr;
}

// The row must carry an item. The holder returned by contextMenu stays in a local until the action
// has run, and the function returns straight after the first entry with that text. A missing entry
// fails the test without ending it.
void trigger(QTreeWidgetItem* row, const char* text) {
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = itemOf(row)->contextMenu(&menu);
  for (QAction* action : menu.actions()) {
    if (action->text() == QString::fromUtf8(text)) return action->trigger();
  }
  ADD_FAILURE() << "no entry " << text;
}

// The builder of the element kind: the one whose class the packer writes under that kind; null for none.
JEditor::JObjectItemBuilder* builderOfKind(const QString& kind) {
  const Utils::Ref<JEditor::PluginManager> plugins = JEditor::Manager::instance()->pluginManager();
  const Utils::Vector<JEditor::Builder*> builders = plugins->builders(QString::fromUtf8(JEditor::TypeKey::kObjectItem));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    auto* builder = dynamic_cast<JEditor::JObjectItemBuilder*>(builders[index]);
    // Stays null for a builder of another sort, and the check below also passes over classes that
    // have no handler.
    JServerHelpers::JXmlObjectHandler* handler =
        builder ? JServerHelpers::JXmlRegistrar::instance()->handlerForClassType(builder->classType()) : nullptr;
    if (handler && QString::fromUtf8(static_cast<const char*>(handler->typeName())) == kind) return builder;
  }
  return nullptr;
}

struct Row {
  QString typeText;
  // Not owned; the test compares the address with that of the builder's pixmap, not the pictures.
  const QPixmap* icon;
};

// Lets concepts serve as map keys through their own hash, so a row is found by the object it shows
// and not by its text.
struct ConceptHash {
  std::size_t operator()(const J::Concept& concept) const { return concept.hash(); }
};
using Rows = std::unordered_map<J::Concept, Row, ConceptHash>;

class ClipRoad : public SceneTree {
 protected:
  QString pluginsPath() const override { return QStringList{JEPLUGCORE_FOLDER, JEPLUGJDATA_FOLDER}.join(';'); }

  // The order matters: the duck is exported and both files are listed by the data shell before the
  // editor opens them, so the "before" documents describe files the editor has not touched.
  void SetUp() override {
    if (!std::ifstream(kDuck)) GTEST_SKIP() << "the package's duck is not installed";
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    // Runs inside the test's folder, so the relative output names land there. Error output is
    // joined to the normal output and is shown if the command fails.
    const JkitTesting::CommandOutcome exported = JkitTesting::runCommand(
        "cd '" + folder_.path() + "' && '" + std::string(JMAXHOST_PROGRAM) +
        "' --batch --prop DoBatchExport= --prop JBaseFilename=base.j --zone ZONE_Duck '" + kDuck + "' duck_max.j 2>&1");
    ASSERT_EQ(exported.status, 0) << exported.output;
    sample_ = sampleDatabase();
    for (const char* file : {"duck_max.j", "sample.j"}) {
      // duck_max.j becomes duck_max_before.jml and sample.j becomes sample_before.jml, the names
      // the tests read later.
      const QString name = QString::fromUtf8(file).replace(".j", "_before.jml");
      const JkitTesting::CommandOutcome before =
          runJds(folder_.path(), "r " + std::string(file) + " -c 'exportXML " + name.toStdString() + "'");
      ASSERT_EQ(before.status, 0) << before.output;
    }
    openProject(writeProject("both.jep", {path("duck_max.j"), sample_}));
    ASSERT_EQ(handler().itemCount(), 2u);
  }

  // Every object row of the tree, opened down to its leaves, by its object's concept.
  Rows objectRows() {
    Rows rows;
    collect(view()->invisibleRootItem(), rows, 0);
    return rows;
  }

  // An object already recorded is neither recorded nor opened again, which ends loops among
  // objects that refer to each other. Rows that show no object, such as files and warehouses, are
  // still opened; for them the depth limit is the only stop. Each child is expanded before the
  // descent, so the rows its opening adds are counted.
  void collect(QTreeWidgetItem* at, Rows& rows, int depth) {
    if (depth > 8) return;
    for (int index = 0; index < at->childCount(); ++index) {
      QTreeWidgetItem* child = at->child(index);
      auto* object = dynamic_cast<JEditor::JObjectItem*>(itemOf(child));
      if (object && rows.count(object->concept())) continue;
      if (object) rows[object->concept()] = Row{object->typeText(), object->pixmap()};
      child->setExpanded(true);
      collect(child, rows, depth + 1);
    }
  }

  // The sample's name as the editor displays it, which the import tests use to choose between the
  // two open files. Empty if no open file's name contains "sample".
  QString sampleName() {
    for (unsigned int index = 0; index < handler().itemCount(); ++index) {
      const QString name = handler().item(index)->displayName();
      if (name.contains("sample")) return name;
    }
    return QString();
  }

  // Null when the assets row or the wanted warehouse is not there, so callers check before they
  // trigger.
  QTreeWidgetItem* assetRow(const char* text) {
    QTreeWidgetItem* assets = row("J Data/Reusable assets");
    for (int index = 0; assets && index < assets->childCount(); ++index) {
      if (assets->child(index)->text(0) == QString::fromUtf8(text)) return assets->child(index);
    }
    return nullptr;
  }

  QString sample_;
};

TEST_F(ClipRoad, EveryTopLevelObjectOfBothFilesHasTheRowOfItsBuilder) {
  const Rows rows = objectRows();
  std::set<QString> withoutBuilder;
  std::set<QString> shownKinds;
  for (const char* file : {"duck_max_before.jml", "sample_before.jml"}) {
    for (const Element& element : topLevelOf(bytesOf(path(file)))) {
      SCOPED_TRACE((element.kind + " " + element.name).toStdString());
      JEditor::JObjectItemBuilder* builder = builderOfKind(element.kind);
      // Collected instead of failing at once, so the loop goes on over the remaining elements and
      // still checks their rows.
      if (!builder) {
        withoutBuilder.insert(element.kind);
        continue;
      }
      const J::Object object = J::Object::find(element.name.toUtf8().constData(), builder->classType());
      ASSERT_TRUE(object.valid());
      const auto shown = rows.find(J::Concept(object));
      ASSERT_NE(shown, rows.end()) << "a row of its own";
      EXPECT_EQ(shown->second.typeText, builder->label());
      EXPECT_NE(shown->second.typeText, "Unknown");
      ASSERT_NE(shown->second.icon, nullptr);
      EXPECT_EQ(shown->second.icon, builder->pixmap());
      shownKinds.insert(element.kind);
    }
  }
  // The message is evaluated only when the expectation fails, and then the set has a first element
  // to name.
  EXPECT_TRUE(withoutBuilder.empty()) << "a kind without a builder: " << withoutBuilder.begin()->toStdString();
  // Guards against an empty pass: if an export yielded no elements, the loop above would check
  // nothing and still succeed.
  for (const char* kind : {"Clip", "Texture", "Group", "Zone", "Instance", "Camera", "Light", "Mesh", "Shader",
                           "Portal", "PortalInstance"}) {
    EXPECT_TRUE(shownKinds.count(kind)) << kind;
  }
}

TEST_F(ClipRoad, ImportedClipAndTextureAreSavedIntoTheSample) {
  QImage photo(8, 8, QImage::Format_RGB32);
  photo.fill(qRgb(200, 40, 40));
  ASSERT_TRUE(photo.save(path("photo.png")));
  // An 18-byte TGA header: image type 2 is uncompressed true colour, then the low bytes of width
  // and height, 8 each, and 24 bits per pixel. The 64 pixels that follow must match 8 by 8; at
  // three bytes each, in blue, green, red order, they bring the file to 210 bytes.
  QByteArray wall(18, '\0');
  wall[2] = 2;
  wall[12] = 8;
  wall[14] = 8;
  wall[16] = 24;
  for (int pixel = 0; pixel < 64; ++pixel) wall.append("\x20\x80\xE0", 3);
  writeBytes(path("wall.tga"), wall);
  const QString sampleFile = sampleName();
  ASSERT_FALSE(sampleFile.isEmpty());

  prompter_->answerNames({path("photo.png")});
  prompter_->answerForm([&sampleFile](QDialog& form) {
    auto* databases = form.findChild<QComboBox*>(QStringLiteral("comboDB_"));
    databases->setCurrentIndex(databases->findText(sampleFile));
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so the test emits it itself to reach whatever listens for a pick.
    emit databases->activated(databases->currentIndex());
    form.accept();
    return form.result();
  });
  ASSERT_NE(assetRow("Clips"), nullptr);
  trigger(assetRow("Clips"), "Import Clip(s)");
  const J::Clip clip = J::Clip::find("PHOTO_PNG", "image");
  ASSERT_TRUE(clip.valid());
  EXPECT_EQ(QString::fromUtf8(static_cast<const char*>(clip.mimeType())), "image/png");

  prompter_->answerNames({path("wall.tga")});
  // The texture import asks for the target file through a text prompt, not through the form used
  // for clips.
  prompter_->answerText({sampleFile});
  ASSERT_NE(assetRow("Textures"), nullptr);
  trigger(assetRow("Textures"), "Import Texture");
  ASSERT_TRUE(J::Texture::find("WALL").valid());
  QTreeWidgetItem* textures = assetRow("Textures");
  textures->setExpanded(false);
  textures->setExpanded(true);
  EXPECT_TRUE(childTexts(textures).contains("WALL"));

  ASSERT_TRUE(files().saveAll());
  // The data shell reads the saved file from disk in its own process, so the comparison sees what
  // was saved and not the editor's state in memory.
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  const QStringList after = elementsOf(bytesOf(path("after.jml")));
  const QStringList before = elementsOf(bytesOf(path("sample_before.jml")));
  QStringList added;
  for (const QString& element : after) {
    if (!before.contains(element)) added.append(element);
  }
  // Elements are compared by their full text, so an altered one would also count as added. Three
  // leaves room for just the photo's clip, the texture and the texture's clip.
  ASSERT_EQ(added.size(), 3) << added.join("").toStdString();
  const auto addedOf = [&added](const char* start) {
    for (const QString& element : added) {
      if (element.startsWith(QString::fromUtf8(start))) return element;
    }
    return QString();
  };
  EXPECT_FALSE(addedOf("  <Clip name=\"PHOTO_PNG\"").isEmpty());
  const QString texture = addedOf("  <Texture name=\"WALL\"");
  ASSERT_FALSE(texture.isEmpty()) << added.join("").toStdString();
  // No closing quote in the prefix, as the clip's full name is not fixed here; it is read below
  // from between the first two quotes.
  const QString wallClip = addedOf("  <Clip name=\"WALL");
  ASSERT_FALSE(wallClip.isEmpty()) << added.join("").toStdString();
  const QString wallClipName = wallClip.section('"', 1, 1);
  EXPECT_TRUE(texture.contains("<clipRef>") && texture.contains(wallClipName)) << texture.toStdString();
  for (const QString& element : before) EXPECT_TRUE(after.contains(element)) << "kept:\n" << element.toStdString();
}

}  // namespace
}  // namespace JDataTest
