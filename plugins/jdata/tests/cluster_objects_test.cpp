// Clusters and cluster instances in the scene-data tree over the sample database with the cluster fixture:
// the cluster instance's menu, copies and new ones, the cluster's root transforms below it, a transform's
// text with its design name and markups, its sub-transforms and geometries kept over a repopulate, the
// transform menu found through the cluster instance above, the sub-tree marking, and the marks a deleted
// cluster instance takes with it.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include "cluster/cluster_builder.h"
#include "cluster/cluster_transform_item.h"
#include "cluster_fixture.h"
#include "cluster_instance/cluster_instance_builder.h"
#include "cluster_instance/cluster_instance_data.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/camera_layer.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "menu_entries.h"
#include "scene_tree_support.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

constexpr char kRig[] = "J Data/hall/plinth/rig/frame";
// The text of transform 0's row: its index, then the design name from its fact, then its markups.
// It also serves as one step of a row path.
constexpr char kWheel[] = "0, name:wheel, markup: front, rear";

// The search starts from the named NamePR because a form can hold several, each with a line edit
// of the same object name, as the group and instance names of the pick form do.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

class ClusterObjects : public SceneTree {
 protected:
  // The database is kept because the fixture is built into it, and it must be open by then.
  void SetUp() override {
    SceneTree::SetUp();
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    ASSERT_TRUE(ClusterFixture::build(database_));
  }

  JEditor::ClusterInstanceBuilder& builder() { return JEditor::ClusterInstanceBuilder::instance(); }
  JEditor::VisManagerImpl& marks() { return *dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager()); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // A visualisee made on the spot is enough to ask for a mark, since the manager matches by
  // instance and index. The result is 0 when there is none.
  int transformMarks(unsigned int index) {
    return marks().marks(JEditor::ClusterTransformVisualisee(ClusterFixture::rig(), index));
  }
  int boxMarks(const char* mesh, unsigned int index) {
    return marks().marks(
        JEditor::ClusterGeomBoxVisualisee(J::Geom::cast(J::Mesh::find(mesh)), ClusterFixture::rig(), index));
  }
  // The geometry's own mark and the mark of its box are separate entries, although both are named
  // by the same mesh, instance and transform.
  int geomMarks(const char* mesh, unsigned int index) {
    return marks().marks(
        JEditor::ClusteredGeomVisualisee(J::Geom::cast(J::Mesh::find(mesh)), ClusterFixture::rig(), index));
  }

  J::Database database_;
};

TEST_F(ClusterObjects, TheClusterInstanceOffersEveryStandardEntryAndTheClusterOnlyPropertiesAndRelocate) {
  // Only the first four entries and the last are pinned to their places; the others are merely
  // looked for, so an entry added in the middle does not break the test. The cluster's own short
  // menu is compared whole.
  const QStringList instanceMenu = menuMarkingDisabledOf(*builder().createConceptItem(ClusterFixture::rig()));
  EXPECT_EQ(instanceMenu.mid(0, 4), (QStringList{"Properties", "-", "Delete", "Duplicate"}));
  EXPECT_TRUE(instanceMenu.contains("Relocate"));
  EXPECT_TRUE(instanceMenu.contains("Mark"));
  EXPECT_EQ(instanceMenu.last(), "Cluster frame") << "the cluster's own menu";

  const QStringList clusterMenu =
      menuMarkingDisabledOf(*JEditor::ClusterBuilder::instance().createConceptItem(ClusterFixture::frame()));
  EXPECT_EQ(clusterMenu, (QStringList{"Properties", "-", "Relocate"}));
}

TEST_F(ClusterObjects, TheTreeShowsTheRootTransformsAndTransformZerosChildrenAndGeometries) {
  EXPECT_EQ(childTexts(row("J Data/hall/plinth/rig")), (QStringList{"frame"}));
  // Transform 1 is missing here because it has a parent; it appears under transform 0, ahead of
  // the geometries. "CRATE" shows up twice in the tree, as one mesh on the two transforms 0 and 2.
  EXPECT_EQ(childTexts(row(kRig)), (QStringList{kWheel, "2"}));
  EXPECT_EQ(childTexts(row(QStringLiteral("%1/%2").arg(kRig, kWheel))), (QStringList{"1", "CRATE", "rail"}));
  EXPECT_EQ(childTexts(row(QStringLiteral("%1/%2/1").arg(kRig, kWheel))), (QStringList{"bolt"}));
  EXPECT_EQ(childTexts(row(QStringLiteral("%1/2").arg(kRig))), (QStringList{"CRATE"}));

  JEditor::TreeItem& wheel = itemOf(row(QStringLiteral("%1/%2").arg(kRig, kWheel)));
  EXPECT_EQ(wheel.typeText(), "Transform");
  EXPECT_EQ(wheel.toolTip(), "Transform within a cluster. Expand to see sub-transforms and attached Geoms");
  EXPECT_EQ(wheel.textColour(), QColor(0, 0, 0));
  // Made straight from the cluster, without a row in the tree: the text needs only the cluster and
  // the index.
  const Utils::Ref<JEditor::ClusterTransformItem> plain(new JEditor::ClusterTransformItem(ClusterFixture::frame(), 2));
  EXPECT_EQ(plain->text(), "2") << "no name, no markup";
}

