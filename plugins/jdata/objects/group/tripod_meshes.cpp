/*
 * Keeps one set of unit-size handle meshes and shaders that all group tripods share. The first
 * call of shared() subscribes to the preferences and builds the set; later calls return the same
 * object. When the preferences signal a change, remake tells the registered users to let go,
 * destroys and rebuilds the meshes, and tells the users to take the new ones. The bookkeeping
 * lives in one function-local static, which make and destroy update as well.
 */
#include "group/tripod_meshes.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <vector>

#include "group/group_vis.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr unsigned int kRingSegments = 35;

// The colours by part: the mesh's, the highlight's and the dimmed one's; rings have their axis's colour.
struct PartColours {
  Maths::Color4b mesh;
  Maths::Color4b ring;
  Maths::Color4b highlight;
  Maths::Color4b dim;
};

// Rows are indexed by part: 0 to 2 are the axes, 3 to 5 the plane handles or rings, 6 the centre.
// Row 3 shows why a ring needs its own colour: as a plane handle it mixes red and green, as a ring
// it is red like axis 0.
const PartColours kColours[TripodMeshes::kParts] = {
    {{165, 0, 0}, {165, 0, 0}, {255, 0, 0}, {48, 0, 0}},
    {{0, 165, 0}, {0, 165, 0}, {0, 255, 0}, {0, 48, 0}},
    {{0, 0, 165}, {0, 0, 165}, {0, 0, 255}, {0, 0, 48}},
    {{165, 165, 0}, {165, 0, 0}, {255, 255, 0}, {48, 48, 0}},
    {{0, 165, 165}, {0, 165, 0}, {0, 255, 255}, {0, 48, 48}},
    {{165, 0, 165}, {0, 0, 165}, {255, 0, 255}, {48, 0, 48}},
    {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {48, 48, 48}},
};

struct SharedState {
  TripodMeshes set;
  // True while the set holds built meshes; make sets it and destroy clears it.
  bool made = false;
  int generation = 0;
  // Whether remake is connected to the preferences, so that it is connected only once.
  bool following = false;
  std::vector<TripodMeshes::User*> users;
};

// The handles are let go when the application object goes, before the run time's own teardown.
SharedState& state() {
  static SharedState shared;
  // A static initialiser runs once, so the routine is registered once. Its call of state() happens
  // only when the application object is destroyed, long after this initialisation has finished.
  static const bool releasedWithApplication = [] {
    if (QCoreApplication::instance()) qAddPostRoutine([] { state().set = TripodMeshes(); });
    return true;
  }();
  (void)releasedWithApplication;
  return shared;
}

J::Mesh newMesh() {
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  // Pointer rays have to strike the handles for them to be picked.
  mesh.setIntersectable(true);
  return mesh;
}

J::Shader shaderOf(const Maths::Color4b& colour) { return VisHelpers::uniformShader(colour); }

// The L-shaped bracket of a plane handle at the corner (1, 1) of its plane, as two quads of four corners.
void addBracket(J::Mesh& mesh, const std::vector<Vec3>& corners, const Vec3& normal, const J::Shader& shader) {
  // Corners are taken four at a time; a rest of fewer than four would be left out.
  for (size_t first = 0; first + 4 <= corners.size(); first += 4) {
    VisHelpers::Points quad;
    for (size_t i = first; i < first + 4; ++i) quad.add(corners[i]);
    VisHelpers::addQuad(mesh, quad, normal, shader, true);
  }
}

void addPlaneHandle(J::Mesh& mesh, int part, float s, const J::Shader& shader) {
  // The bracket's arms are 2s wide. With s = 0.05, e is 0.9: in part 3 the first quad covers x
  // 0.05 to 1 and y 0.9 to 1, the second x 0.9 to 1 and y 0.05 to 0.9, so they meet without
  // overlapping.
  const float e = 1.0f - 2.0f * s;
  switch (part) {
    case 3:
      addBracket(mesh, {{s, e, 0}, {s, 1, 0}, {1, 1, 0}, {1, e, 0}, {e, s, 0}, {e, e, 0}, {1, e, 0}, {1, s, 0}},
                 Vec3(0, 0, 1), shader);
      break;
    case 4:
      addBracket(mesh, {{0, s, 1}, {0, e, 1}, {0, e, e}, {0, s, e}, {0, e, 1}, {0, 1, 1}, {0, 1, s}, {0, e, s}},
                 Vec3(1, 0, 0), shader);
      break;
    // Part 5, the plane of z and x; make calls this for parts 3 to 5 only.
    default:
      addBracket(mesh, {{1, 0, s}, {1, 0, e}, {e, 0, e}, {e, 0, s}, {1, 0, e}, {1, 0, 1}, {s, 0, 1}, {s, 0, e}},
                 Vec3(0, 1, 0), shader);
      break;
  }
}

}  // namespace

