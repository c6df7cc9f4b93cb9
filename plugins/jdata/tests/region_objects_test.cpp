// Regions over the sample scene with the region fixture: the row's menu; creation over a table (from the tree,
// from a source, under a group, cancelled) and clones with their logged errors; the snapshot's box written
// beyond the tolerance only; the visualiser's plain box for a user mark, its handles at three sizes, the lit
// handle, a drag past the opposite face, a drag that changes nothing, a read-only region deaf to the pointer;
// the hide and show steps of the active mark, none for an instance hidden before; a drag cut short by the
// instance's deletion or its file's close; the rebuilds a colour asks for; the preferences and their page.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <functional>

#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/rgba_picker.h"
#include "jserver/database.h"
#include "menu_entries.h"
#include "prefs_pages.h"
#include "region/region_data.h"
#include "region/region_handles.h"
#include "region_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

using JEditor::RegionHandles;

// The box the fixture's region has before a test alters it. Each face lies one half from the
// origin, so the expected handle positions below can be read straight off it. A half is exact in a
// float, which is why many checks can compare with a tolerance of zero.
const Maths::Box3f kUnitBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

// Two lookups are needed because the plain combo box sits inside the ClassCombo. The dialog must
// hold both widgets, as the results are used directly.
QComboBox& geomEntries(QDialog& dialog) {
  return *dialog.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(
      QStringLiteral("combo_"));
}

