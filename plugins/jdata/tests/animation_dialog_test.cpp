// The animation dialog: the segments after "<all>" in character-code order, the track count without trailing
// empty tracks, the keys of a track inside the segment's window (end time included, a reversed segment read in
// order) with their type texts and the least and greatest components, sorting by key index, an animation
// without keyed tracks, and a re-read from elsewhere returning the page to "<all>" and track 1.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>

#include "anim_support.h"
#include "animation/animation_pp_impl.h"
#include "animation_dialog_support.h"
#include "dialog_support.h"
#include "mesh_dialog_support.h"

namespace JDataTest {
namespace {

// Opens the sample for each test and builds the page directly over a fresh animation; only the
// last test goes through the tool's dialog. The helpers reach the page's widgets by object name,
// so the tests check what a user would read.
class AnimationDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base returns normally rather than as a failure, so it is checked before the
    // sample is opened.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
  }

  // An animation of keys on track 0 at 0, 1, 2 and 3 s (values k, -k, 2k, 10), a quaternion track 1, and
  // the segments given.
  J::Animation keyed(const char* name, const std::vector<std::tuple<const char*, float, float>>& segments) {
    J::Animation animation = J::Animation::create(name, database_);
    animation.open();
    const J::Animation::KeyType types[] = {J::Animation::kStep, J::Animation::kLinear, J::Animation::kSmooth,
                                           J::Animation::kLinear};
    for (int key = 0; key < 4; ++key) {
      const float k = static_cast<float>(key);
      // Key 2 holds (2, -2, 4, 10): x and z rise, y falls and w stays, which gives each component
      // its own least and greatest value.
      animation.addKey(0, types[key], k, Maths::Vec4<float>(k, -k, 2 * k, 10));
    }
    animation.addKey(1, J::Animation::kLinear, 0, Maths::Vec4<float>(0, 0, 0, 1));
    animation.close();
    animation.setQuaternionTrack(1, true);
    // Segments go in in the order given, duplicates included, so the sorting seen later is the
    // page's.
    for (const auto& [segment, start, end] : segments) animation.addSegment(segment, start, end);
    return animation;
  }

  static QStringList comboTexts(QComboBox& combo) {
    QStringList texts;
    for (int index = 0; index < combo.count(); ++index) texts.append(combo.itemText(index));
    return texts;
  }

  // Looks up by widget type as well as object name, so a widget that changes either fails here
  // under its name.
  template <class Widget>
  static Widget& part(QWidget& page, const char* name) {
    auto* found = page.findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  // Qt emits textActivated for a user's choice only, not for setCurrentIndex, so the signal is
  // sent by hand after the index is set.
  static void choose(QComboBox& combo, const QString& text) {
    combo.setCurrentIndex(combo.findText(text));
    emit combo.textActivated(text);
  }

  J::Database database_;
};

// "!" sorts before "L" and capitals before small letters, so "Lift" precedes "stride"; the two
// segments named "stride" both keep their entry.
TEST_F(AnimationDialog, SegmentsFollowAllInCharacterCodeOrderAndTheirWindowsListTheirKeys) {
  const J::Animation animation =
      keyed("walk", {{"stride", 1.0f, 3.0f}, {"Lift", 3.0f, 1.0f}, {"!early", 0.0f, 0.5f}, {"stride", 0, 0}});
  JEditor::AnimationPPImpl page(animation, false, nullptr, "AnimationPPImpl", {});
  QComboBox& segments = part<QComboBox>(page, "comboSegments_");
  QTreeWidget& keys = part<QTreeWidget>(page, "listKeys_");
  EXPECT_EQ(comboTexts(segments), (QStringList{"<all>", "!early", "Lift", "stride", "stride"}));
  EXPECT_EQ(part<QLineEdit>(page, "edtSegStart_").text(), "0");
  EXPECT_EQ(part<QLineEdit>(page, "edtSegEnd_").text(), "3");
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "4");
  EXPECT_EQ(columnTexts(keys, 4), (QStringList{"step", "linear", "smooth", "linear"}));
  // Least and greatest are taken per component, not from one key: y runs from -3 at the last key
  // to 0 at the first, while x runs from 0 to 3.
  EXPECT_EQ(part<QLineEdit>(page, "edtMinValue_").text(), "0, -3, 0, 10");
  EXPECT_EQ(part<QLineEdit>(page, "edtMaxValue_").text(), "3, 0, 6, 10");
  EXPECT_FALSE(part<QCheckBox>(page, "chkQuaternion_").isChecked());

