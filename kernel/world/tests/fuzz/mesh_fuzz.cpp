// Fuzz target of the stored form of meshes: the input is the stream a mesh's unpack reads, read as a mesh and
// as an intersection mesh and as a skin. A mesh that is accepted must answer rays, sphere tests and its box, and
// optimise and rebuild its tree, inside its tables; an intersection mesh must answer rays and give its triangles;
// a skin must give the joints and weights of every wedge.
// scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkworld/imesh.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jkworld/skin.h"

namespace {

using Vec3 = Maths::Vec3<float>;

void askRays(const JtGeom& mesh) {
  const Vec3 origins[] = {Vec3(0, 0, 10), Vec3(10, 0.3f, 0.1f), Vec3(-4, 7, -3), Vec3(0.5f, 0.5f, 0.5f)};
  for (const Vec3& origin : origins) {
    Vec3 direction = Vec3(0.01f, -0.02f, 0.03f) - origin;
    direction.normalize();
    for (bool nearest : {true, false}) {
      JtIntersection hit;
      hit.dist(1e30f);
      mesh.rayIntersect(Maths::Rayf(origin, direction), nearest, JtGeom::kFillWedge, hit, 0.0f, 1e30f);
    }
  }
  JtIntersection hit;
  mesh.sphereIntersect(Maths::Sphere3f(Vec3(0, 0, 0), 1.0f), hit);
}

DStream streamOf(const uint8_t* data, size_t size) {
  DStream stream;
  for (size_t i = 0; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  return stream;
}

void readMesh(const uint8_t* data, size_t size) {
  DStream stream = streamOf(data, size);
  JtMesh mesh(static_cast<JtRegBlank*>(nullptr));
  if (mesh.unpack(stream) != 0) return;
  askRays(mesh);
  mesh.box();
  mesh.optimize();
  askRays(mesh);
}

void readIntersectionMesh(const uint8_t* data, size_t size) {
  DStream stream = streamOf(data, size);
  JtIntersectionMesh mesh(static_cast<JtRegBlank*>(nullptr));
  if (mesh.unpack(stream) != 0) return;
  askRays(mesh);
  askRays(mesh);
  Maths::Vec3<float> c0, c1, c2;
  unsigned int surface = 0;
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) mesh.triangle(i, c0, c1, c2, surface);
}

void readSkin(const uint8_t* data, size_t size) {
  DStream stream = streamOf(data, size);
  JtSkin skin(static_cast<JtRegBlank*>(nullptr));
  if (skin.unpack(stream) != 0) return;
  askRays(skin);
  skin.jointCount();
  for (unsigned int wedge = 0; wedge < skin.wedgeCount() + 2; ++wedge) {
    for (unsigned int entry = 0; entry < skin.jointsPerWedge() && entry < 8; ++entry) {
      skin.weight(wedge, skin.joint(wedge, entry));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readMesh(data, size);
  readIntersectionMesh(data, size);
  readSkin(data, size);
  return 0;
}