class RegionObjects : public RegionScene {
 protected:
  JEditor::JObjectItemBuilder* builder() { return JEditor::findObjectItemBuilder(QStringLiteral("JtRegion")); }
  // The builder offers creation through a separate interface, so this is a cast across its bases.
  // It gives null for a builder that does not implement creation.
  JEditor::JOIBCreateObject* creator() { return dynamic_cast<JEditor::JOIBCreateObject*>(builder()); }
  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // The prerequisite dialog accepts with the name.
  void answerName(const QString& name) {
    // The handler runs later, when the dialog opens, so it holds its own copy of the name. A form
    // without the name field is still accepted.
    prompter_->answerForm([name](QDialog& form) {
      if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"))) edit->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }
  void activate() { JEditor::getController()->setActiveObject(regionBox()); }
  // An invalid instance as the active object means that nothing is active, which ends the handle
  // mode.
  void deactivate() { JEditor::getController()->setActiveObject(J::Instance()); }
  // How often the scene-data tool announced the instance changed while the call ran.
  int instanceAnnouncements(const std::function<void()>& call) {
    // The spy is connected just before the call and dies with this function, so announcements from
    // the set-up or from later checks are not counted.
    QSignalSpy spy(tool(), &JEditor::JData::objectChanged);
    call();
    // The tool sends the signal for other objects too, so those whose first argument is not the
    // region's instance are left out.
    return static_cast<int>(std::count_if(spy.begin(), spy.end(), [](const QList<QVariant>& arguments) {
      return arguments.at(0).value<J::Object>() == regionBox();
    }));
  }
  // Hovers the handle, presses on it, moves in steps to the pixel and lets go.
  void drag(unsigned int handle, const QPoint& to) {
    // A visualiser must be up before this is called. The start pixel is read once, before the
    // press, because the handle moves along with the drag, and one pick serves both the hover and
    // the press.
    JEditor::RegionVisualiser* shown = visualiser();
    const QPoint from = handlePixel(handle);
    J::RayInfo hit = pickAt(layerPoint(from));
    shown->onMouseOver(pointerAt(layerPoint(from)), true, &hit);
    shown->onButtonPress(pointerAt(layerPoint(from)), &hit);
    // Multiplying before dividing makes the fourth step land exactly on the target. For an offset
    // of -150 it gives -150 * 4 / 4 = -150, while dividing first would round -37.5 to a whole
    // pixel and end 2 pixels off.
    for (int step = 1; step <= 4; ++step) shown->onPosition(pointerAt(layerPoint(from + (to - from) * step / 4)));
    shown->onButtonRelease(pointerAt(layerPoint(to)));
  }
};

TEST_F(RegionObjects, TheMenuEndsWithRelocateAfterDeleteAndDuplicate) {
  const Utils::Ref<JEditor::TreeItem> item = builder()->createConceptItem(region());
  QMenu menu;
  // What the menu call hands back is kept in a local so that it is still held while the entries
  // are read.
  const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
  const QStringList texts = entries(menu);
  // The comparison starts at "Properties", so entries ahead of it are free to differ, but one
  // added after "Relocate" fails the test.
  EXPECT_EQ(texts.mid(texts.indexOf("Properties")),
            (QStringList{"Properties", "-", "Delete", "Duplicate", "Relocate"}));
  EXPECT_TRUE(builder()->children(region()).count() == 0);
  EXPECT_EQ(creator()->createPrefix(J::Group::classType()), "instance of ");
  EXPECT_TRUE(creator()->canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(creator()->canCreateUnder(J::Zone::classType()));
  EXPECT_TRUE(dynamic_cast<JEditor::JOIBGeom*>(builder())->canBeInstancedBy(J::Instance::classType()));
  EXPECT_FALSE(dynamic_cast<JEditor::JOIBGeom*>(builder())->canBeInstancedBy(J::PortalInstance::classType()));
}

// One row of the creation table. The source and the parent are functions, not objects, so they are
// looked up when their case runs and not when the table is built.
struct CreationCase {
  const char* label;
  // The source and the parent handed to the builder.
  std::function<J::Object()> source;
  std::function<J::Object()> parent;
  // How the dialog is answered; true to accept.
  bool accept;
  // The name is typed into the form and also used to look for a region afterwards. For the
  // instance it is the instance's name, so no region may be found under it. In the cancelled case
  // nothing is typed and it serves the lookup alone.
  const char* name;
  // What comes of it: a region of that box and the source's flags, an instance of R1, or nothing.
  enum Outcome { kNewRegion, kCopy, kInstance, kNothing } outcome;
};

TEST_F(RegionObjects, CreationMakesARegionACopyAnInstanceOrNothing) {
  // The box and the collider flag are changed first, through a handle to the fixture's own region,
  // so that a copy left at the values of a fresh region cannot pass.
  J::Region source = region();
  source.setBox(Maths::Box3f(-1, -2, -3, 1, 2, 3));
  source.setCollider(true);
  const CreationCase cases[] = {
      {"from the tree", [] { return J::Object(); }, [] { return J::Object(); }, true, "fresh",
       CreationCase::kNewRegion},
      {"with a source", [] { return J::Object(region()); }, [] { return J::Object(); }, true, "R1 copy",
       CreationCase::kCopy},
      {"under a group", [] { return J::Object(); }, [] { return J::Object(J::Group::find("R1 place")); }, true,
       "R1 again", CreationCase::kInstance},
      {"cancelled", [] { return J::Object(); }, [] { return J::Object(); }, false, "never", CreationCase::kNothing},
  };
  for (const CreationCase& each : cases) {
    SCOPED_TRACE(each.label);
    const QString name = QString::fromUtf8(each.name);
    const bool accept = each.accept;
    const bool instance = each.outcome == CreationCase::kInstance;
    // Cancelling returns before a field is touched. Otherwise the name is set first, then the
    // geometry if an instance is wanted, and only then is the form accepted.
    prompter_->answerForm([name, accept, instance](QDialog& form) {
      if (!accept) return int(QDialog::Rejected);
      // The form may carry more than one field of this name, so the text goes into each one found.
      for (QLineEdit* edit : form.findChildren<QLineEdit*>(QStringLiteral("edtName_"))) edit->setText(name);
      if (instance) {
        QComboBox& geoms = geomEntries(form);
        const int at = geoms.findText(QStringLiteral("R1"));
        geoms.setCurrentIndex(at);
        // Setting the index from code does not make Qt send the signals for a user's choice, so
        // both are sent by hand. Without them a form that listens for the choice would not learn
        // that R1 was picked.
        emit geoms.activated(at);
        emit geoms.textActivated(QStringLiteral("R1"));
      }
      form.accept();
      return int(QDialog::Accepted);
    });
    // Taken before the creation, as a 0 or 1 for that name, so that the cancelled case can show
    // that the answer did not change.
    const int regionsBefore = J::Region::find(each.name).valid() ? 1 : 0;
    const J::Object made = creator()->createObject(each.source(), each.parent());
    switch (each.outcome) {
      case CreationCase::kNewRegion: {
        const J::Region fresh = J::Region::cast(made);
        ASSERT_TRUE(fresh.valid());
        EXPECT_EQ(nameOf(fresh), name);
        EXPECT_TRUE(fresh.box().equal(Maths::Box3f(0, 0, 0, 0, 0, 0), 0.0f)) << "the empty box at the origin";
        EXPECT_TRUE(creator()->showPropertiesOnCreate()) << "its properties are opened at once";
        break;
      }
      case CreationCase::kCopy: {
        const J::Region copy = J::Region::cast(made);
        ASSERT_TRUE(copy.valid());
        EXPECT_EQ(nameOf(copy), name);
        EXPECT_TRUE(copy.box().equal(source.box(), 0.0f));
        EXPECT_TRUE(copy.collider());
        // These two flags are compared with the source's present values and not with constants, so
        // the check holds whatever the fixture gave them.
        EXPECT_EQ(copy.intersectable(), source.intersectable());
        EXPECT_EQ(copy.boundsEvent(), source.boundsEvent());
        break;
      }
      case CreationCase::kInstance: {
        const J::Instance placed = J::Instance::cast(made);
        ASSERT_TRUE(placed.valid());
        // The instance must refer to the existing region itself, not to a copy with an equal box.
        EXPECT_TRUE(placed.geom() == region());
        EXPECT_TRUE(placed.group() == J::Group::find("R1 place"));
        EXPECT_FALSE(J::Region::find(each.name).valid()) << "no new region";
        break;
      }
      case CreationCase::kNothing:
        EXPECT_FALSE(made.valid());
        EXPECT_EQ(J::Region::find(each.name).valid() ? 1 : 0, regionsBefore);
        break;
    }
  }
}

TEST_F(RegionObjects, ANewRegionFromTheToolOpensItsProperties) {
  answerName("opened");
  const J::Object made = tool()->createObject(QStringLiteral("JtRegion"), J::Object(), J::Object(), nullptr, false);
  ASSERT_TRUE(made.valid());
  bool open = false;
  // The creation call returns the object and not the dialog, so the dialog is looked for among the
  // application's top-level widgets. It counts when it shows the very object made and is visible.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(widget);
    open = open || (dialog && dialog->object() == made && dialog->isVisible());
  }
  EXPECT_TRUE(open);
}

TEST_F(RegionObjects, ACloneCopiesTheBoxUnderAFreeNameAndLogsWhyItCannot) {
  auto* cloner = dynamic_cast<JEditor::JOIBCloneAsset*>(builder());
  ASSERT_NE(cloner, nullptr);
  const J::Database database = J::Database::find(region());
  // The region that holds the name has a box unlike the source's, so a clone that wrote over it
  // would be noticed.
  J::Region taken = J::Region::create("R2", Maths::Box3f(0, 0, 0, 2, 2, 2), database);
  ASSERT_TRUE(taken.valid());

  // A name already in use gives an invalid result and an error line. It neither picks another name
  // nor replaces the holder.
  EXPECT_FALSE(cloner->clone(region(), QStringLiteral("R2"), database).valid());
  EXPECT_TRUE(log_->mentions(log_->errors->lines, "Can't clone region - a region called 'R2' already exists"));
  EXPECT_TRUE(taken.box().equal(Maths::Box3f(0, 0, 0, 2, 2, 2), 0.0f)) << "the existing region as it was";

  EXPECT_FALSE(cloner->clone(J::Group::find("R1 place"), QStringLiteral("R3"), database).valid());
  EXPECT_TRUE(log_->mentions(log_->errors->lines, "Can't clone object 'R1 place' - it is not a region."));
  // The log still holds the lines of the two refusals above, so silence is shown by an unchanged
  // count and not by an empty log.
  const size_t logged = log_->errors->lines.size();
  EXPECT_FALSE(cloner->clone(J::Object(), QStringLiteral("R3"), database).valid());
  EXPECT_EQ(log_->errors->lines.size(), logged) << "an invalid source says nothing";

  const J::Region clone = J::Region::cast(cloner->clone(region(), QStringLiteral("R3"), database));
  ASSERT_TRUE(clone.valid());
  EXPECT_EQ(nameOf(clone), "R3");
  EXPECT_TRUE(clone.box().equal(kUnitBox, 0.0f));
  EXPECT_EQ(clone.intersectable(), region().intersectable());
  // The clone took the new name while the source kept its own.
  EXPECT_EQ(nameOf(region()), "R1");
}

TEST_F(RegionObjects, TheSnapshotWritesABoxBeyondTheToleranceOnlyAndThenResetsTheInstanceBoxesOnce) {
  JEditor::RegionData within;
  // The snapshot holds the unit box from here on. The region is then changed behind its back, and
  // each write tries to bring the region back to the snapshot.
  within.read(region(), false);
  EXPECT_TRUE(within.box().equal(kUnitBox, 0.0f));
  J::Region(region()).setBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5009f, 0.5f, 0.5f));
  // Starts as true so that the false expected below can come only from the write.
  bool changed = true;
  // The region's max x is 0.5009 against 0.5 in the snapshot. The difference of 0.0009 is within
  // the tolerance, so the write returns false, leaves 0.5009 in place and does not touch the
  // instance.
  EXPECT_EQ(instanceAnnouncements([&] { changed = within.write(region(), false); }), 0) << "no reset";
  EXPECT_FALSE(changed);
  EXPECT_FLOAT_EQ(region().box().max.x, 0.5009f) << "not written";

  J::Region(region()).setBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 2.0f, 0.5f, 0.5f));
  // Now max x is 2.0 against 0.5, well beyond the tolerance. The write puts 0.5 back, returns true
  // and resets the instance's box, which shows as a single announcement.
  EXPECT_EQ(instanceAnnouncements([&] { changed = within.write(region(), false); }), 1) << "one reset";
  EXPECT_TRUE(changed);
  EXPECT_TRUE(region().box().equal(kUnitBox, 0.0f));
  EXPECT_TRUE(regionBox().box().equal(kUnitBox, 1e-6f)) << "the instance took the box again";

  JEditor::RegionData other;
  other.read(region(), false);
  // A second snapshot read after the write matches the first. Once max x is 0.6, a difference of
  // 0.1, the two count as different.
  EXPECT_TRUE(other.equals(within));
  J::Region(region()).setBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.6f, 0.5f, 0.5f));
  other.read(region(), false);
  EXPECT_FALSE(other.equals(within));
}

