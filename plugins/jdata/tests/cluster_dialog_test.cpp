// The cluster's dialog and its transforms page over the sample database, with the cluster "arm": a chain of
// three transforms (0 at x 1; 1 under 0, two up and scaled by 2; 2 under 1, three ahead), knowledge-base names
// on 0 and 2, the markups "grip" and "hold" on 2 and a bare root 3 turned a quarter about y; its instance
// stands in a group ten along x below the plinth (four ahead). The item texts, the Local, Cluster and World
// values, the scale that stays the transform's own, the rebuild that goes back to the first transform,
// "World" disabled without an instance, the cluster instance's dialog with "Animations" only for an animated
// cluster instance, an empty cluster's cleared labels, and the page's Designer form.
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cluster/cluster_transform_pp.h"
#include "cluster/cluster_transform_pp_impl.h"
#include "cluster/radians_to_degrees.h"
#include "common/anim_target.h"
#include "dialog_support.h"
#include "jmaths/quat4f.h"
#include "jserver/animation.h"
#include "jserver/cluster_instance.h"
#include "jserver/concept.h"

namespace JDataTest {
namespace {

// The label names here and below are listed in the order the tests spell their expected values: x,
// y, z, and for the quaternion w last. Reordering a list breaks the comparisons without any label
// being wrong.
const char* const kPositions[] = {"lbl_px_", "lbl_py_", "lbl_pz_"};
const char* const kEulers[] = {"lbl_oex_", "lbl_oey_", "lbl_oez_"};
const char* const kQuaternion[] = {"lbl_oqx_", "lbl_oqy_", "lbl_oqz_", "lbl_oqw_"};
const char* const kScales[] = {"lbl_sx_", "lbl_sy_", "lbl_sz_"};

// Taking the array by reference keeps its length N, so one function serves the lists of three
// names and the one of four. Each name has to be a label on the page, because what findChild
// returns is used at once.
template <size_t N>
QStringList textsOf(QWidget& page, const char* const (&names)[N]) {
  QStringList texts;
  for (const char* name : names) texts.append(page.findChild<QLabel*>(QString::fromUtf8(name))->text());
  return texts;
}
// Reads the sixteen cells row by row, from lbl_m00_ to lbl_m33_, the order in which diagonal()
// builds its expectation.
QStringList matrixOf(QWidget& page) {
  QStringList texts;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      texts.append(page.findChild<QLabel*>(QStringLiteral("lbl_m%1%2_").arg(row).arg(column))->text());
    }
  }
  return texts;
}
// Gives 29 texts: 3 for the position, 3 Euler angles, 4 for the quaternion, 3 for the scale and 16
// for the matrix. Comparing two such lists compares the whole page at once.
QStringList allValues(QWidget& page) {
  return textsOf(page, kPositions) + textsOf(page, kEulers) + textsOf(page, kQuaternion) + textsOf(page, kScales) +
         matrixOf(page);
}
QStringList itemsOf(QComboBox& combo) {
  QStringList items;
  for (int index = 0; index < combo.count(); ++index) items.append(combo.itemText(index));
  return items;
}
// The matrix as the page shows it, with the translation in the last row (elements 12 to 14) rather
// than the last column. For a diagonal of 2 and the translation 11, 2, 10 the last row reads 11,
// 2, 10, 1.
QStringList diagonal(const char* a, const char* b, const char* c, const QStringList& translation) {
  return {a, "0", "0", "0", "0", b, "0", "0", "0", "0", c, "0", translation[0], translation[1], translation[2], "1"};
}

class ClusterDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base's SetUp only returns from that function, so it has to be asked for here
    // before the sample is opened.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    ASSERT_TRUE(buildArm());
  }

  // Returns the index the new transform got, which later calls pass as their parent. One number
  // scales all three axes, and the default orientation is the identity, with w last.
  unsigned int add(J::TransformIterator& at, const Maths::Vec3<float>& position, float scale, unsigned int parent,
                   const Maths::Quat4f& orientation = Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)) {
    return at.add(position, Maths::Vec3<float>(scale, scale, scale), orientation, parent);
  }
  // A transform's name is a statement in the knowledge base: the cluster is the subject, the
  // relation carries the index (_Tools_ClusterIdx_2 for transform 2), and the label is a concept
  // given as the value. True when let() reports 0.
  bool name(J::Cluster& cluster, unsigned int index, const char* label) {
    J::Concept subject(cluster);
    const J::Concept relation =
        J::Concept::create(QStringLiteral("_Tools_ClusterIdx_%1").arg(index).toUtf8().constData(), J::Concept(),
                           database_);
    return subject.let(relation, J::ConceptValue(J::Concept::create(label, J::Concept(), database_))) == 0;
  }
  // Reports failure by its result because gtest's ASSERT macros work only in functions returning
  // void; SetUp asserts on it.
  bool buildArm() {
    arm_ = J::Cluster::create("arm", database_);
    J::TransformIterator at = arm_.transforms();
    const float half = std::sqrt(0.5f);
    // The order of the calls matters: each child names its parent by index, so the indices 0 to 3
    // are checked as they are given out. The || runs them left to right and stops at the first
    // that differs.
    if (add(at, {1, 0, 0}, 1, J::TransformIterator::kNoParent) != 0 || add(at, {0, 2, 0}, 2, 0) != 1 ||
        add(at, {0, 0, 3}, 1, 1) != 2 ||
        add(at, {0, 0, 0}, 1, J::TransformIterator::kNoParent, Maths::Quat4f(0, half, 0, half)) != 3) {
      return false;
    }
    // Transforms 1 and 3 stay without a name or markup, so that the list also has items that are a
    // bare index.
    if (!name(arm_, 0, "Shoulder") || !name(arm_, 2, "Elbow")) return false;
    const JEditor::AnimTarget target = JEditor::createAnimTarget(J::AnimationBundle(), arm_);
    if (!target || target->addMarkup("grip", 2) != Com::kOk || target->addMarkup("hold", 2) != Com::kOk) return false;
    stand_ = J::Group::create("arm stand", group("plinth"), database_);
    if (!stand_.valid() || stand_.setPosition(Maths::Vec3<float>(10, 0, 0)) != 0) return false;
    rig_ = J::ClusterInstance::create("arm rig", arm_, stand_, database_);
    return rig_.valid();
  }

  // The transforms page over the arm, of the cluster instance when given.
  std::unique_ptr<JEditor::ClusterTransformPPImpl> pageOf(const J::Object& instance) {
    return std::make_unique<JEditor::ClusterTransformPPImpl>(arm_, instance, false, nullptr, "transforms",
                                                             Qt::WindowFlags());
  }
  // QComboBox emits activated only when the user picks an item, not on setCurrentIndex, so the
  // signal is sent by hand to make the change look like a user's choice.
  static void chooseTransform(QWidget& page, int index) {
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("comboTransform_"));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // click() rather than setChecked(), since only a click emits the button's clicked signal. On a
  // disabled button it does nothing, so "rbWorld_" needs a page made with an instance.
  static void relativeTo(QWidget& page, const char* button) {
    page.findChild<QRadioButton*>(QString::fromUtf8(button))->click();
  }

  J::Database database_;
  J::Cluster arm_;
  J::Group stand_;
  J::ClusterInstance rig_;
};

TEST_F(ClusterDialog, TheDialogListsTheTransformsWithTheirNamesAndMarkupsAndHasWorldDisabled) {
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(arm_));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "ClusterPropDlg");
  EXPECT_EQ(dialog->windowTitle(), "Cluster arm - properties");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Capabilities", "Instances", "Box", "Transforms"}));
  QWidget* transforms = page<QWidget>(*dialog, "ClusterTransformPPImpl");
  ASSERT_NE(transforms, nullptr);
  QComboBox& list = *widget<QComboBox>(*transforms, "comboTransform_");
  // An item is the index, then the name if there is one, then the markups; the two markups on
  // transform 2 share one item.
  EXPECT_EQ(itemsOf(list), (QStringList{"0, name:Shoulder", "1", "2, name:Elbow, markup:grip, hold", "3"}));
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_FALSE(widget<QRadioButton>(*transforms, "rbWorld_")->isEnabled());
  EXPECT_TRUE(widget<QRadioButton>(*transforms, "rbLocal_")->isChecked());
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"1", "0", "0"}));

  // Moves away from both defaults, the first transform and Local, so that the rebuild below shows
  // which of the two choices it resets. In the cluster, transform 2 is at x 1, y 2 and z 3 times
  // the 2 of its parent's scale, so 6.
  chooseTransform(*transforms, 2);
  relativeTo(*transforms, "rbCluster_");
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"1", "2", "6"}));
  tool()->onObjectChanged(arm_);
  EXPECT_EQ(list.currentIndex(), 0) << "a rebuild makes the first transform current again";
  EXPECT_TRUE(widget<QRadioButton>(*transforms, "rbCluster_")->isChecked()) << "the choice of frame stays";
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"1", "0", "0"}));
  // A rebuild that added to the list without clearing it would give 8.
  EXPECT_EQ(itemsOf(list).size(), 4) << "listed once";
}