TEST_F(ClusterObjects, ARepopulateAfterAGeometryLeftItsTransformDeletesOnlyItsRow) {
  QTreeWidgetItem* wheelRow = row(QStringLiteral("%1/%2").arg(kRig, kWheel));
  ASSERT_NE(wheelRow, nullptr);
  QTreeWidgetItem* sub = row(QStringLiteral("%1/%2/1").arg(kRig, kWheel));
  QTreeWidgetItem* crate = row(QStringLiteral("%1/%2/CRATE").arg(kRig, kWheel));
  ASSERT_TRUE(sub && crate);
  // The row of "rail" is not fetched above, since its pointer would dangle once the populate
  // deletes the row. The other two pointers are compared afterwards to show that their rows were
  // kept.
  J::Mesh::find("rail").destroy();
  itemOf(wheelRow).populate();
  EXPECT_EQ(childTexts(wheelRow), (QStringList{"1", "CRATE"}));
  EXPECT_EQ(row(QStringLiteral("%1/%2/1").arg(kRig, kWheel)), sub) << "kept, not made again";
  EXPECT_EQ(row(QStringLiteral("%1/%2/CRATE").arg(kRig, kWheel)), crate);
}

TEST_F(ClusterObjects, ATransformWithoutAClusterInstanceAboveHasAnEmptyMenuAndItsSlotsDoNothing) {
  // The item has no parent in a tree, so there is no cluster instance for it to find, and a mark
  // needs one. The slot is called directly because the empty menu offers no way to it.
  const Utils::Ref<JEditor::ClusterTransformItem> alone(new JEditor::ClusterTransformItem(ClusterFixture::frame(), 0));
  EXPECT_TRUE(menuMarkingDisabledOf(*alone).isEmpty());
  alone->onVisualiseHierarchy();
  EXPECT_EQ(marks().entryCount(), 0);
}

TEST_F(ClusterObjects, MarkTreeMarksExactlyTheSubTreeWithItsBoxesAndGeometries) {
  JEditor::TreeItem& wheel = itemOf(row(QStringLiteral("%1/%2").arg(kRig, kWheel)));
  EXPECT_EQ(menuMarkingDisabledOf(wheel), (QStringList{"Mark", "Mark tree"}));
  trigger(wheel, "Mark tree");
  using Mark = JEditor::VisManagerImpl;
  EXPECT_EQ(transformMarks(0), Mark::kOrdinaryMark);
  EXPECT_EQ(transformMarks(1), Mark::kOrdinaryMark);
  EXPECT_EQ(transformMarks(2), 0) << "outside the sub-tree";
  for (const auto& [mesh, index] : {std::pair{"CRATE", 0u}, {"rail", 0u}, {"bolt", 1u}}) {
    SCOPED_TRACE(mesh);
    EXPECT_EQ(boxMarks(mesh, index), Mark::kOrdinaryMark);
    EXPECT_EQ(geomMarks(mesh, index), Mark::kOrdinaryMark);
  }
  EXPECT_EQ(boxMarks("CRATE", 2), 0);
  // Counted from the fixture: transforms 0 and 1, plus a box and a geometry mark for each of
  // "CRATE", "rail" and "bolt", give 2 + 3 + 3 = 8.
  EXPECT_EQ(marks().entryCount(), 8) << "two transforms, three boxes, three geometries";

  // Without the sub-tree flag only transform 1 and what hangs on it are unmarked. The later call
  // for the whole sub-tree then meets transform 1 already unmarked and must still end with no
  // entries.
  JEditor::markTransform(false, ClusterFixture::rig(), 1, false);
  EXPECT_EQ(transformMarks(1), 0);
  EXPECT_EQ(boxMarks("bolt", 1), 0);
  EXPECT_EQ(transformMarks(0), Mark::kOrdinaryMark) << "its parent stays";
  JEditor::markTransform(false, ClusterFixture::rig(), 0, true);
  EXPECT_EQ(marks().entryCount(), 0);
}

TEST_F(ClusterObjects, AClusterInstanceDeletedWhileMarkedTakesEveryTransformMarkWithIt) {
  JEditor::markTransform(true, ClusterFixture::rig(), 0, true);
  JEditor::markTransform(true, ClusterFixture::rig(), 2, false);
  marks().visualise(true, 1, ClusterFixture::rig(), 2);
  // The sub-tree of 0 gives 8 entries, and transform 2 adds 3: itself, the box of its "CRATE" and
  // that geometry. The active mark on 2 joins the entry already there and adds none.
  ASSERT_EQ(marks().entryCount(), 11);
  ASSERT_TRUE(tool()->deleteObject(ClusterFixture::rig(), 0, 0));
  EXPECT_FALSE(ClusterFixture::rig().valid());
  EXPECT_EQ(marks().entryCount(), 0);
  history().undo();
  // Looked up by name again, because the undo makes a new instance in place of the deleted one.
  const J::ClusterInstance back = ClusterFixture::rig();
  ASSERT_TRUE(back.valid()) << "the snapshot makes it again";
  EXPECT_EQ(back.geom(), ClusterFixture::frame());
  EXPECT_EQ(back.group(), group("plinth"));
}

