// Object handles: the class types of the kinds, exact types, casts along the class tree, finds and misses,
// calls on invalid handles, names, destruction, assets, comparison, transient objects and iteration over two
// databases.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "jkstore/store_state.h"
#include "jkworld/camera_instance.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/font.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

class HandlesTest : public JServerTest::DatabaseFixture {
 protected:
  // Collects names in the order of the iteration. Unnamed objects come out as empty strings, so
  // they are still counted.
  std::vector<std::string> namesOf(J::ObjectIterator objects) {
    std::vector<std::string> names;
    for (; objects.valid(); objects.next()) names.push_back(std::string(objects.current().name()));
    return names;
  }
};

TEST(HandleKinds, TheFortyClassTypesAreDistinctAndNotZero) {
  const unsigned int types[] = {
      J::Concept::classType(), J::Font::classType(), J::FxClassSequence::classType(),
      J::FxClassParticle::classType(), J::Clip::classType(), J::Bitmap::classType(), J::Environment::classType(),
      J::Zone::classType(), J::LodHolder::classType(), J::Transition::classType(), J::Mesh::classType(),
      J::Skin::classType(), J::Sound::classType(), J::Cluster::classType(), J::Texture::classType(),
      J::FrameTexture::classType(), J::CameraTexture::classType(), J::Shader::classType(),
      J::Instance::classType(), J::Group::classType(), J::FxSourceCuboid::classType(),
      J::FxInstance::classType(), J::Camera::classType(), J::Microphone::classType(), J::Light::classType(),
      J::ClusterInstance::classType(), J::TransitionInstance::classType(), J::SoundInstance::classType(),
      J::Portal::classType(), J::PortalInstance::classType(), J::Region::classType(), J::Animation::classType(),
      J::AnimationBundle::classType(), J::SimpleSound::classType(), J::AudioEffect::classType(),
      J::IntersectionMesh::classType(), J::Geom::classType(), J::TextureEffect::classType(),
      J::FxClass::classType(), J::FxSource::classType()};
  // A set drops repeats, so two kinds sharing a type would leave it smaller than the array.
  std::set<unsigned int> distinct;
  for (unsigned int type : types) {
    EXPECT_NE(type, 0u);
    distinct.insert(type);
  }
  EXPECT_EQ(distinct.size(), sizeof(types) / sizeof(types[0]));
  // The handle's class type is the very number the world's own class carries, which is how an
  // object's exact kind can be compared with it.
  EXPECT_EQ(J::Camera::classType(), JtCameraInstance::mybrand());
}

TEST(HandleKinds, CallsOnAnInvalidHandleDoNothing) {
  J::Group none;
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.type(), 0u);
  EXPECT_EQ(std::string(none.name()), "");
  // Calls that would change something answer with the top bit set, while calls that read give
  // zero, an empty name or another invalid handle.
  EXPECT_NE(none.rename("x") & 0x80000000u, 0u);
  EXPECT_NE(none.destroy() & 0x80000000u, 0u);
  EXPECT_FALSE(none.isPersistent());
  EXPECT_FALSE(none.database().valid());
  EXPECT_EQ(none.assets().size(), 0u);
  EXPECT_NE(none.addAsset(none) & 0x80000000u, 0u);
  EXPECT_EQ(none.diskSize(), 0u);
  EXPECT_EQ(none.memorySize(), 0u);
  EXPECT_FALSE(J::Instance::cast(none).valid());
  // Invalid handles are equal whatever their class, so a Group without an object equals a Camera
  // without one, and <= holds as well.
  EXPECT_TRUE(none == J::Camera());
  EXPECT_TRUE(none <= J::Camera());
  EXPECT_FALSE(J::Group::find(nullptr).valid());
  EXPECT_FALSE(J::Group::find("").valid());
}