TEST_F(ClusterDialog, LocalClusterAndWorldCarryTheChainAndTheGroupWhileTheScaleStaysTheTransformsOwn) {
  const auto page = pageOf(rig_);
  EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("rbWorld_"))->isEnabled());
  // Taken while the page still has its starting choices, transform 0 and Local. With no parent
  // there is nothing to combine, so all 29 texts must match those of Cluster.
  const QStringList rootLocal = allValues(*page);
  relativeTo(*page, "rbCluster_");
  EXPECT_EQ(allValues(*page), rootLocal) << "a root transform is the same in the cluster";

  chooseTransform(*page, 2);
  // Transform 2 in each frame. Local is its own offset, 0, 0, 3. Cluster adds the chain: 1 from
  // transform 0, 2 from transform 1, and 3 doubled by transform 1's scale. World adds the stand's
  // 10 along x and the plinth's 4 along z, giving 11, 2, 10. The matrix diagonal carries the
  // inherited 2, while the scale labels stay at 1.
  const struct {
    const char* button;
    QStringList position;
    const char* diagonal;
  } frames[] = {
      {"rbLocal_", {"0", "0", "3"}, "1"},
      {"rbCluster_", {"1", "2", "6"}, "2"},
      {"rbWorld_", {"11", "2", "10"}, "2"},
  };
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.button);
    relativeTo(*page, frame.button);
    EXPECT_EQ(textsOf(*page, kPositions), frame.position);
    EXPECT_EQ(matrixOf(*page), diagonal(frame.diagonal, frame.diagonal, frame.diagonal, frame.position));
    EXPECT_EQ(textsOf(*page, kScales), (QStringList{"1", "1", "1"})) << "its own scale";
  }
  chooseTransform(*page, 1);
  EXPECT_EQ(textsOf(*page, kScales), (QStringList{"2", "2", "2"}));

  // The loop above left World chosen, so Local is picked again. Transform 3 is a root at the
  // origin, so only its quarter turn shows: 90 degrees about y, or sin 45 and cos 45 in the
  // quaternion's y and w.
  chooseTransform(*page, 3);
  relativeTo(*page, "rbLocal_");
  // The engine keeps an orientation to 1/16384 per component.
  const auto near = [](const QStringList& texts, std::initializer_list<double> expected, double tolerance) {
    QStringList wrong;
    int index = 0;
    for (double value : expected) {
      if (std::fabs(texts[index].toDouble() - value) > tolerance) wrong.append(texts[index]);
      ++index;
    }
    return wrong.join(", ");
  };
  EXPECT_EQ(near(textsOf(*page, kEulers), {0, 90, 0}, 0.01), "") << "degrees";
  EXPECT_EQ(near(textsOf(*page, kQuaternion), {0, std::sqrt(0.5), 0, std::sqrt(0.5)}, 1e-4), "");
}

TEST_F(ClusterDialog, AClusterInstanceShowsTheTransformsAlsoInTheWorldAndAnimationsOnlyWhenAnimated) {
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(rig_));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "ClusterInstancePropDlg");
  EXPECT_EQ(dialog->windowTitle(), "ClusterInstance arm rig - properties");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Transforms"}))
      << "no Animations for a cluster without one";
  QWidget* transforms = page<QWidget>(*dialog, "ClusterTransformPPImpl");
  ASSERT_NE(transforms, nullptr);
  chooseTransform(*transforms, 2);
  relativeTo(*transforms, "rbWorld_");
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"11", "2", "10"}));
  // The page keeps its old numbers until the instance itself is reported changed. That report
  // rebuilds the list, so transform 0 is current while World stays chosen: 1 + 20 along x, 0, and
  // the plinth's 4 along z.
  ASSERT_EQ(stand_.setPosition(Maths::Vec3<float>(20, 0, 0)), 0u);
  tool()->onObjectChanged(stand_);
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"11", "2", "10"})) << "a group's change is not read";
  tool()->onObjectChanged(rig_);
  EXPECT_EQ(textsOf(*transforms, kPositions), (QStringList{"21", "0", "4"})) << "its own change is: transform 0";
  dialog->close();
  settle();

  // The animation bears the instance's own name, "arm rig"; nothing else here ties the two
  // together. The first dialog is closed before this, so the tabs checked next belong to one
  // opened with the animation in place.
  J::Animation swing = J::Animation::create("arm rig", database_);
  ASSERT_TRUE(swing.valid());
  ASSERT_EQ(swing.addSegment("wave", 0.0f, 1.0f), 0u);
  ASSERT_EQ(swing.addSegment("reach", 1.0f, 2.0f), 1u) << "its index";
  dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(rig_));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog).last(), "Animations");
  QWidget* animations = page<QWidget>(*dialog, "CIAnimPPImpl");
  ASSERT_NE(animations, nullptr);
  QComboBox& names = *widget<QComboBox>(*animations, "comboAnimName_");
  // The segments were added as "wave", then "reach", so this order shows that the list is
  // alphabetical after its entry for the whole timeline.
  EXPECT_EQ(itemsOf(names), (QStringList{"<Entire Timeline>", "reach", "wave"}));
  EXPECT_TRUE(names.isEnabled());
  EXPECT_TRUE(widget<QWidget>(*animations, "btnPlay_")->isEnabled());
}

