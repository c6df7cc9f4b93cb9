// Transitions through their handle: the geometries a transition switches between, in level order with the
// levels never set as invalid handles and a geometry standing at two levels twice; nothing for another kind,
// an invalid handle or a level past the last.
#include <gtest/gtest.h>

#include "jkstore/store_state.h"
#include "jkworld/mesh.h"
#include "jkworld/transition.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

class TransitionTest : public JServerTest::DatabaseFixture {
 protected:
  // A kernel object of the world filed in the first volume under the name.
  template <class T>
  JtProtector<T> filed(T* object, const char* name) {
    JtProtector<T> pin(object);
    JtStoreState& store = JtStoreState::theStoreState();
    EXPECT_TRUE(store.intern(pin->JtStorableBase::self(), store.findVolume(1)));
    EXPECT_TRUE(pin->name(name));
    return pin;
  }
};

TEST_F(TransitionTest, ListsItsGeometriesInLevelOrderWithGapsAndRepeats) {
  Database database = open("transitions.j", Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  const JtProtector<JtMesh> crate = filed(new JtMesh, "crate");
  const JtProtector<JtMesh> plank = filed(new JtMesh, "plank");
  const JtProtector<JtTransition> blend = filed(new JtTransition, "blend");
  const JtOIDRef<JtGeom> crateLevel(crate->JtStorableBase::self());
  const JtOIDRef<JtGeom> plankLevel(plank->JtStorableBase::self());
  ASSERT_EQ(blend->geom(0, crateLevel), 0u);
  ASSERT_EQ(blend->geom(1, plankLevel), 0u);
  ASSERT_EQ(blend->geom(3, crateLevel), 0u);

  const J::Transition transition = J::Transition::find("blend");
  ASSERT_TRUE(transition.valid());
  EXPECT_EQ(transition.type(), J::Transition::classType());
  ASSERT_EQ(transition.geomCount(), 4u);
  EXPECT_TRUE(transition.geom(0) == J::Mesh::find("crate"));
  EXPECT_TRUE(transition.geom(1) == J::Mesh::find("plank"));
  EXPECT_FALSE(transition.geom(2).valid()) << "a level never set";
  EXPECT_TRUE(transition.geom(3) == transition.geom(0)) << "the crate at two levels";
  EXPECT_FALSE(transition.geom(4).valid()) << "past the last level";
  EXPECT_TRUE(J::Geom::cast(transition.geom(1)).valid());
}

TEST_F(TransitionTest, AnotherKindOrAnInvalidHandleHasNoGeometries) {
  Database database = open("others.j", Database::kReadModifyCreate);
  const J::Mesh mesh = J::Mesh::create("mesh", database);
  ASSERT_TRUE(mesh.valid());
  EXPECT_FALSE(J::Transition::cast(mesh).valid());
  const J::Transition none;
  EXPECT_EQ(none.geomCount(), 0u);
  EXPECT_FALSE(none.geom(0).valid());
}

}  // namespace