TEST_F(ClusterObjects, ADuplicateShowsTheSameClusterInTheSourcesGroupWithItsFlags) {
  J::ClusterInstance rig = ClusterFixture::rig();
  // The two flags get opposite values, so a copy that mixed them up would be noticed.
  rig.setCollider(true);
  rig.setLightable(false);
  // The answer is set before the call that opens the form, because the form is run and closed
  // within createObject.
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText("rig2");
    form.accept();
    return int(QDialog::Accepted);
  });
  // The group passed in differs from the source's on purpose, to show which of the two the copy
  // follows.
  const J::ClusterInstance copy = J::ClusterInstance::cast(builder().createObject(rig, group("viewpoint")));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(nameOf(copy), "rig2");
  EXPECT_EQ(copy.geom(), ClusterFixture::frame());
  EXPECT_EQ(copy.group(), group("plinth")) << "not the parent passed in";
  EXPECT_TRUE(copy.collider());
  EXPECT_FALSE(copy.lightable());

  EXPECT_TRUE(builder().canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(builder().canCreateUnder(J::Zone::classType()));
  const Utils::Vector<JEditor::JObjectItemBuilder*> offered =
      JEditor::InstanceBuilderBase::geomBuildersFor(J::ClusterInstance::classType());
  ASSERT_EQ(offered.count(), 1u);
  EXPECT_EQ(offered[0]->name(), "JtCluster");
}

TEST_F(ClusterObjects, TheSnapshotMakesFindsAndDeletesTheClusterInstanceByName) {
  JEditor::ClusterInstanceData data;
  // The snapshot has to be read while the instance lives. After the destroy it is the only record
  // from which create can restore the name, the cluster and the group.
  data.read(ClusterFixture::rig(), false);
  EXPECT_EQ(data.find(), ClusterFixture::rig());
  data.destroy();
  EXPECT_FALSE(ClusterFixture::rig().valid());
  const J::ClusterInstance made = J::ClusterInstance::cast(data.create());
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(made.geom(), ClusterFixture::frame());
  EXPECT_EQ(made.group(), group("plinth"));
}

TEST_F(ClusterObjects, APickMakesAGroupThenAClusterInstanceOfTheChosenClusterAsOneUndoStep) {
  // The pick is filled in by hand, as if a ray had hit the instance "crate", so the test needs no
  // view to cast one.
  J::RayInfo pick;
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Maths::Vec3<float>(1.0f, 0.5f, 2.0f);
  QStringList offered;
  prompter_->answerForm([&offered](QDialog& form) {
    auto* types = form.findChild<QComboBox*>(QStringLiteral("comboGeomType_"));
    // If the type box is missing the list stays empty, and the comparison after the call fails
    // instead of the form's answer crashing.
    for (int index = 0; types && index < types->count(); ++index) offered.append(types->itemText(index));
    nameEdit(form, "groupName_").setText("stand");
    nameEdit(form, "instName_").setText("stand rig");
    QComboBox& clusters = *form.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(
        QStringLiteral("combo_"));
    const int frame = clusters.findText("frame");
    clusters.setCurrentIndex(frame);
    // Setting the index in code sends neither signal, so both are sent here as they would be after
    // a user's choice.
    emit clusters.activated(frame);
    emit clusters.textActivated("frame");
    form.accept();
    return int(QDialog::Accepted);
  });
  const J::ClusterInstance made = J::ClusterInstance::cast(builder().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(offered, QStringList{"Cluster"}) << "clusters only";
  EXPECT_EQ(nameOf(made), "stand rig");
  EXPECT_EQ(nameOf(made.group()), "stand");
  EXPECT_EQ(made.geom(), ClusterFixture::frame());
  // The new group and the instance in it form a single step, so one undo has to remove both.
  ASSERT_EQ(history().undoCount(), 1);
  history().undo();
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(J::ClusterInstance::find("stand rig").valid());
}

TEST_F(ClusterObjects, ADesignNameTheDataShellStatesAndTheStoredMarkupsShowAfterAReopen) {
  // The fixture is built through the engine, past the editor's own commands, so the editor is told
  // of the change before Save All.
  tool()->markChanged(ClusterFixture::rig());
  ASSERT_TRUE(files().saveAll());
  bool closed = true;
  // The files are closed before the data shell writes to the same one, and reopened below so that
  // the tree shows what is stored there, not what the editor held.
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  // The number at the end of the relation is the transform's index: 2 here, as 0 in the fixture.
  // The name "axle" therefore shows on transform 2, which has no markups to follow it.
  const JkitTesting::CommandOutcome let =
      runJds(folder_.path(), "rw sample.j -c 'let JtCluster$frame _Tools_ClusterIdx_2 axle'");
  ASSERT_EQ(let.status, 0) << let.output;
  openProject(path("level.jep"));
  EXPECT_EQ(childTexts(row(kRig)), (QStringList{kWheel, "2, name:axle"}));
}

}  // namespace
}  // namespace JDataTest
