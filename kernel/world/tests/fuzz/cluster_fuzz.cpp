// Fuzz target of the stored form of clusters: the input is the stream a cluster's unpack reads. A cluster
// that is accepted must answer rays and its box, and rebuild its tree, inside its tables.
// scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkworld/cluster.h"
#include "jkworld/intersection.h"

namespace {

using Vec3 = Maths::Vec3<float>;

void askRays(const JtCluster& cluster) {
  const Vec3 origins[] = {Vec3(0, 0, 10), Vec3(10, 0.3f, 0.1f), Vec3(-4, 7, -3)};
  for (const Vec3& origin : origins) {
    Vec3 direction = Vec3(0.01f, -0.02f, 0.03f) - origin;
    direction.normalize();
    for (bool nearest : {true, false}) {
      JtIntersection hit;
      hit.dist(1e30f);
      cluster.rayIntersect(Maths::Rayf(origin, direction), nearest, JtGeom::kFillWedge, hit, 0.0f, 1e30f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DStream stream;
  for (size_t i = 0; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  JtCluster cluster(static_cast<JtRegBlank*>(nullptr));
  if (cluster.unpack(stream) != 0) return 0;
  cluster.loaded();
  askRays(cluster);
  cluster.box();
  cluster.setIntersectable(false);
  cluster.setIntersectable(true);
  askRays(cluster);
  return 0;
}
