// Particle classes and fx class sequences over the sample database: what their snapshots write back and report
// (loops, packed colours, the texture, the animated radius, the uses of a sequence), their children, copies
// made through the builders, the deletion checks, and deletions undone with the sequences' uses of a class and
// the cuboids' sequence.
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <functional>

#include "common/references.h"
#include "fx_particle/fxcp_data.h"
#include "fx_sequence/fxcseq_data.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/texture.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Vec4 = Maths::Vec4<float>;

// Every test starts from a freshly opened sample database with three added objects: "spark"
// textured with PLANKS, "smoke" without a texture, and "burst" using first "spark", then "smoke".
// Expected lists in the tests depend on these names, on the order of the uses and on their
// numbers, so a change here has to be carried through to them.
class FxClassObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base SetUp only returns from that function and is not a fatal failure, so the
    // macro above lets it through. Without this check the set-up would go on to open a database in
    // a skipped test.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    particles_ = JEditor::findObjectItemBuilder(QStringLiteral("JtFxClassParticle"));
    sequences_ = JEditor::findObjectItemBuilder(QStringLiteral("JtFxClassSequence"));
    ASSERT_NE(particles_, nullptr);
    ASSERT_NE(sequences_, nullptr);
    planks_ = J::Texture::find("PLANKS");
    ASSERT_TRUE(planks_.valid());
    spark_ = J::FxClassParticle::create("spark", database_);
    smoke_ = J::FxClassParticle::create("smoke", database_);
    burst_ = J::FxClassSequence::create("burst", database_);
    ASSERT_TRUE(spark_.valid() && smoke_.valid() && burst_.valid());
    spark_.setTexture(planks_);
    // The first use sets every value and the second leaves range and distribution to their
    // defaults, so usesOf() gives "spark 1 0.25 1" and "smoke 2 0 0".
    burst_.add(J::FxClassUse(spark_, 1.0f, 0.25f, J::FxClass::kGaussian));
    burst_.add(J::FxClassUse(smoke_, 2.0f));
  }

  // The builder has to implement JOIBCreateObject as well, since the result of the cast is
  // dereferenced without a check. SetUp has already ruled out null builders.
  static JEditor::JOIBCreateObject& creator(JEditor::JObjectItemBuilder* builder) {
    return *dynamic_cast<JEditor::JOIBCreateObject*>(builder);
  }
  // Queues the answer for a name dialog that opens later, so it has to be called before the
  // createObject() it is meant for. The lambda keeps only the pointer, so the text must still
  // exist when the dialog appears; string literals do.
  void answerName(const char* name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QString::fromUtf8(name));
      form.accept();
      return form.result();
    });
  }
  static QStringList namesOf(const Utils::Vector<J::Object>& objects) {
    QStringList names;
    for (unsigned int index = 0; index < objects.count(); ++index) names.append(nameOf(objects[index]));
    // Sorted, so that callers compare which objects are listed and not the order in which they
    // were found. Expected lists must therefore be alphabetical, such as "jet" before "spray".
    names.sort();
    return names;
  }
  // Unlike the overload for objects this one keeps the order, because the order of children below
  // a tree item is part of what is tested.
  static QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
    QStringList names;
    for (unsigned int index = 0; index < concepts.count(); ++index) names.append(nameOf(concepts[index].object()));
    return names;
  }
  // The sequence's uses as "class life range distribution".
  static QStringList usesOf(const J::FxClassSequence& sequence) {
    QStringList uses;
    for (unsigned int index = 0; index < sequence.size(); ++index) {
      const J::FxClassUse use = sequence.at(index);
      // Numbers are printed with up to six significant digits, enough to tell a life of 1.0001
      // from 1. The distribution appears as its number: 0 for kUniform, 1 for kGaussian. A use
      // whose class is not valid shows "-" in place of the name.
      uses.append(QStringLiteral("%1 %2 %3 %4")
                      .arg(use.fxClass.valid() ? nameOf(use.fxClass) : QStringLiteral("-"))
                      .arg(use.life)
                      .arg(use.lifeRange)
                      .arg(use.lifeDistribution));
    }
    return uses;
  }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  J::Database database_;
  JEditor::JObjectItemBuilder* particles_ = nullptr;
  JEditor::JObjectItemBuilder* sequences_ = nullptr;
  J::Texture planks_;
  J::FxClassParticle spark_;
  J::FxClassParticle smoke_;
  J::FxClassSequence burst_;
};

