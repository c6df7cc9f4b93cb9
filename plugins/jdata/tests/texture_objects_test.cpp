// Textures in the scene-data tree over the sample database: a texture's rows are the image clips of its
// levels that exist and are not internal, and "Import Texture" makes a texture with its level clips from a
// TGA file the test writes, in the writable database the user picks from the sorted list; a second import of
// the same base name makes nothing. Bundles, fonts and bitmaps show their rows without actions.
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/font.h"
#include "jserver/object_iterator.h"
#include "jserver/playback.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) names.append(textOf(concepts[index].object().name()));
  return names;
}

// An uncompressed 24-bit TGA image of the side, in one colour.
QByteArray tgaOf(int side) {
  // The 18 zero bytes are the TGA header, of which only four are set: image type 2 for
  // uncompressed true colour, the low bytes of width and height, and 24 bits a pixel. The high
  // bytes stay zero, so the side must not exceed 255. A side of 4 gives 18 + 4 * 4 * 3 = 66 bytes.
  QByteArray bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(side);
  bytes[14] = static_cast<char>(side);
  bytes[16] = 24;
  // TGA stores blue, green, red, so each pixel has blue 0x20, green 0x80 and red 0xE0.
  for (int pixel = 0; pixel < side * side; ++pixel) bytes.append("\x20\x80\xE0", 3);
  return bytes;
}

unsigned int countOf(unsigned int classType) {
  unsigned int count = 0;
  for (J::ObjectIterator at = J::ObjectIterator::create(classType, J::Database()); at.valid(); at.next()) ++count;
  return count;
}

class TextureObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base SetUp returns only from that function, so it has to be tested again
    // before the builder is looked up.
    if (IsSkipped()) return;
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtTexture"));
    ASSERT_NE(builder_, nullptr);
  }

  QTreeWidgetItem* texturesRow() {
    QTreeWidgetItem* textures = row("J Data/Reusable assets/Textures");
    if (!textures) return nullptr;
    // Expanding a row that is already open changes nothing in Qt, so it is closed first to make
    // the next call a real expansion.
    textures->setExpanded(false);
    textures->setExpanded(true);
    return textures;
  }

  QStringList importEntries(bool trigger) {
    QTreeWidgetItem* textures = texturesRow();
    if (!textures) return {};
    QMenu menu;
    // Held until the function returns, so that what it refers to is still alive when an action is
    // triggered below.
    const Utils::Ref<JEditor::RefHolder> holder =
        dynamic_cast<JEditor::TreeNode*>(textures)->item()->contextMenu(&menu);
    QStringList entries;
    for (QAction* action : menu.actions()) {
      entries.append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
      // Triggered after its text is recorded, so the returned list shows the entries as they were
      // before the import. Qt ignores a trigger on a disabled action.
      if (trigger && action->text() == "Import Texture") action->trigger();
    }
    return entries;
  }

  JEditor::JObjectItemBuilder* builder_ = nullptr;
};

TEST_F(TextureObjects, ATexturesChildrenAreTheImageClipsOfItsLevelsThatExist) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  EXPECT_EQ(namesOf(builder_->children(J::Texture::find("PLANKS"))),
            (QStringList{"PLANKS_1", "PLANKS_2", "PLANKS_4", "PLANKS_8", "PLANKS_16", "PLANKS_32", "PLANKS_64",
                         "PLANKS_128"}));
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Textures")), QStringList{"PLANKS"});

  // Levels over internal clips, an empty level and a level over a clip that is gone show nothing.
  J::Clip inner = J::Clip::create("__INNER", "image/png", database);
  J::Clip gone = J::Clip::create("GONE", "image/png", database);
  // Three levels: 0 gets the internal clip, 1 is never set, and 2 gets the clip destroyed below.
  // Each would add a row if its own check were missing.
  J::Texture hidden = J::Texture::create("HIDDEN", 3, database);
  hidden.setLevel(0, J::Bitmap::create("inner bitmap", inner, database));
  hidden.setLevel(2, J::Bitmap::create("gone bitmap", gone, database));
  // Destroyed only after the bitmap was made over it, so level 2 still holds a bitmap whose clip
  // no longer exists.
  gone.destroy();
  EXPECT_TRUE(builder_->children(hidden).count() == 0);
  EXPECT_TRUE(builder_->children(J::Clip::find("PLANKS_1", nullptr)).count() == 0) << "no texture";
}