TEST_F(RegionObjects, AUserMarkShowsOnlyThePlainBoxAndIgnoresThePointer) {
  // The mark is set directly, without making the instance active, and that is what selects the
  // plain box instead of the handles.
  marks().visualise(true, 0, J::Geom(region()), regionBox());
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->handleMode());
  EXPECT_TRUE(shown->parts().handleGroups.empty());
  EXPECT_TRUE(shown->parts().quadInstances.empty());
  ASSERT_TRUE(shown->parts().boxMesh.valid());
  EXPECT_TRUE(shown->parts().boxMesh.box().equal(kUnitBox, 1e-6f));
  EXPECT_EQ(shown->markers().count(), 1u);
  EXPECT_FALSE(tool()->isHidden(regionBox())) << "the instance stays";
  J::RayInfo hit = pickAt(aim(Vec3(1.1f, 0.0f, 3.5f)));
  // A whole gesture is sent, with a move of 50 pixels between press and release, so a drag begun
  // by mistake would alter the box or leave a handle lit.
  shown->onMouseOver(pointerAt(Vec2(0, 0)), true, &hit);
  shown->onButtonPress(pointerAt(Vec2(0, 0)), &hit);
  shown->onPosition(pointerAt(Vec2(-50, 0)));
  shown->onButtonRelease(pointerAt(Vec2(-50, 0)));
  EXPECT_EQ(shown->hovered(), RegionHandles::kNone);
  EXPECT_TRUE(region().box().equal(kUnitBox, 0.0f));
}

