// What the engine-helper tests share: a database file of the test's own in a temporary folder, opened for
// writing through the run time, with the paths of other files there, and a small mesh whose box is the unit
// cube.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "jserver/database.h"
#include "jserver/mesh.h"

namespace HelpersTest {

class DatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    database_ = open("scene.j");
    ASSERT_TRUE(database_.valid());
  }

  J::Database open(const char* name) {
    return J::Database::open(path(name).toUtf8().constData(), J::Database::kReadModifyCreate);
  }
  QString path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  QTemporaryDir folder_;
  J::Database database_;
};

// One triangle from the first corner (the origin by default) to (1, 1, 1): with the origin its box is the unit
// cube.
inline J::Mesh unitMesh(const char* name, const J::Database& database, const J::Shader& shader,
                        const Maths::Vec3<float>& first = Maths::Vec3<float>(0.0f, 0.0f, 0.0f)) {
  J::Mesh mesh = J::Mesh::create(name, database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
  const unsigned int a = wedges.add(vertices.add(first), 0xffffffffu, up, {0.0f, 0.0f});
  const unsigned int b = wedges.add(vertices.add({1.0f, 0.0f, 1.0f}), 0xffffffffu, up, {0.0f, 0.0f});
  const unsigned int c = wedges.add(vertices.add({1.0f, 1.0f, 0.0f}), 0xffffffffu, up, {0.0f, 0.0f});
  mesh.triangles().add(a, b, c, shader);
  return mesh;
}

}  // namespace HelpersTest
