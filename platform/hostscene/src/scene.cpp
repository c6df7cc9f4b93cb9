/*
 * Holds the scene's lifetime and the arithmetic on its nodes. Folders handed to ownFolder are
 * deleted with everything in them when the scene is destroyed. Node transforms become matrices
 * that act on column vectors, and a world matrix is built by climbing the parent indexes up to a
 * negative one.
 */
#include "hostscene/scene.h"

#include <ftw.h>
#include <stdio.h>

namespace HostScene {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

class Scene::Impl {
 public:
  ~Impl() {
    // FTW_DEPTH visits a folder's contents before the folder, as remove deletes only empty
    // folders. FTW_PHYS keeps the walk from following symbolic links, so a link is removed and its
    // target is left alone.
    for (const std::string& folder : ownedFolders) nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::vector<std::string> ownedFolders;
};

Scene::Scene() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, so that destroying impl_ can run its destructor.
Scene::~Scene() = default;

void Scene::ownFolder(const std::string& folderPath) { impl_->ownedFolders.push_back(folderPath); }

// Names may repeat; the lowest index wins. Check for -1 before using the result as an index.
int findNode(const Scene& scene, const std::string& name) {
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    if (scene.nodes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Expects a unit quaternion. Scale multiplies the columns, so it acts before the rotation, and the
// position comes last. A quarter turn about Y (y = w = 0.7071) takes (1, 0, 0) to (0, 0, -1).
Matrix matrixOf(const Transform& transform) {
  double x = transform.rotation.x, y = transform.rotation.y, z = transform.rotation.z, w = transform.rotation.w;
  double rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  Matrix matrix;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      matrix.m[row][column] = rotation[row][column] * transform.scale[column];
    }
    matrix.m[row][3] = transform.position[row];
  }
  return matrix;
}

// The product applies b first and then a, so a parent's matrix belongs on the left.
Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      product.m[row][column] = sum;
    }
  }
  return product;
}

// The translation is added, so this is for points and not directions. The bottom row is ignored,
// and rounding to float happens only at the end.
Vec3 transformPoint(const Matrix& matrix, const Vec3& point) {
  double result[3];
  for (int row = 0; row < 3; ++row) {
    result[row] =
        matrix.m[row][0] * point.x + matrix.m[row][1] * point.y + matrix.m[row][2] * point.z + matrix.m[row][3];
  }
  return {static_cast<float>(result[0]), static_cast<float>(result[1]), static_cast<float>(result[2])};
}

// For C under B under A the product grows from C to B * C to A * B * C. An index out of range,
// such as findNode's -1, throws from at().
Matrix worldMatrix(const Scene& scene, int node) {
  Matrix world = matrixOf(scene.nodes.at(node).local);
  for (int parent = scene.nodes[node].parent; parent >= 0; parent = scene.nodes.at(parent).parent) {
    world = matrixOf(scene.nodes[parent].local) * world;
  }
  return world;
}

}  // namespace HostScene
