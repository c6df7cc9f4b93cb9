// Clips in the scene-data tree over the sample database (whose texture PLANKS lies over its image clips): the
// "Clips" warehouse by MIME type, the import of files written by the test as clips over a table of cases,
// the clip rows' menus by major type, deletion refused for a clip in use and confirmed otherwise, and the
// reimport that keeps a clip's name and users and leaves it whole when the file holds nothing.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "clip/clip_files.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/audio_mgr.h"
#include "jserver/clip.h"
#include "jserver/sound.h"
#include "jserver/texture.h"
#include "menu_entries.h"
#include "sound_test_support.h"

namespace JDataTest {
namespace {

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

// Menu entries run their questions while trigger is still on the stack, so a test queues the
// answers on prompter_ first and only then calls use or importThroughWarehouse. Rows come from the
// tree for the warehouse and straight from builder_ for single clips.
class ClipObjects : public SceneTree {
 protected:
  // A skip inside the base's SetUp only returns from that function, and it is not a fatal failure,
  // so it needs the second check of its own before the builder is looked up.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtClip"));
    ASSERT_NE(builder_, nullptr);
  }

  // Looks at the first file alone, which is enough while a test has just the sample open.
  bool fileChanged() { return handler().item(0)->shouldSave(); }

  // The warehouse's row, opened afresh.
  QTreeWidgetItem* clipsRow() {
    QTreeWidgetItem* assets = row("J Data/Reusable assets");
    if (!assets) return nullptr;
    for (int index = 0; index < assets->childCount(); ++index) {
      QTreeWidgetItem* found = assets->child(index);
      if (found->text(0) != "Clips") continue;
      // Expanding a row that is already expanded does nothing in Qt, so the row is closed first;
      // otherwise a second call would show the nodes of the earlier opening.
      found->setExpanded(false);
      found->setExpanded(true);
      return found;
    }
    return nullptr;
  }

  // Answers the prerequisites with the name the form proposes, recording it.
  void acceptProposedName() {
    // The lambda is queued now and runs when the form comes up. It reads the name before
    // accepting, so proposed_ holds what the form offered, in the order the forms appeared. One
    // call answers one form.
    prompter_->answerForm([this](QDialog& form) {
      proposed_.append(form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->text());
      form.accept();
      return form.result();
    });
  }

  // Asks the builder for a fresh item instead of searching the tree, so no warehouse has to be
  // open. Disabled entries come back in parentheses, as in "(Delete)".
  QStringList menuOf(const J::Clip& clip) { return menuMarkingDisabledOf(*builder_->createConceptItem(clip)); }

  void use(const J::Clip& clip, const QString& entry) { trigger(*builder_->createConceptItem(clip), entry); }

  // A failed assertion here returns from this helper only; callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that the test stops too.
  void importThroughWarehouse() {
    QTreeWidgetItem* clips = clipsRow();
    ASSERT_NE(clips, nullptr);
    trigger(itemOf(clips), "Import Clip(s)");
  }

  JEditor::JObjectItemBuilder* builder_ = nullptr;
  // Names offered by the forms since the last clear; the import test clears it before each case.
  QStringList proposed_;
};

// Four clips are made and two must show: the one whose name starts with two underscores and the
// nameless one in the transient database stay out of the tree.
TEST_F(ClipObjects, TheWarehouseGroupsStoredClipsByMimeTypeInAscendingOrder) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  ASSERT_TRUE(J::Clip::create("BANG_WAV", "audio/x-wav", database).valid());
  ASSERT_TRUE(J::Clip::create("SKY_TGA", "image/x-tga", database).valid());
  ASSERT_TRUE(J::Clip::create("__SECRET", "audio/x-wav", database).valid());
  ASSERT_TRUE(J::Clip::create(nullptr, "audio/x-wav", J::Database::transient()).valid());

