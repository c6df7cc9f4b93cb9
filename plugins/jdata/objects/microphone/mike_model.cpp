/*
 * Adds three rods and a box to the mesh, with every length a multiple of s. For s = 0.005 the foot
 * reaches 0.05 along each axis, the stand rises to 0.15 and the head, 0.025 wide, ends at 0.2.
 */
#include "microphone/mike_model.h"

#include "jmaths/box.h"

namespace JEditor {

void MikeModel::build(J::Mesh& mesh, float s, const J::Shader& shader) {
  using Vec3 = Maths::Vec3<float>;
  const float foot = 10 * s;
  const float stand = 30 * s;
  mesh.addRod(Vec3(-foot, 0, -foot), Vec3(foot, 0, foot), s, shader);
  mesh.addRod(Vec3(-foot, 0, foot), Vec3(foot, 0, -foot), s, shader);
  mesh.addRod(Vec3(0, 0, 0), Vec3(0, stand, 0), s, shader);
  const float head = foot / 4;
  mesh.addBox(Maths::Box3f(-head, stand, -head, head, stand + foot, head), shader);
}

}  // namespace JEditor