TEST_F(FxClassObjects, TheParticleSnapshotWritesWhatDiffersBeyondTheTolerance) {
  using Values = JEditor::FXCData::Values;
  struct Case {
    const char* what;
    std::function<void(JEditor::FXCPData&, Values&)> change;
    // What equals() must say of the changed snapshot against an untouched one. It is not simply
    // the opposite of "written": a frame loop 0.0005 apart counts as unequal and still is not
    // written, while a colour loop equally far apart counts as equal.
    bool equal;
    // Whether write() must report a change and the particle must really differ afterwards.
    bool written;
    // Whether childrenChanged must be emitted. The texture is the particle's only child in the
    // tree, so just the row that clears its name expects the signal.
    bool children;
  };
  // Most rows change a value relative to what was read, so they don't depend on the defaults of a
  // new class. Rows that assign a fixed value, such as 4 rows or end frame 3, only work while a
  // new class starts with something else.
  const Case cases[] = {
      {"nothing", [](auto&, Values&) {}, true, false, false},
      {"frame loop 0.0005 apart", [](auto&, Values& v) { v.frameLoop += 0.0005f; }, false, false, false},
      {"colour loop 0.0005 apart", [](auto&, Values& v) { v.colourLoop += 0.0005f; }, true, false, false},
      {"frame loop beyond the tolerance", [](auto&, Values& v) { v.frameLoop += 0.25f; }, false, true, false},
      {"colour loop beyond it", [](auto&, Values& v) { v.colourLoop += 0.25f; }, false, true, false},
      {"start colour", [](auto&, Values& v) { v.startColour = Maths::Color4b(0xFF204060u); }, false, true, false},
      {"end colour", [](auto&, Values& v) { v.endColour = Maths::Color4b(0x80FFFFFFu); }, false, true, false},
      {"colour interpolation", [](auto&, Values& v) { v.colourInterpolation = J::FxClass::kRandom; }, false, true,
       false},
      {"frame count type", [](auto&, Values& v) { v.frameCountType = J::FxClass::kFrequency; }, false, true, false},
      {"origin within the tolerance", [](auto&, Values& v) { v.origin.y += 0.0008f; }, true, false, false},
      {"extent", [](auto&, Values& v) { v.extent.x += 0.5f; }, false, true, false},
      {"rows", [](auto&, Values& v) { v.rows = 4; }, false, true, false},
      {"end frame", [](auto&, Values& v) { v.endFrame = 3; }, false, true, false},
      {"mass", [](auto&, Values& v) { v.mass += 0.5f; }, false, true, false},
      {"collide", [](auto&, Values& v) { v.collide = !v.collide; }, false, true, false},
      {"blend", [](auto&, Values& v) { v.blend = !v.blend; }, false, true, false},
      {"spring stiffness", [](auto&, Values& v) { v.springStiffness += 1.0f; }, false, true, false},
      {"no texture", [](auto&, Values& v) { v.textureName.clear(); }, false, true, true},
      {"radius delta distribution only", [](auto& p, Values&) { p.radius().deltaDistribution = J::FxClass::kGaussian; },
       false, true, false},
      {"radius initial value 0.0008 apart", [](auto& p, Values&) { p.radius().initial += 0.0008f; }, true, false,
       false},
      {"orientation delta", [](auto& p, Values&) { p.orientation().delta += 0.5f; }, false, true, false},
      {"aspect ratio", [](auto& p, Values&) { p.aspectRatio() += 0.5f; }, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the change, this snapshot serves twice: as the reference for the comparisons
    // and, at the end of the loop, to put the particle back.
    JEditor::FXCPData before;
    before.read(spark_, false);
    JEditor::FXCPData snapshot;
    snapshot.read(spark_, false);
    // Both are passed because radius, orientation and aspect ratio are reached through the
    // snapshot itself, the other properties through values().
    c.change(snapshot, snapshot.values());
    EXPECT_EQ(snapshot.equals(before), c.equal);
    QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(snapshot.write(spark_, false), c.written);
    EXPECT_EQ(children.count(), c.children ? 1 : 0);
    // A second write finds the particle already matching. This also covers differences below the
    // tolerance, which must not be reported again and again.
    EXPECT_FALSE(snapshot.write(spark_, false)) << "nothing left to write";
    JEditor::FXCPData after;
    after.read(spark_, false);
    // Reads the particle afresh to check the object and not just the return value: it equals the
    // old state exactly when nothing was written.
    EXPECT_EQ(after.equals(before), !c.written);
    // All cases share spark_, so it must be restored before the next one. The result is ignored,
    // since there is nothing to restore after a case that wrote nothing.
    before.write(spark_, false);
  }
}

TEST_F(FxClassObjects, ColoursThatPackAlikeAreTheSameColour) {
  spark_.setStartColor(Vec4(0.5f, 0.25f, 0.75f, 1.0f));
  JEditor::FXCPData before;
  before.read(spark_, false);
  // Slightly different floats that fall on the same byte per channel: scaled to 255, 0.5 gives
  // 127.5 and 0.5005 about 127.6, 0.25 gives 63.75 and 0.2502 about 63.8, 0.75 gives 191.25 and
  // 0.7501 about 191.3.
  spark_.setStartColor(Vec4(0.5005f, 0.2502f, 0.7501f, 1.0f));
  // The rest of the test means nothing unless both colours share one packed word, hence an
  // assertion that stops here.
  ASSERT_EQ(Maths::Color4b(spark_.startColor()).value(), before.values().startColour.value()) << "one packed word";
  JEditor::FXCPData after;
  after.read(spark_, false);
  EXPECT_TRUE(after.equals(before));
  // The snapshot holds only the packed colour. Writing it back over a colour that packs alike
  // would replace the finer float values with rounded ones, so the write has to leave the property
  // alone.
  EXPECT_FALSE(before.write(spark_, false));
  EXPECT_FLOAT_EQ(spark_.startColor().x, 0.5005f) << "left as it was";
}

TEST_F(FxClassObjects, ATextureNameThatNoLongerResolvesKeepsTheTexture) {
  JEditor::FXCPData snapshot;
  snapshot.read(spark_, false);
  EXPECT_EQ(snapshot.values().textureName, JEditor::referenceName(planks_));
  // The snapshot refers to the texture by name, as class and object name joined by "$". A name
  // that finds nothing is treated differently from an empty one: it leaves the property untouched
  // and emits no signal.
  snapshot.values().textureName = QStringLiteral("JtTexture$GONE");
  QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
  EXPECT_FALSE(snapshot.write(spark_, false));
  EXPECT_TRUE(spark_.texture() == planks_);
  EXPECT_EQ(children.count(), 0);

  snapshot.values().textureName.clear();
  EXPECT_TRUE(snapshot.write(spark_, false)) << "an empty name still takes the texture away";
  EXPECT_FALSE(spark_.texture().valid());
  // The spy has been watching since before the first write, so a total of one shows that only the
  // removal signalled.
  EXPECT_EQ(children.count(), 1);
}

TEST_F(FxClassObjects, AClassShowsItsStoredTextureAndASequenceEachClassOnce) {
  EXPECT_EQ(namesOf(particles_->children(spark_)), QStringList{"PLANKS"});
  // Created in the transient database, so the texture is valid but not persistent. Such a texture
  // is neither shown as a child nor named in the snapshot, although the particle does use it.
  const J::Texture temporary = J::Texture::create(nullptr, 1, J::Database::transient());
  ASSERT_TRUE(temporary.valid() && !temporary.isPersistent());
  spark_.setTexture(temporary);
  EXPECT_EQ(particles_->children(spark_).count(), 0u);
  JEditor::FXCPData snapshot;
  snapshot.read(spark_, false);
  EXPECT_TRUE(snapshot.values().textureName.isEmpty());

  // The uses are now spark, smoke, spark. The children follow the first appearance of each class,
  // which gives spark, smoke.
  burst_.add(J::FxClassUse(spark_, 3.0f));
  EXPECT_EQ(namesOf(sequences_->children(burst_)), (QStringList{"spark", "smoke"})) << "spark once";
  const Utils::Ref<JEditor::TreeItem> item = sequences_->createConceptItem(burst_);
  EXPECT_TRUE(item->expandable());
  EXPECT_EQ(item->typeText(), "FxClassSequence");
  EXPECT_TRUE(particles_->createConceptItem(smoke_)->expandable()) << "also without a texture";
  for (const Utils::Ref<JEditor::TreeItem>& shown : {item, particles_->createConceptItem(spark_)}) {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = shown->contextMenu(&menu);
    QStringList texts;
    // Separators are recorded as "-", so the comparison covers the grouping of the menu as well as
    // its entries and their order.
    for (QAction* action : menu.actions()) texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"Properties", "-", "Delete", "Duplicate", "Relocate"})) << shown->typeText();
  }
}