TEST_F(RegionObjects, TheHandlesTakeTheirSizeFromTheStepAndStandOnTheFaces) {
  activate();
  struct Size {
    int step;
    float factor;
  };
  // The two ends and the middle of the step's range, with the factor each should give: one fifth,
  // one and five.
  for (const Size& size : {Size{-10, 0.2f}, Size{0, 1.0f}, Size{10, 5.0f}}) {
    SCOPED_TRACE(size.step);
    setDhSize(size.step);
    JEditor::RegionVisualiser* shown = visualiser();
    ASSERT_NE(shown, nullptr);
    // The shaft's length. At step 10 it is 0.05 * 5 = 0.25, so the tip lies at 1.375 * 0.25 =
    // 0.34375 and the half width is 0.1875 * 0.25 = 0.046875. At step -10 the tip is at 0.01375.
    const float s = 0.05f * size.factor;
    // The run time keeps a mesh's vertices to the millimetre.
    const float stored = 6e-4f;
    // The arrow is modelled along its own +x with its base at zero. The tolerance is a little over
    // half a millimetre: a tip at 0.01375 may be kept as 0.014, which is 0.00025 off.
    const Maths::Box3f arrow = shown->parts().unselHandleMesh.box();
    EXPECT_NEAR(arrow.max.x, 1.375f * s, stored) << "the shaft, then the head of 0.375 times it";
    EXPECT_NEAR(arrow.max.y, 0.1875f * s, stored);
    EXPECT_NEAR(arrow.min.x, 0.0f, stored);
    EXPECT_TRUE(shown->parts().selHandleMesh.box().equal(arrow, 1e-6f));
  }
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_EQ(shown->parts().handleGroups.size(), 6u);
  ASSERT_EQ(shown->parts().quadInstances.size(), 6u);
  // This is the order of the handle numbers throughout: +x, -x, +y, -y, +z, -z. The drags in the
  // other tests rely on handle 0 being +x and handle 2 being +y.
  const Vec3 faces[] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
  for (unsigned int handle = 0; handle < 6; ++handle) {
    SCOPED_TRACE(handle);
    const J::Group group = shown->parts().handleGroups[handle];
    EXPECT_TRUE(group.position(J::Group()).equals(faces[handle], 1e-6f));
    // Subtracting the transformed origin removes the group's position and leaves the direction its
    // +x is turned to. Doubling the face's centre gives the unit vector to compare with: (0, -0.5,
    // 0) becomes (0, -1, 0).
    const Vec3 tip = JEditor::MathsHelpers::worldPos(Vec3(1, 0, 0), group) -
                     JEditor::MathsHelpers::worldPos(Vec3(0, 0, 0), group);
    EXPECT_TRUE(tip.equals(faces[handle] * 2.0f, 1e-5f)) << "the arrow points out of its face";
    EXPECT_FALSE(shown->parts().selHandles[handle].visible()) << "unlit";
    EXPECT_TRUE(shown->parts().unselHandles[handle].visible());
    // The quads take no part in picking, so a ray aimed at a handle cannot end on a face.
    EXPECT_FALSE(shown->parts().quadInstances[handle].intersectable());
    // Each quad is flat along its own x, as the arrow's x points out of the face. Hence the same
    // dimensions (0, 1, 1) are expected for the six faces of the unit box.
    EXPECT_TRUE(shown->parts().quadMeshes[handle].box().dimensions().equals(Vec3(0, 1, 1), 1e-6f))
        << "the quad covers its face";
  }
}