  // Indices count from 1 within the track. The window 1 to 3 takes in the keys at 1, 2 and 3 s,
  // which are numbers 2, 3 and 4; the window 0 to 0.5 holds just the key at 0.
  struct Case {
    const char* segment;
    QStringList indices;
    QStringList times;
  } cases[] = {
      {"stride", {"2", "3", "4"}, {"1", "2", "3"}},  // the end time's key is listed
      {"Lift", {"2", "3", "4"}, {"1", "2", "3"}},    // start after end: read in order
      {"!early", {"1"}, {"0"}},
  };
  for (const Case& c : cases) {
    choose(segments, c.segment);
    EXPECT_EQ(columnTexts(keys, 0), c.indices) << c.segment;
    EXPECT_EQ(columnTexts(keys, 2), c.times) << c.segment;
    // Column 1 numbers the listed rows from 1 whatever the window, unlike column 0, which keeps
    // the key's place in the track.
    QStringList running;
    for (int row = 1; row <= c.indices.size(); ++row) running.append(QString::number(row));
    EXPECT_EQ(columnTexts(keys, 1), running) << c.segment;
  }
  // The fields show a reversed segment as stored, 3 to 1, though its keys are listed by rising
  // time; the first row is therefore the key at 1 s.
  choose(segments, "Lift");
  EXPECT_EQ(part<QLineEdit>(page, "edtSegStart_").text(), "3");
  EXPECT_EQ(part<QLineEdit>(page, "edtSegEnd_").text(), "1");
  EXPECT_EQ(columnTexts(keys, 3).first(), "1, -1, 2, 10");
}

TEST_F(AnimationDialog, ASecondTrackShowsItsQuaternionFlagAndRowsSortByKeyIndex) {
  const J::Animation animation = keyed("turn", {});
  JEditor::AnimationPPImpl page(animation, false, nullptr, "AnimationPPImpl", {});
  page.show();
  QSpinBox& track = part<QSpinBox>(page, "spinTrack_");
  EXPECT_EQ(track.maximum(), 2);
  EXPECT_EQ(part<QLineEdit>(page, "edtNumTracks_").text(), "2");
  // The spin box counts from 1, so 2 selects track 1, the one that holds a single key and was
  // marked as a quaternion track.
  track.setValue(2);
  EXPECT_TRUE(part<QCheckBox>(page, "chkQuaternion_").isChecked());
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "1");
  track.setValue(1);
  QTreeWidget& keys = part<QTreeWidget>(page, "listKeys_");
  // The first click on the index header turns the rows to descending order; the click on the value
  // header must then leave that order alone.
  clickHeader(keys, 0);
  EXPECT_EQ(columnTexts(keys, 0), (QStringList{"4", "3", "2", "1"}));
  clickHeader(keys, 3);
  EXPECT_EQ(columnTexts(keys, 0), (QStringList{"4", "3", "2", "1"})) << "Value does not sort";
  EXPECT_EQ(JEditor::AnimationPPImpl::keyTypeText(7), "unknown");
}

// Tracks 0 and 2 have keys and 3 and 4 have none left, so the last keyed track sets the count to 3
// where the handle reports 5. The spin box at 2 shows track 1, the gap, which still counts.
TEST_F(AnimationDialog, TrailingEmptyTracksAreNotCountedAndAnEmptyTrackBetweenShowsNoKeys) {
  const J::Animation animation = animationWithTrailingEmptyTracks(database_, "limp");
  ASSERT_TRUE(animation.valid());
  ASSERT_EQ(animation.trackCount(), 5u);
  JEditor::AnimationPPImpl page(animation, false, nullptr, "AnimationPPImpl", {});
  EXPECT_EQ(part<QLineEdit>(page, "edtNumTracks_").text(), "3");
  QSpinBox& track = part<QSpinBox>(page, "spinTrack_");
  EXPECT_EQ(track.maximum(), 3);
  track.setValue(2);
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "0");
  EXPECT_TRUE(part<QLineEdit>(page, "edtMinValue_").text().isEmpty());
  EXPECT_TRUE(part<QLineEdit>(page, "edtMaxValue_").text().isEmpty());
}