TEST_F(ClusterDialog, AClusterWithoutTransformsShowsNoValues) {
  const J::Cluster empty = J::Cluster::create("bare", database_);
  ASSERT_TRUE(empty.valid());
  JEditor::ClusterTransformPPImpl page(empty, J::Object(), false, nullptr, "transforms", Qt::WindowFlags());
  EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("comboTransform_"))->count(), 0);
  // The form's own text for these labels is 9.99999999, as languageChange sets it, so an empty
  // label is one the page has cleared.
  for (const QString& text : allValues(page)) EXPECT_TRUE(text.isEmpty()) << text;
}

// The comparisons are exact. The factor 57.2957763671875 is the single just below the one nearest
// to 180 / pi (about 57.2957802), so a factor computed afresh and rounded to nearest would fail
// here.
TEST(RadiansToDegrees, MultipliesEachComponentByTheSinglePrecisionFactor) {
  const Maths::Vec3f degrees = JEditor::radiansToDegrees(Maths::Vec3f(1.0f, -0.5f, 0.0f));
  EXPECT_EQ(degrees.x, 57.2957763671875f);
  EXPECT_EQ(degrees.y, -28.64788818359375f);
  EXPECT_EQ(degrees.z, 0.0f);
}

TEST(DegreesToRadians, MultipliesEachComponentByTheSinglePrecisionFactor) {
  const Maths::Vec3f radians = JEditor::degreesToRadians(Maths::Vec3f(1.0f, -2.0f, 0.0f));
  // Multiplying by 1 leaves the factor itself in x, so its bits can be compared; memcpy is the
  // well-defined way to read them.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &radians.x, sizeof bits);
  EXPECT_EQ(bits, 0x3C8EFA35u) << "the nearest single to pi / 180";
  EXPECT_EQ(radians.y, -2.0f * 0.01745329238474369f);
  EXPECT_EQ(radians.z, 0.0f);
}

// A fixture of its own, straight from DialogTest, so the bare form is tested without opening the
// sample or building the arm.
class ClusterTransformForm : public DialogTest {};

TEST_F(ClusterTransformForm, IsNamedAfterItsClassStartsEmptyAndPutsBackItsTextsWithTheMatrixOnItsGrid) {
  JEditor::ClusterTransformPP form(nullptr, nullptr, Qt::WindowFlags());
  EXPECT_EQ(form.objectName(), "ClusterTransformPP");
  EXPECT_EQ(form.windowTitle(), "ClusterTransformPP");
  EXPECT_GE(form.width(), 392);
  EXPECT_GE(form.height(), 453);
  EXPECT_EQ(form.comboTransform_->count(), 0);
  for (QRadioButton* button : {form.rbWorld_, form.rbLocal_, form.rbCluster_}) EXPECT_FALSE(button->isChecked());
  // QButtonGroup gives negative ids to buttons added without one, so 0, 1 and 2 have to be set by
  // the form.
  EXPECT_EQ(form.bgRelative_->id(form.rbWorld_), 0);
  EXPECT_EQ(form.bgRelative_->id(form.rbLocal_), 1);
  EXPECT_EQ(form.bgRelative_->id(form.rbCluster_), 2);

  const QList<QLabel*> values = form.findChildren<QLabel*>(QRegularExpression("^lbl_"));
  // The same 29 labels that allValues() reads; another label whose name starts with lbl_ changes
  // this count.
  ASSERT_EQ(values.size(), 29);
  // The texts and the title are spoiled first, so that finding the form's own afterwards proves
  // languageChange wrote them. Calling it by name through the meta-object also checks that it is
  // still a slot or invokable.
  for (QLabel* label : values) label->setText("1");
  form.gbMatrix_->setTitle("changed");
  ASSERT_TRUE(QMetaObject::invokeMethod(&form, "languageChange"));
  for (QLabel* label : values) EXPECT_EQ(label->text(), "9.99999999") << label->objectName();
  EXPECT_EQ(form.gbMatrix_->title(), "Matrix");

  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      QLayoutItem* cell = form.Layout11->itemAtPosition(row, column);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->widget()->objectName(), QStringLiteral("lbl_m%1%2_").arg(row).arg(column));
    }
  }
}

}  // namespace
}  // namespace JDataTest