  QTreeWidgetItem* clips = clipsRow();
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(itemOf(clips).toolTip(), "All Clips. Expand to see individual objects by mime type.");
  // The sample's own image type is read rather than written down, so its place in the expected
  // list is settled by the sort below. It has to differ from the two types created above, or the
  // expected list would name one node twice.
  const QString planks = textOf(J::Clip::find("PLANKS_1", nullptr).mimeType());
  QStringList nodes;
  for (int index = 0; index < clips->childCount(); ++index) nodes.append(clips->child(index)->text(0));
  QStringList expected{"audio/x-wav", "image/x-tga", planks};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(nodes, expected) << "one node per type, in ascending order";
  const auto mimeRow = [&clips](const QString& mimeType) {
    for (int index = 0; index < clips->childCount(); ++index) {
      if (clips->child(index)->text(0) == mimeType) return clips->child(index);
    }
    // The cast gives this return the same type as the one in the loop, which a lambda without a
    // declared return type requires.
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  ASSERT_NE(mimeRow("audio/x-wav"), nullptr);
  mimeRow("audio/x-wav")->setExpanded(true);
  EXPECT_EQ(childTexts(mimeRow("audio/x-wav")), QStringList{"BANG_WAV"}) << "no internal and no transient clip";
  EXPECT_EQ(itemOf(mimeRow("image/x-tga")).toolTip(),
            "Clips of mime type image/x-tga. Expand to see individual objects.");
  mimeRow(planks)->setExpanded(true);
  EXPECT_EQ(childTexts(mimeRow(planks)).size(), 8);
  // No bytes were written to this clip after its creation, hence the size of 0.
  EXPECT_EQ(builder_->detailText(J::Clip::find("BANG_WAV", nullptr)), "audio/x-wav 0 bytes");
  EXPECT_TRUE(builder_->detailText(J::Texture::find("PLANKS")).isNull());

  // A clip gone and a type gone are dropped on the next open.
  J::Clip::find("SKY_TGA", nullptr).destroy();
  // SKY_TGA was the one clip made with image/x-tga, so with it gone the whole node has to vanish,
  // not merely its child.
  clips = clipsRow();
  QStringList after;
  for (int index = 0; index < clips->childCount(); ++index) after.append(clips->child(index)->text(0));
  EXPECT_FALSE(after.contains("image/x-tga"));
}

// Each case queues the file names, then the MIME type if one is asked, then one form per expected
// clip, and runs the import once. The proposed names show how far the import got: a case that
// stops at its first file must propose none.
TEST_F(ClipObjects, ImportNamesEachFileAfterItselfAndStopsWhereTheTableSays) {
  ASSERT_TRUE(openSample().valid());
  writeBytes(path("tree.tga"), QByteArray(64, '\x7f'));
  writeBytes(path("bang.wav"), toneWav());
  writeBytes(path("notes.txt"), "a line of notes\n");
  writeBytes(path("a.b.png"), QByteArray(32, '\x01'));
  writeBytes(path("stone.wall.stn"), "stone");
  writeBytes(path("other.qqq"), "other");

  // names and mimeTypes run in parallel and are read by the same index, so they must be equally
  // long. The length of names also sets how many forms are answered.
  struct Case {
    const char* what;
    QStringList files;
    // The MIME type the user answers for an unknown extension; null cancels, empty asks nothing.
    const char* answer;
    QStringList names;
    QStringList mimeTypes;
    QString lastMessage;
  };
  const Case cases[] = {
      {"a known image", {"tree.tga"}, "", {"TREE_TGA"}, {"image/tga"}, {}},
      {"a WAV file", {"bang.wav"}, "", {"BANG_WAV"}, {"audio/x-wav"}, {}},
      {"a text file", {"notes.txt"}, "", {"NOTES_TXT"}, {"text/plain"}, {}},
      {"two dots", {"a.b.png"}, "", {"A_B.PNG"}, {"image/png"}, {}},
      {"an unknown extension answered", {"stone.wall.stn"}, "application/x-stone", {"STONE_WALL.STN"},
       {"application/x-stone"}, {}},
      {"an unknown extension cancelled, which ends the import", {"other.qqq", "notes.txt"}, nullptr, {}, {}, {}},
      {"a missing file, which ends the import", {"missing.tga", "notes.txt"}, "", {}, {},
       "Can't open file / Couldn't open file '" + path("missing.tga") + "'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Clears what earlier cases made, so a clip found after the import was made by this case. A
    // new file in the table needs its clip name added here.
    for (const char* name : {"TREE_TGA", "BANG_WAV", "NOTES_TXT", "A_B.PNG", "STONE_WALL.STN", "OTHER_QQQ"}) {
      J::Clip old = J::Clip::find(name, nullptr);
      if (old.valid()) old.destroy();
    }
    proposed_.clear();
    QStringList paths;
    for (const QString& file : test.files) paths.append(path(file.toUtf8().constData()));
    prompter_->answerNames(paths);
    if (!test.answer) {
      prompter_->answerText({});
    } else if (*test.answer) {
      prompter_->answerText({QString::fromUtf8(test.answer)});
    }
    for (int index = 0; index < test.names.size(); ++index) acceptProposedName();
    ASSERT_NO_FATAL_FAILURE(importThroughWarehouse());

    EXPECT_EQ(proposed_, test.names);
    for (int index = 0; index < test.names.size(); ++index) {
      const J::Clip made = J::Clip::find(test.names[index].toUtf8().constData(), nullptr);
      ASSERT_TRUE(made.valid()) << test.names[index].toStdString();
      EXPECT_EQ(textOf(made.mimeType()), test.mimeTypes[index]);
      EXPECT_GT(made.size(), 0u);
    }
    // Fails just when NOTES_TXT exists in a case that expects no clips. The text file case expects
    // one name, so its NOTES_TXT passes; the cancelled and the missing file cases list notes.txt
    // second and must not reach it.
    EXPECT_FALSE(J::Clip::find("NOTES_TXT", nullptr).valid() && test.names.isEmpty()) << "nothing after the stop";
    if (!test.lastMessage.isEmpty()) {
      EXPECT_EQ(lastMessage(), test.lastMessage);
    }
  }
  EXPECT_TRUE(fileChanged()) << "the import marks the file; the user saves it";

  // A file that gives no bytes: its empty clip goes again and the import ends there.
  writeBytes(path("empty.png"), QByteArray());
  // Two forms are answered although one is expected to appear: if the import went on past the
  // empty file, notes.txt could be stored and the last check would catch it. The final table case
  // has already removed any older NOTES_TXT.
  prompter_->answerNames({path("empty.png"), path("notes.txt")});
  acceptProposedName();
  acceptProposedName();
  ASSERT_NO_FATAL_FAILURE(importThroughWarehouse());
  EXPECT_EQ(lastMessage(), "Couldn't create clip. / The imported clip has no data. Source data may have  been >64MB.");
  EXPECT_FALSE(J::Clip::find("EMPTY_PNG", nullptr).valid());
  EXPECT_FALSE(J::Clip::find("NOTES_TXT", nullptr).valid());
}

// Without codecs the filter has five entries and ends with the user-defined one; with them a sixth
// slips in at index 4.
TEST_F(ClipObjects, TheFilterListsTheCodecTypesOnlyWhenThereAreAny) {
  const QStringList without = JEditor::clipFileFilter({}).split(";;");
  EXPECT_EQ(without.size(), 5);
  EXPECT_EQ(without.back(), "User-defined Types (*.*)");

  const JEditor::CodecTypes codecs = JEditor::readCodecTypes();
  ASSERT_FALSE(codecs.extensions.isEmpty()) << "the audio-data library's file types";
  // Checked with a fatal assertion because at() below throws when the key is absent.
  ASSERT_TRUE(codecs.mimeOfExtension.count("wav"));
  EXPECT_EQ(codecs.mimeOfExtension.at("wav"), "audio/x-wav");
  const QStringList with = JEditor::clipFileFilter(codecs.extensions).split(";;");
  ASSERT_EQ(with.size(), 6);
  EXPECT_TRUE(with[4].startsWith("Audio Codec Files (*.wav")) << with[4].toStdString();
  EXPECT_TRUE(with[4].endsWith(")"));
  EXPECT_EQ(with[0], "All Standard Types (*.tga *.jpg *.jpeg *.bmp *.png *.wav *.vag *.wma *.txt *.jam)");
  // The folder is dropped, the first dot becomes an underscore, the second stays and the letters
  // turn to capitals: stone.wall.TGA gives STONE_WALL.TGA.
  EXPECT_EQ(JEditor::clipNameOf("/x/stone.wall.TGA"), "STONE_WALL.TGA");
}

// With the sample opened for reading, the entries that would alter it are disabled, while View
// stays enabled.
TEST_F(ClipObjects, ImportIsDisabledWhileOnlyReadOnlyFilesAreOpen) {
  ASSERT_TRUE(openSample("read").valid());
  QTreeWidgetItem* clips = clipsRow();
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(menuMarkingDisabledOf(itemOf(clips)), QStringList{"(Import Clip(s))"});
  EXPECT_EQ(menuOf(J::Clip::find("PLANKS_1", nullptr)),
            (QStringList{"View", "-", "(Relocate)", "(Delete)", "-", "(Reimport)"}));
}

TEST_F(ClipObjects, TheMenuOffersViewOrPlayByMajorType) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  struct Case {
    const char* mimeType;
    QStringList entries;
  };
  // Begins with a separator, so a type with neither View nor Play, such as application/x-stone, is
  // expected to have a menu that opens with that separator.
  const QStringList tail{"-", "Relocate", "Delete", "-", "Reimport"};
  for (const Case& test : {Case{"image/png", QStringList{"View"} + tail},
                           Case{"text/plain", QStringList{"View"} + tail},
                           Case{"audio/x-wav", QStringList{"Play"} + tail}, Case{"application/x-stone", tail}}) {
    SCOPED_TRACE(test.mimeType);
    const J::Clip clip = J::Clip::create("MENU_CLIP", test.mimeType, database);
    EXPECT_EQ(menuOf(clip), test.entries);
    // The loop's clip is const, so destroy is called on a copy that refers to the same object. It
    // must go before the next round, which uses the same name.
    J::Clip(clip).destroy();
  }
  // Nothing to play through while audio is off.
  ASSERT_NE(JEditor::getAudio(), nullptr) << "the core plug-in's audio manager";
  EXPECT_FALSE(JEditor::getAudio()->speakerSet().valid());
  const J::Clip sound = J::Clip::create("SILENT", "audio/x-wav", database);
  use(sound, "Play");
  EXPECT_EQ(lastMessage(), "Can't play / There is no valid SpeakerSet - not playing audio clip");
}

// Covers a clip held by a texture, one held by a sound and one held by nothing. Only the last gets
// as far as the question.
TEST_F(ClipObjects, DeleteRefusesAClipInUseAndOtherwiseAsksFirst) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  use(J::Clip::find("PLANKS_1", nullptr), "Delete");
  EXPECT_EQ(lastMessage(), "Can't destroy clip / Can't destroy image clip PLANKS_1 - its used by one or more Textures");
  EXPECT_TRUE(J::Clip::find("PLANKS_1", nullptr).valid());

