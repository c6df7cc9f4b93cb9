// Fuzz target of the stored forms of movers, portals, portal instances and bodies: the first byte chooses the
// class, the rest is the stream its unpack reads. What is accepted is loaded and must then take its walks, its
// matrices, its portal tests and its box inside its tables, and go without leaks.
// scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkworld/body.h"
#include "jkworld/intersection.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"

namespace {

using Vec3 = Maths::Vec3<float>;

void useMover(JtMover& mover) {
  mover.setFlagRecursive(JtMover::kScope, true);
  mover.upToDate();
  mover.testDynamic();
  mover.updateCells();
  Utils::Vector<JtProtector<JtPortalInstance>> portals;
  mover.portals(portals);
  mover.updatePlayback();
  mover.unplug();
  Maths::Matrix4f world;
  mover.getWorldMatrix(world);
}

void usePortal(const JtPortal& portal) {
  portal.testInside(Vec3(0.1f, 0.2f, 0.3f));
  Vec3 corners[8];
  portal.getDistinctVertices(8, corners, 0.001f, true);
  portal.getDistinctVertices(8, corners, 0.001f, false);
  JtIntersection hit;
  hit.dist(1e30f);
  portal.rayIntersect(Maths::Rayf(Vec3(0, 0, 10), Vec3(0, 0, -1)), true, JtGeom::kFillWedge, hit, 0.0f, 1e30f);
  portal.box();
}

void useBody(JtBody& body) {
  body.loaded();
  body.computeBox();
  JtIntersection hit;
  body.sphereIntersect(Maths::Sphere3f(Vec3(0, 0, 0), 1.0f), hit);
  body.unplug();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DStream stream;
  for (size_t i = 1; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  JtRegBlank* const blank = nullptr;
  switch (data[0] % 4) {
    case 0: {
      JtMover mover(blank);
      if (mover.unpack(stream) != 0) return 0;
      mover.loaded();
      useMover(mover);
      break;
    }
    case 1: {
      JtPortal portal(blank);
      if (portal.unpack(stream) == 0) usePortal(portal);
      break;
    }
    case 2: {
      JtPortalInstance instance(blank);
      if (instance.unpack(stream) != 0) return 0;
      useBody(instance);
      instance.neighbour();
      instance.transform();
      break;
    }
    default: {
      JtBody body(blank);
      if (body.unpack(stream) == 0) useBody(body);
      break;
    }
  }
  return 0;
}