TEST_F(TextureObjects, ImportMakesTheTextureWithItsClipsOnceInThePickedDatabase) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  EXPECT_EQ(importEntries(false), QStringList{"Import Texture"});
  writeBytes(path("wall.tga"), tgaOf(4));
  const unsigned int clipsBefore = countOf(J::Clip::classType());

  // Both answers are queued before the entry is triggered, because the import asks its questions
  // while it runs: first the file, then the database.
  prompter_->answerNames({path("wall.tga")});
  prompter_->answerText({handler().item(0)->displayName()});
  importEntries(true);
  // The database pick is the last question asked, hence the back of the list.
  const JEditor::ScriptedPrompter::Question& pick = prompter_->questions().back();
  EXPECT_EQ(pick.caption, "Database for import");
  EXPECT_EQ(pick.text, "Select a Database to import the Texture into");
  EXPECT_EQ(pick.buttons, QStringList{handler().item(0)->displayName()});

  // The texture is named after the file's base name in capitals: wall.tga becomes WALL.
  const J::Texture wall = J::Texture::find("WALL");
  ASSERT_TRUE(wall.valid());
  EXPECT_EQ(J::Database::find(wall), database);
  // The 4 by 4 image gives one child, and the clip count below rises by exactly one, so no stray
  // clip is left behind.
  EXPECT_EQ(builder_->children(wall).count(), 1u);
  EXPECT_EQ(countOf(J::Clip::classType()), clipsBefore + 1);
  EXPECT_TRUE(handler().item(0)->shouldSave()) << "the user saves";
  // Goes through texturesRow() again, which closes and opens the row before its children are read.
  EXPECT_TRUE(childTexts(texturesRow()).contains("WALL"));

  // Counting over the class shows that no second texture appeared under another name either, which
  // a lookup of WALL could not tell.
  const unsigned int textures = countOf(J::Texture::classType());
  prompter_->answerNames({path("wall.tga")});
  prompter_->answerText({handler().item(0)->displayName()});
  importEntries(true);
  EXPECT_EQ(countOf(J::Texture::classType()), textures) << "the same base name makes nothing";
  EXPECT_EQ(countOf(J::Clip::classType()), clipsBefore + 1);

  prompter_->answerNames({path("wall.tga")});
  // The empty answer stands for a cancelled pick. A new file is used so that the name already
  // taken by WALL cannot be why nothing is made.
  prompter_->answerText({});
  writeBytes(path("other.tga"), tgaOf(4));
  importEntries(true);
  EXPECT_FALSE(J::Texture::find("OTHER").valid()) << "the pick cancelled";
}

TEST_F(TextureObjects, ImportIsDisabledWhileOnlyReadOnlyFilesAreOpen) {
  ASSERT_TRUE(openSample("read").valid());
  EXPECT_EQ(importEntries(false), QStringList{"Import Texture (disabled)"});
}

TEST_F(TextureObjects, BundlesFontsAndBitmapsOnlyShowTheirObjects) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  const J::Font plain = J::Font::create("plain font", database);
  const J::Font lettered = J::Font::create("lettered font", database);
  // The setter is called on a copy because the font is const; the copy refers to the same engine
  // font, as the children read from the original below show.
  J::Font(lettered).setShader(J::Shader::find("CRATE"));
  const J::Font unstored = J::Font::create("unstored font", database);
  // A shader without a name in the transient database is not a stored one, so the font has a
  // shader and still lists no child.
  J::Font(unstored).setShader(J::Shader::create(nullptr, J::Texture(), J::Database::transient()));

  JEditor::JObjectItemBuilder* fonts = JEditor::findObjectItemBuilder(QStringLiteral("JtFont"));
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(namesOf(fonts->children(lettered)), QStringList{"CRATE"});
  EXPECT_TRUE(fonts->children(plain).count() == 0);
  EXPECT_TRUE(fonts->children(unstored).count() == 0);
  EXPECT_TRUE(fonts->createConceptItem(plain)->expandable()) << "a font opens even without a shader";

  const J::Clip clip = J::Clip::create("BITMAP_CLIP", "image/png", database);
  for (const char* className : {"JtAnimationBundle", "JtBitmap"}) {
    SCOPED_TRACE(className);
    JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QString::fromUtf8(className));
    ASSERT_NE(builder, nullptr);
    // Comparing as QByteArray compares the text, where two plain character pointers would compare
    // addresses. Both branches are converted to J::Object to give the conditional one type.
    const J::Object object = QByteArray(className) == "JtBitmap"
                                 ? J::Object(J::Bitmap::create("shown bitmap", clip, database))
                                 : J::Object(J::AnimationBundle::create("shown bundle", database));
    ASSERT_TRUE(object.valid());
    EXPECT_FALSE(builder->createConceptItem(object)->expandable());
    EXPECT_TRUE(builder->children(object).count() == 0);
    EXPECT_TRUE(builder->detailText(object).isNull());
  }
}

}  // namespace
}  // namespace JDataTest