TEST_F(RegionObjects, AChangeOfTheSceneScaleRebuildsTheHandlesAtTheNewSize) {
  activate();
  const Utils::Ref<JEditor::PluginManager> plugins = JEditor::Manager::instance()->pluginManager();
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  // Kept to show that the rebuild destroys the old mesh: the handle turns invalid instead of
  // pointing at a resized one.
  const J::Mesh before = visualiser()->parts().unselHandleMesh;
  scale->setScale(4.0f);
  const J::Mesh after = visualiser()->parts().unselHandleMesh;
  EXPECT_FALSE(before.valid()) << "made anew";
  // The scale multiplies the plain size: 4 * 1.375 * 0.05 = 0.275 at step 0.
  EXPECT_NEAR(after.box().max.x, 4.0f * 1.375f * 0.05f, 6e-4f);
  // Puts back the scale of 1 that the other size checks reckon with.
  scale->setScale(1.0f);
}

TEST_F(RegionObjects, HoveringLightsOneHandleAndAPressOnAnotherLightsThatOne) {
  setDhSize(10);
  activate();
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  const auto& parts = shown->parts();
  J::RayInfo hit;
  // The hit is made up instead of picked, so the test names the handle directly and does not
  // depend on where it lies on the screen.
  hit.hit = true;
  hit.instance = parts.unselHandles[2];
  shown->onMouseOver(pointerAt(Vec2(0, 0)), true, &hit);
  EXPECT_EQ(shown->hovered(), 2u);
  for (unsigned int handle = 0; handle < 6; ++handle) {
    EXPECT_EQ(parts.selHandles[handle].visible(), handle == 2) << handle;
    EXPECT_EQ(parts.unselHandles[handle].visible(), handle != 2) << handle;
  }
  // This names the lit twin of handle 4, which is hidden at this moment. The lit and the unlit
  // instance of a handle both lead to the same number.
  hit.instance = parts.selHandles[4];
  shown->onButtonPress(pointerAt(Vec2(0, 0)), &hit);
  EXPECT_EQ(shown->hovered(), 4u) << "the router tells of the pointer per visualiser, not per handle";
  EXPECT_FALSE(parts.selHandles[2].visible());
  EXPECT_TRUE(parts.selHandles[4].visible());
  shown->onButtonRelease(pointerAt(Vec2(0, 0)));
  // The false says that the pointer has left. The hit still names handle 4, yet nothing may stay
  // lit.
  shown->onMouseOver(pointerAt(Vec2(0, 0)), false, &hit);
  EXPECT_EQ(shown->hovered(), RegionHandles::kNone);
  EXPECT_TRUE(std::none_of(parts.selHandles.begin(), parts.selHandles.end(), [](const J::Instance& i) {
    return i.visible();
  }));
}

TEST_F(RegionObjects, DraggingThePlusXFacePastTheMinusXFaceLeavesAFlatBoxInOneStep) {
  setDhSize(10);
  activate();
  ASSERT_NE(visualiser(), nullptr);
  const int steps = history().undoCount();
  int resets = 0;
  // The target is worked out from the handle's pixel before the drag begins. 150 pixels to the
  // left is far enough to pass the opposite face.
  resets = instanceAnnouncements([&] { drag(0, handlePixel(0) - QPoint(150, 0)); });
  const Maths::Box3f flat = region().box();
  // The dragged face stops at its opposite, so max x equals min x at -0.5 and the box never turns
  // inside out.
  EXPECT_FLOAT_EQ(flat.max.x, -0.5f) << "stopped at the -x face";
  EXPECT_FLOAT_EQ(flat.min.x, -0.5f);
  EXPECT_TRUE(flat.max.y == 0.5f && flat.max.z == 0.5f && flat.min.y == -0.5f && flat.min.z == -0.5f);
  EXPECT_EQ(history().undoCount(), steps + 1);
  // The number of resets during the moves is left open. What matters is that the instance has the
  // final box, checked next.
  EXPECT_GE(resets, 1);
  EXPECT_TRUE(regionBox().box().equal(flat, 1e-6f));
  JEditor::RegionVisualiser* shown = visualiser();
  // The +y handle sits at the middle of its face. With x running from -0.5 to -0.5 that middle is
  // -0.5, hence (-0.5, 0.5, 0).
  EXPECT_TRUE(shown->parts().handleGroups[2].position(J::Group()).equals(Vec3(-0.5f, 0.5f, 0), 1e-5f))
      << "the other handles placed anew at the release";
  history().undo();
  EXPECT_TRUE(region().box().equal(kUnitBox, 1e-6f));
  EXPECT_TRUE(visualiser()->parts().handleGroups[0].position(J::Group()).equals(Vec3(0.5f, 0, 0), 1e-5f))
      << "the handles follow the undo";
}

