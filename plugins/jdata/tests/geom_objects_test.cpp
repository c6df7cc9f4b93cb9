// The bases the geometry families share, over the sample database: the seven flags of a geometry's snapshot,
// which instance classes show which geometry, the destroy check that takes a geometry's instances with it,
// the order and equality of the geometry visualisees and the visualiser their builder makes, and the
// geometry visualiser in its two modes (a marker group under the instance's group, extra geometries on a
// cluster transform) with its duplicate warning, its unplug around a save and its end when the instance goes.
#include <algorithm>
#include <functional>
#include <utility>

#include "geom/can_destroy_geom.h"
#include "geom/geom_data.h"
#include "geom/geom_visualiser.h"
#include "geom/instance_classes.h"
#include "jejwidgets/geom_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/list.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// A geometry snapshot that finds, makes and destroys nothing.
class PlainGeomData : public JEditor::GeomData {
 public:
  // The tests pass their objects straight to read and write, so these overrides can be empty; what
  // is tested is the flag handling of the base class.
  J::Object create() override { return {}; }
  J::Object find() override { return {}; }
  void destroy() override {}
};

// The visualiser of the tests' region builder: one white box marker, and the add open to the tests.
class BoxMarkers : public JEditor::GeomVisualiser {
 public:
  BoxMarkers(JEditor::VisType type, JEditor::Visualisee* visualisee) : GeomVisualiser(type, visualisee) {
    // Added in the constructor, so each visualiser starts with exactly one marker. The tests rely
    // on that when they take markers()[0] and expect one instance in the marker group.
    addGeom(makeBox());
  }
  using GeomVisualiser::addGeom;
  using GeomVisualiser::removeGeom;

  static J::Mesh makeBox() {
    // The mesh is made in the transient database, apart from the sample that the tests save and
    // export.
    J::Mesh box = J::Mesh::create(nullptr, J::Database::transient());
    box.addBox(Maths::Box3f(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f), JEditor::VisHelpers::uniformShader(0xFFFFFFFFu));
    return box;
  }
};

// Regions as a geometry class with a visualiser of its own.
class RegionMarks : public JEditor::GeomBuilder {
 public:
  QString name() override { return QStringLiteral("JtRegion"); }
  QString label() override { return QStringLiteral("Region"); }
  // Ties the builder to regions: a visualiser asked for on a region comes from here, which is why
  // the tests can cast it to BoxMarkers.
  unsigned int classType() override { return J::Region::classType(); }
  Utils::Ref<JEditor::Visualiser> createVisualiser(JEditor::VisType type, JEditor::Visualisee& visualisee) override {
    return Utils::Ref<JEditor::Visualiser>(new BoxMarkers(type, &visualisee));
  }
};

class GeomObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    // Registered before anything is visualised, since the tests count on regions getting their
    // markers from this builder.
    JEditor::Manager::instance()->pluginManager()->registerBuilder(&regions_);
    region_ = J::Region::create("trigger", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_);
    ASSERT_TRUE(region_.valid());
    shown_ = placeRegion("trigger zone");
  }

  J::Instance placeRegion(const char* name) {
    const J::Instance made = J::Instance::create(name, region_, group("plinth"), database_);
    // Creating the instance on the server doesn't tell the editor; this notice announces it as
    // made.
    tool()->onObjectLifetime(made, true);
    return made;
  }
  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  BoxMarkers* markersOf(const J::Geom& geom, const J::Instance& instance) {
    // The result is null both when nothing is visualised and when the visualiser is of another
    // class. The pointer is borrowed from the manager and must not be used once the marks are
    // switched off.
    return dynamic_cast<BoxMarkers*>(marks().findVisualiser(geom, instance).get());
  }
  // The instances of the stored file as the data shell exports them.
  QString exported() {
    // Each call overwrites the same file. The double quotes in the command keep a folder path with
    // spaces in one piece.
    const std::string out = folder_.file("exported.jml");
    const JkitTesting::CommandOutcome run = runJds(folder_.path(), "r sample.j -c 'exportXML \"" + out + "\"'");
    EXPECT_EQ(run.status, 0) << run.output;
    return QString::fromUtf8(bytesOf(QString::fromStdString(out)));
  }
  int warnings(const char* text) const {
    // Counts the lines that contain the text, not the occurrences within a line.
    return static_cast<int>(
        std::count_if(log_->warnings->lines.begin(), log_->warnings->lines.end(),
                      [text](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  RegionMarks regions_;
  J::Database database_;
  J::Region region_;
  J::Instance shown_;
};

TEST_F(GeomObjects, TheSnapshotReadsAndWritesTheSevenFlagsAndOnlyThoseThatDiffer) {
  using Flags = JEditor::GeomData::Flags;
  // A row flips one flag through the server's own setter and names, as a pointer to member, the
  // field of the snapshot that has to follow.
  struct Case {
    const char* what;
    std::function<void(J::Geom&)> change;
    bool Flags::*changed;
  };
  const Case cases[] = {
      {"visible", [](J::Geom& g) { g.setVisible(!g.visible()); }, &Flags::visible},
      {"intersectable", [](J::Geom& g) { g.setIntersectable(!g.intersectable()); }, &Flags::intersectable},
      {"collidee", [](J::Geom& g) { g.setCollidee(!g.collidee()); }, &Flags::collidee},
      {"collider", [](J::Geom& g) { g.setCollider(!g.collider()); }, &Flags::collider},
      {"bounds event", [](J::Geom& g) { g.setBoundsEvent(!g.boundsEvent()); }, &Flags::boundsEvent},
      {"lightable", [](J::Geom& g) { g.setLightable(!g.lightable()); }, &Flags::lightable},
      {"disabled", [](J::Geom& g) { g.setDisabled(!g.disabled()); }, &Flags::disabled},
  };
  // The handle refers to the fixture's region itself, so each change below is made on that region.
  J::Geom geom = region_;
  // One flag is set and another cleared before the snapshot, so that both values are seen to be
  // read and not just left at a default.
  geom.setDisabled(true);
  geom.setIntersectable(false);
  PlainGeomData before;
  before.read(geom, false);
  EXPECT_TRUE(before.flags().disabled);
  EXPECT_FALSE(before.flags().intersectable);
  // write tells whether it changed anything. Written straight back to the object it was read from,
  // the snapshot has nothing to do.
  EXPECT_FALSE(before.write(geom, false)) << "written back unchanged";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    test.change(geom);
    PlainGeomData after;
    after.read(geom, false);
    EXPECT_FALSE(before.equals(after));
    EXPECT_NE(after.flags().*test.changed, before.flags().*test.changed);
    // The first snapshot undoes the flip, so each round starts from the same state. For lightable:
    // flipped, the snapshots differ, write returns true, a new read is equal, and a second write
    // returns false.
    EXPECT_TRUE(before.write(geom, false)) << "the one flag set back";
    after.read(geom, false);
    EXPECT_TRUE(before.equals(after));
    EXPECT_FALSE(before.write(geom, false)) << "nothing left to write";
  }
  PlainGeomData group;
  // A group has no geometry flags, so reading and writing one must pass without touching any.
  group.read(this->group("plinth"), false);
  EXPECT_FALSE(group.write(this->group("plinth"), false)) << "no geometry: nothing beyond the name";
}

TEST_F(GeomObjects, EachGeometryClassIsShownByItsInstanceClassesOnly) {
  const unsigned int instance = J::Instance::classType();
  const unsigned int cluster = J::ClusterInstance::classType();
  const unsigned int sound = J::SoundInstance::classType();
  const unsigned int portal = J::PortalInstance::classType();
  const unsigned int fx = J::FxInstance::classType();
  const unsigned int transition = J::TransitionInstance::classType();
  // Each geometry class is listed with the instance classes that may show it. An empty list means
  // that none does, as for skins and for groups, which are no geometry at all.
  const std::vector<std::pair<unsigned int, std::vector<unsigned int>>> table = {
      {J::Cluster::classType(), {cluster, instance}},
      {J::Sound::classType(), {sound}},
      {J::Skin::classType(), {}},
      {J::Region::classType(), {instance}},
      {J::Portal::classType(), {portal}},
      {J::Mesh::classType(), {instance}},
      {J::LodHolder::classType(), {instance}},
      {J::Transition::classType(), {transition}},
      {J::Light::classType(), {instance}},
      {J::IntersectionMesh::classType(), {instance}},
      {J::FxSourceCuboid::classType(), {fx, instance}},
      {J::Group::classType(), {}},
  };
  for (const auto& [geom, accepted] : table) {
    // Each of the twelve rows is tried against seven classes, 84 pairs in all, so wrongly accepted
    // pairs are caught as well as missing ones. The camera stands in no row and must be refused
    // throughout.
    for (unsigned int kind : {instance, cluster, sound, portal, fx, transition, J::Camera::classType()}) {
      const bool shows = std::find(accepted.begin(), accepted.end(), kind) != accepted.end();
      EXPECT_EQ(JEditor::instanceClassShows(geom, kind), shows) << "geometry " << geom << ", instance " << kind;
    }
  }
}

TEST_F(GeomObjects, DestroyingAGeometryTakesEveryInstanceOfTheSceneWithIt) {
  Utils::Vector<J::Object> affected;
  QString reason;
  // An object that is no geometry is refused with a reason, and nothing is added to the affected
  // list.
  EXPECT_FALSE(JEditor::canDestroyGeom(group("plinth"), affected, reason));
  EXPECT_EQ(reason, "Software error: not a geom.");
  EXPECT_EQ(affected.count(), 0u);

  const J::Instance second = placeRegion("trigger two");
  // Placed under the root of another zone, so that a search limited to the group of the other two
  // would miss it.
  const J::Instance third = J::Instance::create("trigger three", region_, zone("garden").root(), database_);
  tool()->onObjectLifetime(third, true);
  // The refusal above left its text here. Cleared, it shows that a successful check writes no
  // reason.
  reason.clear();
  ASSERT_TRUE(JEditor::canDestroyGeom(region_, affected, reason));
  EXPECT_TRUE(reason.isEmpty());
  ASSERT_EQ(affected.count(), 3u);
  for (const J::Instance& each : {shown_, second, third}) {
    unsigned int at = 0;
    // Only the presence of each instance matters, not its position. Together with the count of
    // three this proves that the list holds these and nothing else.
    EXPECT_TRUE(affected.locate(each, at)) << nameOf(each);
  }
}

TEST_F(GeomObjects, VisualiseesOrderByTypeNameThenHandlesThenIndex) {
  J::Geom low = region_;
  J::Geom high = J::Geom::cast(J::Object::find("CRATE", J::Mesh::classType()));
  ASSERT_TRUE(high.valid());
  // Which handle is smaller is known only at run time, so the two are sorted first; the table
  // below can then rely on low coming before high.
  if (high <= low) std::swap(low, high);
  J::Instance first = shown_;
  J::Instance second = placeRegion("trigger two");
  if (second <= first) std::swap(first, second);
  using JEditor::ClusteredGeomVisualisee;
  using JEditor::InstancedGeomVisualisee;
  using Make = std::function<Utils::Ref<JEditor::Visualisee>()>;
  // Both makers return a function that captures copies and builds a new visualisee on each call.
  // The rows for "the same" thus compare two separate objects with equal contents, not one object
  // with itself.
  const auto instanced = [](const J::Geom& g, const J::Instance& i) {
    return Make([g, i] { return Utils::Ref<JEditor::Visualisee>(new InstancedGeomVisualisee(g, i)); });
  };
  const auto clustered = [](const J::Geom& g, const J::Object& c, unsigned int index) {
    return Make([g, c, index] {
      return Utils::Ref<JEditor::Visualisee>(new ClusteredGeomVisualisee(g, J::ClusterInstance::cast(c), index));
    });
  };
  struct Case {
    const char* what;
    Make a;
    Make b;
    bool equal;
    // less is meant for a before b. In no row does b come before a, which is why the last check of
    // the loop is the same for all of them.
    bool less;
  };
  // Where one key should decide, the later keys point the other way. With the geometry first, low
  // with the second instance still comes before high with the first one; clustered comes before
  // instanced even with the higher geometry and index 9.
  const Case cases[] = {
      {"the same geometry and instance", instanced(low, first), instanced(low, first), true, false},
      {"other instances order by instance", instanced(low, first), instanced(low, second), false, true},
      {"the geometry before the instance", instanced(low, second), instanced(high, first), false, true},
      {"clustered before instanced", clustered(high, second, 9), instanced(low, first), false, true},
      {"clustered, the same", clustered(low, second, 2), clustered(low, second, 2), true, false},
      {"clustered, by index last", clustered(low, second, 1), clustered(low, second, 2), false, true},
      {"clustered, the geometry first", clustered(low, second, 5), clustered(high, first, 0), false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Utils::Ref<JEditor::Visualisee> a = test.a();
    const Utils::Ref<JEditor::Visualisee> b = test.b();
    EXPECT_EQ(*a == *b, test.equal);
    EXPECT_EQ(*b == *a, test.equal);
    EXPECT_EQ(*a < *b, test.less);
    EXPECT_FALSE(*b < *a);
  }
}

TEST_F(GeomObjects, OnlyAGeometryBuilderMakesAGeometrysVisualiser) {
  const J::Instance crate = instance("crate");
  // The sample's crate is an enabled mesh instance, for which an empty reference is expected
  // rather than a visualiser.
  JEditor::InstancedGeomVisualisee enabledMesh(crate.geom(), crate);
  EXPECT_FALSE(enabledMesh.createVisualiser(0)) << "an enabled instance of a mesh gets none";
  const J::Database database = J::Database::find(crate);
  const J::LodHolder holder = J::LodHolder::create("held levels", database);
  const J::Instance held = J::Instance::create("holder", holder, group("plinth"), database);
  // The builder registered for this class isn't derived from GeomBuilder, so the visualisee gets
  // nothing from it even though a builder exists.
  JEditor::InstancedGeomVisualisee plainBuilder(holder, held);
  EXPECT_FALSE(plainBuilder.createVisualiser(0)) << "the holder's builder is no geometry builder";
  // Here a visualiser is really made and is handed the address of its visualisee, so the
  // visualisee lives on the heap under a Ref and not on the stack like the two above.
  Utils::Ref<JEditor::Visualisee> region(new JEditor::InstancedGeomVisualisee(region_, shown_));
  EXPECT_TRUE(dynamic_cast<BoxMarkers*>(region->createVisualiser(0).get()));
}

TEST_F(GeomObjects, AnInstancedGeometrysMarkersLieInAGroupOfTheirOwnUnderTheInstancesGroup) {
  marks().visualise(true, 0, region_, shown_);
  BoxMarkers* markers = markersOf(region_, shown_);
  ASSERT_NE(markers, nullptr);
  EXPECT_TRUE(markers->instanced());
  const J::Group markerGroup = markers->markerGroup();
  ASSERT_TRUE(markerGroup.valid());
  // The marker group hangs beside the instance, under the same parent, and not below the instance
  // itself.
  EXPECT_TRUE(markerGroup.parent() == group("plinth"));
  EXPECT_FALSE(markerGroup.isPersistent());
  ASSERT_EQ(markerGroup.instances().size(), 1u);
  const J::Instance marker = J::Instance::cast(markerGroup.instances().at(0));
  // The way back from a marker to its visualiser: the manager has to know the marker's instance as
  // well as the pair of geometry and instance.
  EXPECT_EQ(marks().visualiser(marker).get(), markers) << "picks on the marker reach its visualiser";

  const J::Geom first = markers->markers()[0];
  // The same handle a second time is refused with one warning; neither the list of markers nor the
  // group may grow.
  markers->addGeom(first);
  EXPECT_EQ(markers->markers().count(), 1u);
  EXPECT_EQ(markerGroup.instances().size(), 1u);
  EXPECT_EQ(warnings("Attempted to add duplicate Geom to GeomVisualiser"), 1);
  // A new mesh of the same shape is no duplicate: what counts is the object, not its contents.
  const J::Mesh second = BoxMarkers::makeBox();
  markers->addGeom(second);
  EXPECT_EQ(markerGroup.instances().size(), 2u);
  markers->removeGeom(second);
  EXPECT_EQ(markerGroup.instances().size(), 1u);
  // Removing the second marker must leave the first one registered, so that it still leads to its
  // visualiser.
  EXPECT_FALSE(marks().visualiser(J::Instance::cast(markerGroup.instances().at(0))).get() == nullptr);

  // Counted from the stored file before the save, while the marker group is already in the scene.
  // An equal count afterwards means the save left the group out.
  const int groupsStored = exported().count(QStringLiteral("<Group "));
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exported().count(QStringLiteral("<Group ")), groupsStored) << "the marker group was never stored";
  // The same handle is back under its parent, so the group was only taken out around the save and
  // not made anew.
  EXPECT_TRUE(markerGroup.parent() == group("plinth")) << "back after the save";
  EXPECT_EQ(markerGroup.instances().size(), 1u);

  marks().visualise(false, 0, region_, shown_);
  EXPECT_FALSE(markerGroup.valid());
  // The handle turning invalid isn't enough: the parent must have no child left over from the
  // marks either.
  EXPECT_EQ(group("plinth").children(0).size(), 0u) << "the marker group is gone from the scene";
}

TEST_F(GeomObjects, AClusteredGeometrysMarkersAreExtrasOnItsTransform) {
  J::Cluster frame = J::Cluster::create("frame", database_);
  // Two transforms are added, and the test marks the second one, index 1, so that an index dropped
  // on the way and taken as 0 would show.
  J::TransformIterator transforms = frame.transforms();
  transforms.add(Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 1, 1), Maths::Quat4f(0, 0, 0, 1));
  transforms.add(Maths::Vec3<float>(0, 1, 0), Maths::Vec3<float>(1, 1, 1), Maths::Quat4f(0, 0, 0, 1), 0);
  ASSERT_EQ(transforms.add(region_), 0u);
  J::ClusterInstance placed = J::ClusterInstance::create("frame", frame, group("plinth"), database_);
  ASSERT_TRUE(placed.valid());
  // Whether the geometry is drawn on the transform: a removal succeeds only then, and is undone.
  const auto attached = [&placed](const J::Geom& geom) {
    // remove returns 0 when the geometry was there. It is then put back at once, so the check can
    // be repeated without changing the scene.
    if (placed.remove(1, geom) != 0) return false;
    placed.add(1, geom);
    return true;
  };

  marks().visualise(true, 0, region_, placed, 1);
  auto* markers = dynamic_cast<BoxMarkers*>(marks().findVisualiser(region_, placed, 1).get());
  ASSERT_NE(markers, nullptr);
  EXPECT_FALSE(markers->instanced());
  // On a cluster the markers hang on the transform itself, so no marker group is made and its
  // handle stays invalid.
  EXPECT_FALSE(markers->markerGroup().valid());
  // A copy of the handle, so that the marker can still be looked for after its visualiser is gone.
  const J::Geom marker = markers->markers()[0];
  EXPECT_TRUE(attached(marker));
  markers->addGeom(marker);
  EXPECT_EQ(warnings("Attempted to add duplicate Geom to GeomVisualiser"), 1);
  EXPECT_TRUE(attached(marker)) << "still once";

  // Unplugging takes the marker off the transform but keeps it in the visualiser's list, which is
  // what replug has to restore from.
  markers->unplug();
  EXPECT_FALSE(attached(marker));
  EXPECT_EQ(markers->markers().count(), 1u) << "still listed";
  markers->replug();
  EXPECT_TRUE(attached(marker));
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(attached(marker)) << "back after the save";

  marks().visualise(false, 0, region_, placed, 1);
  // With the visualiser gone the removal must fail, which shows that the marker didn't stay behind
  // on the transform.
  EXPECT_FALSE(attached(marker));
}

TEST_F(GeomObjects, AnInstanceDeletedWhileItsGeometryIsMarkedTakesTheMarkersFirst) {
  marks().visualise(true, 0, region_, shown_);
  BoxMarkers* markers = markersOf(region_, shown_);
  ASSERT_NE(markers, nullptr);
  // The group's handle is taken before the deletion, because the visualiser behind markers goes
  // with the instance and must not be asked afterwards.
  const J::Group markerGroup = markers->markerGroup();
  ASSERT_TRUE(markerGroup.valid());
  // Messages from the set-up are dropped, so an error found below belongs to the deletion.
  log_->clear();
  ASSERT_TRUE(tool()->deleteObject(shown_));
  EXPECT_FALSE(shown_.valid());
  EXPECT_FALSE(markerGroup.valid()) << "the marker group went with the marks";
  // The manager must have forgotten the pair too, or it would keep a visualiser for an instance
  // that no longer exists.
  EXPECT_FALSE(marks().findVisualiser(region_, shown_));
  EXPECT_TRUE(log_->errors->lines.empty());
  EXPECT_EQ(group("plinth").children(0).size(), 0u) << "nothing of the marks left under the group";
}

}  // namespace
}  // namespace JDataTest