TEST_F(FxClassObjects, TheSequenceSnapshotWritesItsUsesAndSignalsOnce) {
  using Uses = std::vector<JEditor::FXCSeqData::Use>;
  struct Case {
    const char* what;
    std::function<void(Uses&)> change;
    // The complete list of uses expected in the sequence after the write, in the format of
    // usesOf(), and not just the changed one.
    QStringList written;
  };
  const QString spark = JEditor::referenceName(spark_);
  // A life only 0.0001 apart is written, so uses are compared without the tolerance that particle
  // values get. In the last row the unresolvable use is inserted between the two others and must
  // be dropped on writing, leaving the sequence as it was.
  const Case cases[] = {
      {"the second use's range only", [](Uses& u) { u[1].lifeRange = 0.5f; },
       {"spark 1 0.25 1", "smoke 2 0.5 0"}},
      {"a life 0.0001 apart", [](Uses& u) { u[0].life += 0.0001f; }, {"spark 1.0001 0.25 1", "smoke 2 0 0"}},
      {"one use more", [&spark](Uses& u) { u.push_back({spark, 4.0f, 0.0f, J::FxClass::kUniform}); },
       {"spark 1 0.25 1", "smoke 2 0 0", "spark 4 0 0"}},
      {"one use less", [](Uses& u) { u.erase(u.begin()); }, {"smoke 2 0 0"}},
      {"a class whose name no longer resolves",
       [](Uses& u) { u.insert(u.begin() + 1, {QStringLiteral("JtFxClassParticle$gone"), 5.0f}); },
       {"spark 1 0.25 1", "smoke 2 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JEditor::FXCSeqData before;
    before.read(burst_, false);
    JEditor::FXCSeqData snapshot;
    snapshot.read(burst_, false);
    c.change(snapshot.uses());
    EXPECT_FALSE(snapshot.equals(before));
    // Has to be worked out before the write. It is false only for the unresolvable class: the
    // snapshot differs from the reference, yet what can be written equals what is there, so no
    // change and no signal are expected.
    const bool changes = usesOf(burst_) != c.written;
    QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(snapshot.write(burst_, false), changes);
    EXPECT_EQ(children.count(), changes ? 1 : 0);
    EXPECT_EQ(usesOf(burst_), c.written);
    EXPECT_FALSE(snapshot.write(burst_, false)) << "nothing left to write";
    // Restores the sequence for the next case, and reports a change only if the case had made one.
    EXPECT_EQ(before.write(burst_, false), changes) << "back as it was";
  }
}

TEST_F(FxClassObjects, CopiesKeepEveryProperty) {
  // Gives properties of several kinds distinct values, colour, frames, physics and dimensions
  // among them, so that one left out of the copying shows up as a difference.
  spark_.setStartColor(Vec4(1.0f, 0.5f, 0.0f, 1.0f));
  spark_.setColorLoop(2.5f);
  spark_.setRows(2);
  spark_.setColumns(4);
  spark_.setEndFrame(7);
  spark_.setFrameInterpType(J::FxClass::kTriangle);
  spark_.setMass(3.0f);
  spark_.setCollide(true);
  spark_.setResist2(0.125f);
  J::FxClass::Dimension<float> radius;
  radius.initial = 0.5f;
  radius.deltaRange = 0.25f;
  radius.deltaDistribution = J::FxClass::kGaussian;
  spark_.setRadius(radius);
  J::FxClass::Dimension<float> orientation;
  orientation.delta = 1.5f;
  spark_.setOrientation(orientation);
  spark_.setAspectRatio(2.0f);
  answerName("spark copy");
  const J::FxClassParticle copy = J::FxClassParticle::cast(creator(particles_).createObject(spark_, J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(nameOf(copy), "spark copy");
  EXPECT_TRUE(copy.texture() == planks_);
  EXPECT_EQ(copy.radius().deltaDistribution, J::FxClass::kGaussian);
  JEditor::FXCPData original;
  original.read(spark_, true);
  // Writing the original's snapshot onto the copy compares all properties the snapshot covers in
  // one go: a return of false means none had to be changed. Texture and radius distribution are
  // also checked directly above.
  EXPECT_FALSE(original.write(copy, true)) << "every property is the original's already";

  answerName("burst copy");
  const J::FxClassSequence sequence = J::FxClassSequence::cast(creator(sequences_).createObject(burst_, J::Object()));
  ASSERT_TRUE(sequence.valid());
  EXPECT_EQ(usesOf(sequence), usesOf(burst_));

  answerName("fresh");
  // With a null object in place of the original, the builder makes an empty sequence instead of a
  // copy.
  const J::FxClassSequence fresh = J::FxClassSequence::cast(creator(sequences_).createObject(J::Object(), J::Object()));
  ASSERT_TRUE(fresh.valid());
  EXPECT_EQ(fresh.size(), 0u);
  // No answer was queued for this name dialog, so it counts as cancelled and the builder returns
  // an invalid object.
  EXPECT_FALSE(creator(sequences_).createObject(J::Object(), J::Object()).valid()) << "cancelled";
}

TEST_F(FxClassObjects, DeletionChecksListTheSequencesOnceAndTheCuboids) {
  J::FxClassSequence trail = J::FxClassSequence::create("trail", database_);
  trail.add(J::FxClassUse(smoke_, 1.0f));
  // Using "smoke" twice is deliberate: "trail" must still be listed once for it.
  trail.add(J::FxClassUse(smoke_, 2.0f));
  const J::FxClassParticle lonely = J::FxClassParticle::create("lonely", database_);
  struct Case {
    J::Object object;
    JEditor::JObjectItemBuilder* builder;
    QStringList listed;
  };
  J::FxSourceCuboid spray = J::FxSourceCuboid::create("spray", database_);
  J::FxSourceCuboid jet = J::FxSourceCuboid::create("jet", database_);
  J::FxSourceCuboid other = J::FxSourceCuboid::create("other", database_);
  spray.setFxClassSequence(burst_);
  jet.setFxClassSequence(burst_);
  // This cuboid uses a different sequence and must therefore stay out of the list for "burst".
  other.setFxClassSequence(trail);
  const Case cases[] = {
      {smoke_, particles_, {"burst", "trail"}},
      {spark_, particles_, {"burst"}},
      {lonely, particles_, {}},
      {burst_, sequences_, {"jet", "spray"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.object).toStdString());
    Utils::Vector<J::Object> affected;
    QString reason;
    // Being in use does not forbid the deletion: the check succeeds with an empty reason and only
    // reports which objects are affected. Nothing is deleted here, so the cases can share their
    // objects.
    EXPECT_TRUE(creator(c.builder).canDestroy(c.object, affected, reason));
    EXPECT_EQ(namesOf(affected), c.listed);
    EXPECT_TRUE(reason.isEmpty());
  }
}

TEST_F(FxClassObjects, UndoingAClassDeletionGivesTheSequencesTheirUsesBack) {
  J::FxClassSequence trail = J::FxClassSequence::create("trail", database_);
  // "spark" sits at positions 1 and 2 here and at position 0 in "burst", with different lives and
  // distributions, so the undo has to put each use back in its place with its own values.
  trail.add(J::FxClassUse(smoke_, 1.5f));
  trail.add(J::FxClassUse(spark_, 0.5f, 0.125f, J::FxClass::kGaussian));
  trail.add(J::FxClassUse(spark_, 2.0f));
  const QStringList burstUses = usesOf(burst_);
  const QStringList trailUses = usesOf(trail);
  tool()->onObjectLifetime(J::Object(), true);

  ASSERT_TRUE(tool()->deleteObject(spark_, 0, 0));
  EXPECT_FALSE(J::FxClassParticle::find("spark").valid());
  EXPECT_TRUE(burst_.valid() && trail.valid()) << "the sequences stay";
  ASSERT_GE(history().undoCount(), 1);
  // A single undo has to bring back the class, its texture and the uses in both sequences.
  history().undo();
  const J::FxClassParticle back = J::FxClassParticle::find("spark");
  ASSERT_TRUE(back.valid());
  EXPECT_TRUE(back.texture() == planks_);
  EXPECT_EQ(usesOf(burst_), burstUses);
  EXPECT_EQ(usesOf(trail), trailUses);
  // usesOf() compares names only. This checks that the restored use refers to the very object
  // found under the name.
  EXPECT_TRUE(trail.at(1).fxClass == back);

  history().redo();
  EXPECT_FALSE(J::FxClassParticle::find("spark").valid());
  // Deleting through redo must record the uses as well as the first deletion did, or this second
  // undo would bring back the class without them.
  history().undo();
  EXPECT_EQ(usesOf(trail), trailUses) << "again after a redo";
}

TEST_F(FxClassObjects, UndoingASequenceDeletionGivesTheCuboidsTheirSequenceBack) {
  J::FxSourceCuboid spray = J::FxSourceCuboid::create("spray", database_);
  J::FxSourceCuboid jet = J::FxSourceCuboid::create("jet", database_);
  spray.setFxClassSequence(burst_);
  jet.setFxClassSequence(burst_);
  // Recorded before the deletion, because the undo must restore the sequence's own content and not
  // only the cuboids' references to it.
  const QStringList uses = usesOf(burst_);
  tool()->onObjectLifetime(J::Object(), true);

  ASSERT_TRUE(tool()->deleteObject(burst_, 0, 0));
  EXPECT_FALSE(J::FxClassSequence::find("burst").valid());
  EXPECT_TRUE(spray.valid() && jet.valid()) << "the cuboids stay";
  history().undo();
  const J::FxClassSequence back = J::FxClassSequence::find("burst");
  ASSERT_TRUE(back.valid());
  EXPECT_EQ(usesOf(back), uses);
  // Two cuboids share the sequence, so restoring the reference of just one of them would not be
  // enough.
  EXPECT_TRUE(spray.fxClassSequence() == back);
  EXPECT_TRUE(jet.fxClassSequence() == back);
}

}  // namespace
}  // namespace JDataTest