// A segment alone makes no track. The spin box keeps the range 1 to 1 although the count shown is
// 0, so being disabled is what tells the user there is nothing to choose.
TEST_F(AnimationDialog, AnAnimationWithoutKeyedTracksDisablesTheTrackAndListsNothing) {
  J::Animation animation = J::Animation::create("idle", database_);
  animation.addSegment("pause", 0, 1);
  JEditor::AnimationPPImpl page(animation, false, nullptr, "AnimationPPImpl", {});
  QSpinBox& track = part<QSpinBox>(page, "spinTrack_");
  EXPECT_FALSE(track.isEnabled());
  EXPECT_EQ(track.minimum(), 1);
  EXPECT_EQ(track.maximum(), 1);
  EXPECT_EQ(part<QLineEdit>(page, "edtNumTracks_").text(), "0");
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "0");
  EXPECT_TRUE(part<QLineEdit>(page, "edtMinValue_").text().isEmpty());
  EXPECT_EQ(part<QTreeWidget>(page, "listKeys_").topLevelItemCount(), 0);
}

TEST_F(AnimationDialog, ASegmentNoLongerFoundLeavesAnEmptyWindowAndUtf8NamesPass) {
  // The escapes are the two UTF-8 bytes of one letter; reading them as Latin-1 would give two
  // letters and the segment would not be found.
  const J::Animation animation = keyed("dance", {{"Schritt \xC3\xBC", 0, 3}});
  JEditor::AnimationPPImpl page(animation, false, nullptr, "AnimationPPImpl", {});
  QComboBox& segments = part<QComboBox>(page, "comboSegments_");
  EXPECT_EQ(comboTexts(segments).last(), QString::fromUtf8("Schritt \xC3\xBC"));
  choose(segments, QString::fromUtf8("Schritt \xC3\xBC"));
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "4") << "found by its UTF-8 name";
  // The entry is added to the combo box only, which stands for a segment that has gone from the
  // animation since the list was filled.
  segments.addItem(QStringLiteral("gone"));
  choose(segments, QStringLiteral("gone"));
  EXPECT_TRUE(part<QLineEdit>(page, "edtSegStart_").text().isEmpty());
  EXPECT_TRUE(part<QLineEdit>(page, "edtSegEnd_").text().isEmpty());
  EXPECT_EQ(part<QLineEdit>(page, "edtNumKeys_").text(), "0");
}

TEST_F(AnimationDialog, TheDialogReReadsAChangeFromElsewhereBackToAllAndTrackOne) {
  const J::Animation animation = keyed("plinth", {{"half", 0, 1}});
  auto* dialog = dynamic_cast<JEditor::JPropsDlg*>(tool()->showProperties(animation));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Animation"}));
  // The qualifier is needed because the variable being declared hides the fixture's function of
  // the same name.
  auto* page = DialogTest::page<QWidget>(*dialog, "AnimationPPImpl");
  ASSERT_NE(page, nullptr);
  QComboBox& segments = part<QComboBox>(*page, "comboSegments_");
  choose(segments, "half");
  // Segment and track are both moved off their defaults first, otherwise the re-read would have
  // nothing to reset and the checks would pass without it.
  part<QSpinBox>(*page, "spinTrack_").setValue(2);
  tool()->onObjectChanged(animation);
  EXPECT_EQ(segments.currentText(), "<all>");
  EXPECT_EQ(part<QSpinBox>(*page, "spinTrack_").value(), 1);
  EXPECT_EQ(part<QLineEdit>(*page, "edtNumKeys_").text(), "4");
}

}  // namespace
}  // namespace JDataTest
