// The run time's transient database: what is made there stays in memory, answers not persistent and no
// database, is visited by no find or iteration over every database, and never reaches a saved file; objects
// made with an empty database handle still go to the first database opened for writing. Objects of any kind
// are found by name and class type.
#include <gtest/gtest.h>

#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

unsigned int countOf(unsigned int classType, const Database& database) {
  unsigned int count = 0;
  for (J::ObjectIterator it = J::ObjectIterator::create(classType, database); it.valid(); it.next()) ++count;
  return count;
}

class TransientTest : public JServerTest::DatabaseFixture {};

TEST_F(TransientTest, MarkersStayOutOfTheSavedFileAndOutOfEveryWalk) {
  Database user = open("user.j", Database::kReadModifyCreate);
  ASSERT_TRUE(user.valid());
  J::Mesh stored = J::Mesh::create("Rock", Database());
  ASSERT_TRUE(stored.valid());
  EXPECT_EQ(stored.database(), user) << "an empty handle still means the first writable database";

  J::Mesh marker = J::Mesh::create(nullptr, Database::transient());
  J::Shader shader = J::Shader::create(nullptr, J::TextureEffect(), Database::transient());
  ASSERT_TRUE(marker.valid());
  ASSERT_TRUE(shader.valid());
  EXPECT_FALSE(marker.isPersistent());
  EXPECT_FALSE(marker.database().valid());
  EXPECT_FALSE(shader.isPersistent());
  EXPECT_EQ(marker.addRod({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.1f, shader), 0u);
  EXPECT_FALSE(J::Mesh::create("Named", Database::transient()).valid()) << "transient objects are unnamed";
  EXPECT_FALSE(J::Group::find("Named").valid());

  EXPECT_EQ(countOf(J::Mesh::classType(), Database()), 1u);
  EXPECT_EQ(countOf(J::Mesh::classType(), Database::transient()), 0u);
  EXPECT_EQ(countOf(J::Shader::classType(), Database()), 0u);
  EXPECT_NE(Database::transient().save() & 0x80000000u, 0u);
  EXPECT_TRUE(Database::transient().valid());
  EXPECT_EQ(Database::transient().access(), Database::kReadModifyCreate);
  EXPECT_FALSE(J::Concept::create("marker concept", J::Concept(), Database::transient()).valid());

  ASSERT_EQ(user.save(), 0u);
  stored = J::Mesh();
  user = Database();
  EXPECT_TRUE(marker.valid()) << "closing the user's database leaves the markers";

  Database reopened = open("user.j", Database::kRead);
  ASSERT_TRUE(reopened.valid());
  EXPECT_EQ(countOf(J::Mesh::classType(), reopened), 1u);
  EXPECT_EQ(countOf(J::Shader::classType(), reopened), 0u);
  EXPECT_TRUE(J::Mesh::find("Rock").valid());
}

TEST_F(TransientTest, AnObjectOfAnyKindIsFoundByNameAndClassType) {
  Database user = open("find.j", Database::kReadModifyCreate);
  const J::Zone hall = J::Zone::create("Hall", user);
  const J::Group door = J::Group::create("Door", hall.root(), user);
  EXPECT_EQ(J::Object::find("Door", J::Group::classType()), door);
  EXPECT_EQ(J::Object::find("Door", J::Group::classType(), user), door);
  EXPECT_EQ(J::Object::find("Hall", J::Zone::classType()), hall);
  EXPECT_FALSE(J::Object::find("Door", J::Zone::classType()).valid());
  EXPECT_FALSE(J::Object::find("Nobody", J::Group::classType()).valid());
  EXPECT_FALSE(J::Object::find(nullptr, J::Group::classType()).valid());
  EXPECT_FALSE(J::Object::find("Door", J::Group::classType(), Database::transient()).valid());
}

}  // namespace