TEST_F(RegionObjects, OnlyTheDraggedHandleMovesUntilTheReleasePlacesAllAnew) {
  setDhSize(10);
  activate();
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  const auto& parts = shown->parts();
  // Kept as an identity: the same mesh during the moves shows that the quads were left alone, a
  // different one after the release that they were built anew.
  const J::Mesh quad = parts.quadMeshes[2];
  const QPoint from = handlePixel(0);
  J::RayInfo hit = pickAt(layerPoint(from));
  shown->onMouseOver(pointerAt(layerPoint(from)), true, &hit);
  shown->onButtonPress(pointerAt(layerPoint(from)), &hit);
  shown->onPosition(pointerAt(layerPoint(from + QPoint(20, 0))));
  const float reached = region().box().max.x;
  // Makes sure that the 20 pixels really moved the face, by more than 0.1. Otherwise the checks on
  // what waits would hold without a drag.
  ASSERT_GT(reached, 0.6f);
  EXPECT_NEAR(parts.handleGroups[0].position(J::Group()).x, reached, 1e-5f) << "the dragged handle follows";
  EXPECT_TRUE(parts.handleGroups[2].position(J::Group()).equals(Vec3(0, 0.5f, 0), 1e-6f)) << "the others wait";
  EXPECT_TRUE(parts.quadMeshes[2] == quad) << "and so do the quads";
  shown->onButtonRelease(pointerAt(layerPoint(from + QPoint(20, 0))));
  // The middle of the new x range. If the face reached 0.7, the +y handle moves to (0.7 - 0.5) / 2
  // = 0.1.
  EXPECT_NEAR(parts.handleGroups[2].position(J::Group()).x, (reached - 0.5f) / 2.0f, 1e-5f);
  EXPECT_FALSE(parts.quadMeshes[2] == quad);
  // The quad's own y runs along the box's x here, so its length is max x plus one half: 0.7 would
  // give 1.2.
  EXPECT_NEAR(parts.quadMeshes[2].box().dimensions().y, reached + 0.5f, 1e-3f) << "the +y quad spans the new x";
}

TEST_F(RegionObjects, ADragThatChangesNothingAddsNoStepAndResetsNoBoxes) {
  setDhSize(10);
  activate();
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  const int steps = history().undoCount();
  const QPoint at = handlePixel(0);
  J::RayInfo hit = pickAt(layerPoint(at));
  // A press and a release on the same pixel with no move between them. The box ends as it began,
  // so the release must not record a step or reset the instance.
  EXPECT_EQ(instanceAnnouncements([&] {
              shown->onMouseOver(pointerAt(layerPoint(at)), true, &hit);
              shown->onButtonPress(pointerAt(layerPoint(at)), &hit);
              shown->onButtonRelease(pointerAt(layerPoint(at)));
            }),
            0);
  EXPECT_EQ(history().undoCount(), steps);
  EXPECT_TRUE(region().box().equal(kUnitBox, 0.0f));
}

TEST_F(RegionObjects, TheActiveMarkHidesTheInstanceAndShowsItAgainEachAStep) {
  const int steps = history().undoCount();
  activate();
  // The hide goes through the tool and is recorded, so it can be undone like a user's own. Leaving
  // the active state records the show as a second step instead of removing the first.
  EXPECT_TRUE(tool()->isHidden(regionBox()));
  EXPECT_EQ(history().undoCount(), steps + 1) << "a hide step";
  deactivate();
  EXPECT_FALSE(tool()->isHidden(regionBox()));
  EXPECT_EQ(history().undoCount(), steps + 2) << "a show step";
}