TEST_F(HandlesTest, TypeIsTheExactKindAndCastsFollowTheClassTree) {
  Database database = open("kinds.j", Database::kReadModifyCreate);
  J::Group root = J::Group::create("root", database);
  // Built from the world's own class, not through J::Camera, so the test shows that handles also
  // recognise objects that were made below them.
  JtProtector<JtCameraInstance> eye(new JtCameraInstance);
  // Interning places the object in volume 1, which is the database opened above, as the last check
  // of this test confirms.
  ASSERT_TRUE(JtStoreState::theStoreState().intern(eye->JtStorableBase::self(), JtStoreState::theStoreState().findVolume(1)));
  ASSERT_TRUE(eye->name("eye"));

  J::Camera camera = J::Camera::find("eye");
  ASSERT_TRUE(camera.valid());
  EXPECT_EQ(camera.type(), J::Camera::classType());
  // type gives the exact kind, not a base: the camera casts to Instance but does not report
  // Instance's type.
  EXPECT_NE(camera.type(), J::Instance::classType());
  EXPECT_EQ(root.type(), J::Group::classType());
  EXPECT_TRUE(J::Instance::cast(camera).valid());
  // Casting up to the base and down again loses nothing, because both handles refer to the same
  // object.
  EXPECT_TRUE(J::Camera::cast(J::Instance::cast(camera)) == camera);
  EXPECT_FALSE(J::Group::cast(camera).valid());
  EXPECT_FALSE(J::Geom::cast(root).valid());
  EXPECT_FALSE(J::Group::find("eye").valid());
  // Finding goes by the exact kind, unlike casting. A camera can be cast to an Instance, yet
  // looking for an Instance called eye misses.
  EXPECT_FALSE(J::Instance::find("eye").valid());
  EXPECT_FALSE(J::Camera::find("nobody").valid());
  EXPECT_TRUE(J::Group::find("root") == root);
  EXPECT_TRUE(J::Group::find("root") != camera);
  // For two different objects, <= holds in exactly one direction. Which one comes first is left
  // open.
  EXPECT_TRUE((root <= camera) != (camera <= root));
  EXPECT_TRUE(root <= root);
  EXPECT_EQ(std::string(camera.name()), "eye");
  EXPECT_TRUE(camera.isPersistent());
  EXPECT_TRUE(Database::find(camera) == database);
}

// The strict order agrees with == and <=: irreflexive, one of two distinct handles first, an invalid handle
// before every object; a map keyed by handles finds an object through a handle got by another look-up.
TEST_F(HandlesTest, HandlesAreStrictlyOrderedForOrderedMaps) {
  Database database = open("order.j", Database::kReadModifyCreate);
  // Begins with an invalid handle, so it takes part in the comparisons with the three groups and
  // with itself.
  std::vector<J::Object> handles = {J::Object()};
  for (const char* name : {"c", "a", "b"}) {
    handles.push_back(J::Group::create(name, database));
    ASSERT_TRUE(handles.back().valid()) << name;
  }
  for (const J::Object& left : handles) {
    // Runs through all 16 ordered pairs of the four handles, including each one with itself.
    for (const J::Object& right : handles) {
      const bool same = left == right;
      EXPECT_FALSE(same && (left < right)) << "irreflexive";
      // An ordered map treats two keys as one when neither is less than the other. This must
      // coincide with ==, or different objects would share an entry.
      EXPECT_EQ(same, !(left < right) && !(right < left)) << "equivalence is equality";
      EXPECT_EQ(left < right, (left <= right) && !same) << "the strict form of <=";
    }
    // The expected value is left.valid(): true for the three groups, and false for the invalid
    // handle, which does not come before itself.
    EXPECT_EQ(J::Object() < left, left.valid()) << "an invalid handle comes first";
  }
  std::map<J::Object, std::string> names;
  for (const J::Object& handle : handles) names[handle] = std::string(handle.name());
  // Four entries, so no two handles fell together as keys.
  EXPECT_EQ(names.size(), handles.size());
  // This handle comes from a new look-up and still reaches the entry, so the order depends on the
  // object and not on the handle.
  EXPECT_EQ(names.at(J::Group::find("b", database)), "b");
  EXPECT_EQ(names.at(J::Group()), "") << "every invalid handle is one key";
}