  const J::Clip heard = J::Clip::create("HEARD", "audio/x-wav", database);
  J::Sound sound = J::Sound::create("heard sound", database);
  // The sample inside the sound is what makes HEARD a clip in use.
  sound.samples().add(J::Sample(heard));
  use(heard, "Delete");
  EXPECT_EQ(lastMessage(), "Can't destroy clip / Can't destroy image clip HEARD - its used by one or more Sounds");
  EXPECT_TRUE(heard.valid());

  const J::Clip free = J::Clip::create("FREE", "text/plain", database);
  // The number is the button's place in the list checked below: 1 is No, 0 is Yes.
  prompter_->answerButton(1);
  use(free, "Delete");
  EXPECT_EQ(lastMessage(),
            "Confirm deletion / Are you sure you want to delete clip 'FREE' ?\nThis action cannot be undone.");
  EXPECT_EQ(prompter_->questions().back().buttons, (QStringList{"Yes", "No"}));
  EXPECT_TRUE(free.valid()) << "No keeps it";
  prompter_->answerButton(0);
  use(free, "Delete");
  EXPECT_FALSE(J::Clip::find("FREE", nullptr).valid());
  EXPECT_TRUE(fileChanged());
}

TEST_F(ClipObjects, ReimportReplacesTheBytesKeepsNameAndUsersAndRefusesAnEmptyFile) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  J::Clip planks = J::Clip::find("PLANKS_1", nullptr);
  const unsigned int before = planks.size();
  const QString mimeType = textOf(planks.mimeType());
  // Takes the part after the slash, then what follows its last hyphen: image/x-tga gives tga and
  // image/png gives png. The files written below thus carry an extension that suits the clip,
  // whatever type the sample holds.
  const QString suffix = mimeType.section('/', 1).section('-', -1);

  const QString empty = path(("empty." + suffix).toUtf8().constData());
  writeBytes(empty, QByteArray());
  prompter_->answerNames({empty});
  use(planks, "Reimport");
  EXPECT_EQ(lastMessage(),
            "Couldn't create clip. / The imported clip has no data. Source data may have  been >64MB.");
  EXPECT_EQ(planks.size(), before) << "the clip stays whole";
  // Can be asserted because this test has changed nothing so far; a refused reimport must not mark
  // the file.
  EXPECT_FALSE(fileChanged());

  const QString fresh = path(("fresh." + suffix).toUtf8().constData());
  writeBytes(fresh, QByteArray(300, '\x2a'));
  prompter_->answerNames({fresh});
  use(planks, "Reimport");
  // 300 is the length of the fresh file, so the old bytes are replaced and not added to.
  EXPECT_EQ(planks.size(), 300u);
  EXPECT_EQ(textOf(planks.name()), "PLANKS_1");
  EXPECT_EQ(textOf(planks.mimeType()), mimeType);
  // The texture's children, as its builder lists them, must still include this very clip. A clip
  // destroyed and made again under the same name would leave the texture without it.
  const Utils::Vector<J::Concept> users =
      JEditor::findObjectItemBuilder(QStringLiteral("JtTexture"))->children(J::Texture::find("PLANKS"));
  bool used = false;
  for (unsigned int index = 0; index < users.count(); ++index) used = used || users[index] == J::Concept(planks);
  EXPECT_TRUE(used) << "the texture keeps its clip";
  EXPECT_TRUE(fileChanged());
}

}  // namespace
}  // namespace JDataTest