TEST_F(RegionObjects, AnInstanceHiddenBeforeStaysHiddenAndTheMarkAddsNoStep) {
  tool()->setVisibility(regionBox(), false, 0);
  // Counted after the user's hide, so that its own step is not mistaken for one of the mark's.
  const int steps = history().undoCount();
  activate();
  ASSERT_NE(visualiser(), nullptr);
  deactivate();
  EXPECT_TRUE(tool()->isHidden(regionBox())) << "the user's hide stays";
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(RegionObjects, TheInstanceOrTheRegionDeletedInTheMiddleOfADragTakesTheVisualiserAndAddsNoPropertyStep) {
  setDhSize(10);
  // Functions again, because the objects are deleted and brought back between the rounds and must
  // be looked up anew. The second round relies on the undo at the end of the first.
  const std::function<J::Object()> goners[] = {[] { return J::Object(regionBox()); },
                                               [] { return J::Object(region()); }};
  for (const auto& goner : goners) {
    SCOPED_TRACE(nameOf(goner()));
    activate();
    JEditor::RegionVisualiser* shown = visualiser();
    ASSERT_NE(shown, nullptr);
    // Copied out before the deletion, since the visualiser is gone afterwards and its parts can no
    // longer be asked.
    const J::Group handleGroup = shown->parts().handleGroups[0];
    const QPoint from = handlePixel(0);
    J::RayInfo hit = pickAt(layerPoint(from));
    shown->onMouseOver(pointerAt(layerPoint(from)), true, &hit);
    shown->onButtonPress(pointerAt(layerPoint(from)), &hit);
    shown->onPosition(pointerAt(layerPoint(from + QPoint(20, 0))));
    ASSERT_GT(region().box().max.x, 0.6f);
    // Counted in mid-drag, with the box already changed but no release sent. A step for the
    // unfinished drag would make the difference 2 instead of 1.
    const int steps = history().undoCount();
    ASSERT_TRUE(tool()->deleteObject(goner(), 0, 0));
    EXPECT_EQ(visualiser(), nullptr);
    EXPECT_FALSE(handleGroup.valid()) << "the handles went with the visualiser";
    EXPECT_EQ(history().undoCount(), steps + 1) << "the deletion's step alone";
    history().undo();
    ASSERT_TRUE(regionBox().valid());
    // The active mark had hidden the instance before the deletion, yet one undo brings it back
    // shown and visible.
    EXPECT_FALSE(tool()->isHidden(regionBox())) << "back with its own flags";
    EXPECT_TRUE(regionBox().visible());
  }
}

TEST_F(RegionObjects, ClosingTheFileInTheMiddleOfADragTakesTheVisualiser) {
  setDhSize(10);
  activate();
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  const QPoint from = handlePixel(0);
  J::RayInfo hit = pickAt(layerPoint(from));
  shown->onMouseOver(pointerAt(layerPoint(from)), true, &hit);
  shown->onButtonPress(pointerAt(layerPoint(from)), &hit);
  shown->onPosition(pointerAt(layerPoint(from + QPoint(20, 0))));
  const J::Group handleGroup = shown->parts().handleGroups[0];
  bool closed = true;
  // The file closes with the button still down, so the visualiser has to go without a release to
  // end the drag.
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  EXPECT_FALSE(handleGroup.valid()) << "the handles went with the visualiser";
  EXPECT_TRUE(log_->errors->lines.empty());
}

TEST_F(RegionObjects, AColourChangeRebuildsOnlyTheModeThatUsesIt) {
  activate();
  JEditor::RegionVisualiser* active = visualiser();
  ASSERT_NE(active, nullptr);
  // One unlit handle stands for the whole build. If it is the same instance after a colour change,
  // nothing was rebuilt; a rebuild replaces it and makes this one invalid.
  const J::Instance handle = active->parts().unselHandles[0];
  // The inactive box's colour belongs to the plain box, which is not drawn in the handle mode.
  setColour(JEditor::kInactiveBox, 0x80112233u);
  EXPECT_TRUE(active->parts().unselHandles[0] == handle) << "nothing rebuilt";
  setColour(JEditor::kSelHandle, 0xFF445566u);
  EXPECT_FALSE(active->parts().unselHandles[0] == handle);
  EXPECT_FALSE(handle.valid());
  // The active mark has to end first, so that the mark set next comes up as the plain box. The two
  // colours then swap roles.
  deactivate();

  marks().visualise(true, 0, J::Geom(region()), regionBox());
  JEditor::RegionVisualiser* plain = visualiser();
  ASSERT_NE(plain, nullptr);
  const J::Mesh box = plain->parts().boxMesh;
  setColour(JEditor::kActiveBox, 0x80778899u);
  EXPECT_TRUE(plain->parts().boxMesh == box);
  setColour(JEditor::kInactiveBox, 0x80AABBCCu);
  EXPECT_FALSE(plain->parts().boxMesh == box);
  EXPECT_FALSE(box.valid());
  // The rebuild replaces the marker instead of adding a second one beside the old.
  EXPECT_EQ(plain->markers().count(), 1u);
}

TEST_F(RegionObjects, ThePreferencesReadTheirFiveKeysAndThePageAppliesTheWidgetsValues) {
  const Utils::Ref<JEditor::PropertyBag> defaults = prefs_->write();
  // Starts at 1 so that the default of 0 must come from the bag.
  int step = 1;
  ASSERT_TRUE(defaults->getInt("DragHandleSize", step));
  EXPECT_EQ(step, 0);
  const char* keys[] = {"RVCInactiveBox", "RVCActiveBox", "RVCUnselHandle", "RVCSelHandle"};
  // In the order of the keys above, which is also the order of the page's combo box.
  const unsigned int colours[] = {0x80FFD523u, 0x80FDB841u, 0xFFC0C000u, 0xFFFFFF00u};
  for (int index = 0; index < 4; ++index) {
    Maths::Color4b colour;
    ASSERT_TRUE(defaults->getColour(keys[index], colour)) << keys[index];
    EXPECT_EQ(colour.value(), colours[index]) << keys[index];
  }
  const Utils::Ref<JEditor::PropertyBag> stored = JEditor::PropertyBag::create();
  stored->setInt("DragHandleSize", -4);
  stored->setColour("RVCSelHandle", Maths::Color4b(0xFF010203u));
  // A key that the preferences do not know, stored among the known ones, must not disturb the
  // reading.
  stored->setInt("Other", 3);
  prefs_->read(stored);
  Maths::Color4b read;
  ASSERT_TRUE(prefs_->write()->getInt("DragHandleSize", step));
  EXPECT_EQ(step, -4);
  ASSERT_TRUE(prefs_->write()->getColour("RVCSelHandle", read));
  EXPECT_EQ(read.value(), 0xFF010203u);

  // The page is made after the reading, so its widgets should start from the step -4 and the first
  // colour in the list.
  const Utils::Ref<JEditor::PrefsPage> page = prefs_->createPage();
  EXPECT_EQ(page->title(), "Region Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/regionvispref.html");
  QWidget* widget = page->widget();
  auto* slider = widget->findChild<QSlider*>(QStringLiteral("sliderDhSize_"));
  auto* number = widget->findChild<QLabel*>(QStringLiteral("lblNumDhSize_"));
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  ASSERT_TRUE(slider && number && combo && picker);
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(slider->value(), -4);
  EXPECT_EQ(number->text(), "-4");
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(2), "Unselected Handle");
  EXPECT_EQ(picker->value().value(), 0x80FFD523u);
  // Changed while the first row is chosen. Switching rows must first keep this value for the
  // inactive box and then load the selected handle's colour into the picker.
  picker->setValue(Maths::Color4b(0x80010101u));
  combo->setCurrentIndex(3);
  // Setting the index does not send this signal, which Qt keeps for a user's choice, so it is sent
  // by hand.
  emit combo->activated(3);
  EXPECT_EQ(picker->value().value(), 0xFF010203u) << "the selected handle's colour";
  slider->setValue(7);
  EXPECT_EQ(number->text(), "7");
  // The label follows the slider at once, but the step and the colours are looked for in the
  // preferences after this call.
  page->apply();
  ASSERT_TRUE(prefs_->write()->getInt("DragHandleSize", step));
  EXPECT_EQ(step, 7);
  ASSERT_TRUE(prefs_->write()->getColour("RVCInactiveBox", read));
  EXPECT_EQ(read.value(), 0x80010101u) << "the colour left in the picker before the switch";
}