TEST_F(HandlesTest, RenameDestroyAndAssets) {
  Database database = open("names.j", Database::kReadModifyCreate);
  J::Group root = J::Group::create("root", database);
  J::Group child = J::Group::create("child", database);
  ASSERT_TRUE(root.valid() && child.valid());
  // A name can be used once among the groups of a database, so a second create fails and does not
  // return the first group.
  EXPECT_FALSE(J::Group::create("root", database).valid());
  EXPECT_EQ(root.rename("top"), 0u);
  EXPECT_TRUE(J::Group::find("top") == root);
  EXPECT_FALSE(J::Group::find("root").valid());
  // The name is taken by the other group. Renaming is held to the same rule as creating.
  EXPECT_NE(root.rename("child") & 0x80000000u, 0u);

  EXPECT_EQ(root.addAsset(child), 0u);
  const J::Concept label = J::Concept::create("label", J::Concept(), database);
  EXPECT_EQ(root.addAsset(label), 0u);
  J::List assets = root.assets();
  ASSERT_EQ(assets.size(), 2u);
  // The assets come back in the order they were added, a group and a concept side by side in one
  // list.
  EXPECT_TRUE(assets.at(0) == child);
  EXPECT_TRUE(assets.at(1) == label);
  // Reading past the end of a list gives an invalid handle.
  EXPECT_FALSE(assets.at(2).valid());
  // The size on disk is 0 until the object has been saved, although it already exists in memory.
  EXPECT_EQ(root.diskSize(), 0u);
  EXPECT_EQ(database.save(), 0u);
  EXPECT_GT(root.diskSize(), 0u);
  EXPECT_GE(root.memorySize(), sizeof(void*));

  // A second handle to the same object. Destroying through one has to invalidate the other too.
  J::Group copy = child;
  EXPECT_EQ(child.destroy(), 0u);
  EXPECT_FALSE(child.valid());
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(J::Group::find("child").valid());
}

TEST_F(HandlesTest, RemoveAssetTakesTheAssetOutAndLeavesTheOthers) {
  Database database = open("unfile.j", Database::kReadModifyCreate);
  J::Group owner = J::Group::create("owner", database);
  J::Group kept = J::Group::create("kept", database);
  J::Group taken = J::Group::create("taken", database);
  const J::Concept label = J::Concept::create("tag", J::Concept(), database);
  ASSERT_TRUE(owner.valid() && kept.valid() && taken.valid() && label.valid());
  ASSERT_EQ(owner.addAsset(kept), 0u);
  ASSERT_EQ(owner.addAsset(taken), 0u);
  ASSERT_EQ(owner.addAsset(label), 0u);
  // taken holds an asset of its own, which lets the test check that removing taken from owner does
  // not touch what is filed under taken.
  ASSERT_EQ(taken.addAsset(kept), 0u);

  // The last asset added goes first and the middle one next, which leaves kept at index 0.
  EXPECT_EQ(owner.removeAsset(label), 0u);
  EXPECT_EQ(owner.removeAsset(taken), 0u);
  J::List assets = owner.assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_TRUE(assets.at(0) == kept);
  EXPECT_TRUE(taken.valid()) << "the asset itself stays";
  ASSERT_EQ(taken.assets().size(), 1u) << "and so do its own assets";

  // Removing what is not filed is a failure, so a caller can tell it from a removal that took
  // place.
  EXPECT_NE(owner.removeAsset(taken) & 0x80000000u, 0u) << "no longer filed";
  EXPECT_NE(owner.removeAsset(label) & 0x80000000u, 0u);
  // kept is still an asset of owner, but owner is not one of kept's, so asking the other way round
  // fails.
  EXPECT_NE(kept.removeAsset(owner) & 0x80000000u, 0u) << "the connection has a direction";
  EXPECT_NE(owner.removeAsset(J::Object()) & 0x80000000u, 0u);
  EXPECT_NE(J::Object().removeAsset(kept) & 0x80000000u, 0u);
  ASSERT_EQ(owner.addAsset(taken), 0u) << "filed again";
  EXPECT_EQ(owner.assets().size(), 2u);

  // After saving, the connection is in the file as well, and the removal has to work on that too,
  // not just on one made since.
  EXPECT_EQ(database.save(), 0u);
  EXPECT_EQ(owner.removeAsset(kept), 0u) << "also once saved";
  assets = owner.assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_TRUE(assets.at(0) == taken);
}