const TripodMeshes& TripodMeshes::shared() {
  SharedState& shared = state();
  if (!shared.following) {
    // Without preferences nothing is connected, and the next call tries again.
    if (GroupVis* prefs = groupVis()) {
      QObject::connect(prefs, &GroupVis::changedActiveMesh, prefs, &TripodMeshes::remake);
      shared.following = true;
    }
  }
  if (!shared.made) shared.set.make();
  return shared.set;
}

// The pointer is not owned: a user must call removeUser before it is destroyed, or remake would
// call into a dead object.
void TripodMeshes::addUser(User* user) { state().users.push_back(user); }

void TripodMeshes::removeUser(User* user) {
  std::vector<User*>& users = state().users;
  users.erase(std::remove(users.begin(), users.end(), user), users.end());
}

int TripodMeshes::generation() { return state().generation; }

void TripodMeshes::make() {
  const GroupVis* prefs = groupVis();
  const float length = prefs ? prefs->tripodLengthSize() : GroupVis::kTripodLengthBase;
  const float thickness = prefs ? prefs->tripodThicknessSize() : GroupVis::kTripodThicknessBase;
  // The meshes have unit length, so the thickness is stored relative to it: the base sizes give
  // 0.006 / 0.11, about 0.055. A length of zero gives 0 instead of a division by zero.
  const float s = length > 0.0f ? thickness / length : 0.0f;
  BusyMark busy;
  for (int part = 0; part < kParts; ++part) {
    const PartColours& colours = kColours[part];
    highlight_[part] = shaderOf(colours.highlight);
    dim_[part] = shaderOf(colours.dim);
    move_[part] = newMesh();
    rotate_[part] = newMesh();
    // The axis rods exist in the move set only; their rotate meshes stay empty but valid, so every
    // part can be looked up in both sets.
    if (part < 3) {
      Vec3 end(0, 0, 0);
      end[static_cast<unsigned int>(part)] = 1.0f;
      move_[part].addRod(Vec3(0, 0, 0), end, s, shaderOf(colours.mesh));
    } else if (part < kCentre) {
      addPlaneHandle(move_[part], part, s, shaderOf(colours.mesh));
      VisHelpers::addCircle(rotate_[part], static_cast<unsigned int>(part - 3), kRingSegments, 1.0f, s / 2.0f,
                            shaderOf(colours.ring));
    } else {
      const Maths::Box3f cube(-s, -s, -s, s, s, s);
      move_[part].addBox(cube, shaderOf(colours.mesh));
      rotate_[part].addBox(cube, shaderOf(colours.mesh));
    }
  }
  SharedState& shared = state();
  // The flag and the count belong to the shared state, not to this object, so make is meant for
  // the shared set alone.
  shared.made = true;
  ++shared.generation;
}

void TripodMeshes::destroy() {
  BusyMark busy;
  for (Meshes* set : {&move_, &rotate_}) {
    for (J::Mesh& mesh : *set) {
      // Only the meshes are destroyed here; the shader handles stay until the next make overwrites
      // them.
      if (mesh.valid()) mesh.destroy();
      mesh = J::Mesh();
    }
  }
  state().made = false;
}

// Once for every change: the users let go, the set goes and comes again, and the users take it up.
void TripodMeshes::remake() {
  SharedState& shared = state();
  // With no set built there is nothing to replace: the next shared() reads the sizes of that time.
  if (!shared.made) return;
  // The copy keeps both rounds on the same users and the loops valid even if a callback adds or
  // removes one.
  const std::vector<User*> users = shared.users;
  for (User* user : users) user->meshesGoing();
  shared.set.destroy();
  shared.set.make();
  for (User* user : users) user->meshesMade();
}

}  // namespace JEditor