// The same scene with read access, under which the visualiser reports itself read-only. It still
// builds its handles and quads.
class ReadOnlyRegion : public RegionScene {
 protected:
  const char* access() const override { return "read"; }
};

TEST_F(ReadOnlyRegion, DrawsTheHandlesAndIgnoresThePointer) {
  setDhSize(10);
  JEditor::getController()->setActiveObject(regionBox());
  JEditor::RegionVisualiser* shown = visualiser();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->readOnly());
  EXPECT_EQ(shown->parts().handleGroups.size(), 6u);
  EXPECT_EQ(shown->parts().quadInstances.size(), 6u);
  // A made-up hit squarely on handle 0, with a point on it. In a writable scene such a hit would
  // light the handle, so the lack of a reaction comes from the access and not from a miss.
  J::RayInfo hit;
  hit.hit = true;
  hit.instance = shown->parts().unselHandles[0];
  hit.point = onHandle(0);
  shown->onMouseOver(pointerAt(Vec2(0, 0)), true, &hit);
  EXPECT_EQ(shown->hovered(), JEditor::RegionHandles::kNone);
  EXPECT_FALSE(shown->parts().selHandles[0].visible());
  const int steps = JEditor::Manager::instance()->historyManager()->undoCount();
  shown->onButtonPress(pointerAt(aim(hit.point)), &hit);
  // A move of one whole unit along x. A drag taken up by mistake would show plainly against the
  // zero tolerance below, or as an extra step in the history.
  shown->onPosition(pointerAt(aim(hit.point + Vec3(1, 0, 0))));
  shown->onButtonRelease(pointerAt(aim(hit.point + Vec3(1, 0, 0))));
  EXPECT_TRUE(region().box().equal(kUnitBox, 0.0f));
  EXPECT_EQ(JEditor::Manager::instance()->historyManager()->undoCount(), steps);
}

}  // namespace
}  // namespace JDataTest