TEST_F(HandlesTest, LoadAssetsAreTheObjectsFiledUnderTheLoadAssetsConceptApartFromTheAssets) {
  Database database = open("load.j", Database::kReadModifyCreate);
  J::Group root = J::Group::create("root", database);
  J::Group early = J::Group::create("early", database);
  J::Group late = J::Group::create("late", database);
  ASSERT_TRUE(root.valid() && early.valid() && late.valid());
  EXPECT_EQ(root.loadAssets().size(), 0u) << "no concept \"loadAssets\" yet";
  EXPECT_EQ(J::Object().loadAssets().size(), 0u);

  // The list depends on a concept with exactly this name. Before it exists, and while nothing is
  // filed under it, the list is empty and not an error.
  J::Concept loadAssets = J::Concept::create("loadAssets", J::Concept(), database);
  ASSERT_TRUE(loadAssets.valid());
  EXPECT_EQ(root.loadAssets().size(), 0u) << "none filed";
  // early is filed in both ways, late only as a load asset. Each list must then show its own
  // entries: two load assets and one asset.
  ASSERT_EQ(root.addAsset(early), 0u);
  // There is no special call for load assets: the entry is a plain fact on the owner's concept,
  // with loadAssets as the key and the object's concept as the value.
  ASSERT_EQ(J::Concept(root).let(loadAssets, J::ConceptValue(J::Concept(late))), 0u);
  ASSERT_EQ(J::Concept(root).let(loadAssets, J::ConceptValue(J::Concept(early))), 0u);

  const J::List load = root.loadAssets();
  ASSERT_EQ(load.size(), 2u);
  // Compared as a set, so the order of the load assets does not matter.
  const std::set<std::string> names{std::string(load.at(0).name()), std::string(load.at(1).name())};
  EXPECT_EQ(names, (std::set<std::string>{"early", "late"})) << "an asset may be filed under both";
  // The facts hold concepts, so the list has to lead back from each of them to its object.
  EXPECT_TRUE(load.at(0) == early || load.at(0) == late) << "the objects, not their concepts";
  const J::List assets = root.assets();
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_TRUE(assets.at(0) == early);
  EXPECT_EQ(late.loadAssets().size(), 0u);
}

TEST_F(HandlesTest, WithOnlyReadOnlyDatabasesAnUnnamedCreateIsTransientAndANamedOneIsNotMade) {
  { ASSERT_TRUE(open("ro.j", Database::kReadModifyCreate).valid()); }
  // The handle of the first open was a temporary and is gone by now, so the existing file is
  // mounted afresh and gets read access.
  Database readOnly = open("ro.j", Database::kRead);
  ASSERT_TRUE(readOnly.valid());
  // With no name and no database given, the group is made in memory alone. It has its proper type
  // but belongs to no database.
  J::Group loose = J::Group::create("", Database());
  ASSERT_TRUE(loose.valid());
  EXPECT_FALSE(loose.isPersistent());
  EXPECT_FALSE(loose.database().valid());
  EXPECT_EQ(loose.type(), J::Group::classType());
  // A name calls for a database that can take it, and the one mounted is read-only, so nothing is
  // made.
  EXPECT_FALSE(J::Group::create("named", Database()).valid());
  EXPECT_FALSE(J::Group::create(nullptr, readOnly).valid());
  // loose exists and is a group, but iterating by type does not show it, which leaves the iterator
  // with nothing to visit.
  EXPECT_FALSE(J::ObjectIterator::create(J::Group::classType()).valid());
}

TEST_F(HandlesTest, IterationVisitsEachObjectOfTwoDatabasesOnceAndNoTransientObject) {
  Database first = open("first.j", Database::kReadModifyCreate);
  Database second = open("second.j", Database::kReadModifyCreate);
  ASSERT_TRUE(J::Group::create("b", first).valid());
  ASSERT_TRUE(J::Group::create("a", first).valid());
  ASSERT_TRUE(J::Group::create("c", second).valid());
  // An unnamed group in a database that can be written. It is expected under its type with an
  // empty name, but not among the named objects.
  ASSERT_TRUE(J::Group::create("", second).valid());
  J::Concept made = J::Concept::create("label", J::Concept(), first);
  ASSERT_TRUE(made.valid());

  std::vector<std::string> all = namesOf(J::ObjectIterator::create(J::Group::classType()));
  // A multiset ignores the order of the visits but keeps repeats, so an object visited twice would
  // fail the comparison.
  std::multiset<std::string> visited(all.begin(), all.end());
  EXPECT_EQ(visited, (std::multiset<std::string>{"a", "b", "c", ""}));
  std::vector<std::string> ofFirst = namesOf(J::ObjectIterator::create(J::Group::classType(), first));
  EXPECT_EQ(std::multiset<std::string>(ofFirst.begin(), ofFirst.end()), (std::multiset<std::string>{"a", "b"}));
  EXPECT_TRUE(namesOf(J::ObjectIterator::create(J::Camera::classType())).empty());
  // A number that is no class type gives an iterator that is invalid from the start.
  EXPECT_FALSE(J::ObjectIterator::create(12345u).valid());

  // With an invalid concept the iteration runs over named objects, sorted by name across both
  // databases. The unnamed group and the concept label do not appear.
  EXPECT_EQ(namesOf(J::ObjectIterator::create(J::Concept())), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(namesOf(J::ObjectIterator::create(J::Concept(), second)), (std::vector<std::string>{"c"}));
  J::ObjectIterator again = J::ObjectIterator::create(J::Concept());
  again.next();
  // The iterator stood on b after the step, so reading a again shows that reset returns to the
  // beginning.
  again.reset();
  EXPECT_EQ(std::string(again.current().name()), "a");
}

// Another database may name an object alike: each is listed, from the database that names it.
TEST_F(HandlesTest, IterationOverNamedObjectsListsLikeNamedObjectsOfEachDatabase) {
  Database first = open("first.j", Database::kReadModifyCreate);
  Database second = open("second.j", Database::kReadModifyCreate);
  // The rule against taken names applies within one database, so both groups can be called hall.
  const J::Group one = J::Group::create("hall", first);
  const J::Group other = J::Group::create("hall", second);
  ASSERT_TRUE(one.valid());
  ASSERT_TRUE(other.valid());

  std::vector<J::Object> listed;
  for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept()); objects.valid(); objects.next()) {
    listed.push_back(objects.current());
  }
  // Fatal on failure, since the next lines read both entries by index.
  ASSERT_EQ(listed.size(), 2u);
  // Of two equal names, the one from the database opened first is listed first.
  EXPECT_EQ(listed[0], one);
  EXPECT_EQ(listed[1], other);
  // With a database given, the iteration must pick that database's own hall, although the other
  // has the same name and comes earlier.
  const J::ObjectIterator ofSecond = J::ObjectIterator::create(J::Concept(), second);
  EXPECT_EQ(ofSecond.current(), other);
}

}  // namespace
