// The host's transforms and mesh normals: the rotations about x before and after a transform, the parts of
// an affine transform, and the render normals of faces that share smoothing groups or not.
#include <gtest/gtest.h>
#include <math.h>

#include "maxsdk/matrix3.h"
#include "maxsdk/mesh.h"

namespace {

void expectPoint(const Point3& actual, float x, float y, float z) {
  EXPECT_NEAR(actual.x, x, 1e-5);
  EXPECT_NEAR(actual.y, y, 1e-5);
  EXPECT_NEAR(actual.z, z, 1e-5);
}

const float kQuarter = 1.5707964f;

TEST(Transforms, RotationsAboutXComeBeforeOrAfterTheTransform) {
  const Matrix3 moved(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 5, 0));
  Matrix3 before = moved, after = moved;
  before.PreRotateX(kQuarter);
  after.RotateX(kQuarter);
  // Turning y towards z first leaves the translation; turning last carries it to z.
  expectPoint(Point3(0, 1, 0) * before, 0, 5, 1);
  expectPoint(Point3(0, 1, 0) * after, 0, 0, 6);
  EXPECT_TRUE(after.Equals(moved * RotateXMatrix(kQuarter)));
  EXPECT_FALSE(after.Equals(before));
}

TEST(Transforms, AnAffineTransformSplitsIntoStretchRotationAndTranslation) {
  const Matrix3 turned = RotateXMatrix(kQuarter);
  const Matrix3 stretch(Point3(2, 0, 0), Point3(0, 3, 0), Point3(0, 0, 4), Point3());
  Matrix3 placed = stretch * turned;
  placed.SetTrans(Point3(7, 8, 9));
  AffineParts parts;
  decomp_affine(placed, &parts);
  expectPoint(parts.t, 7, 8, 9);
  expectPoint(parts.k, 2, 3, 4);
  EXPECT_EQ(parts.f, 1.0f);
  // The host's quaternion turns the other way from the usual one of the same components.
  const float half = sqrtf(0.5f);
  EXPECT_NEAR(parts.q.x, -half, 1e-5);
  EXPECT_NEAR(parts.q.w, half, 1e-5);
  const Matrix3 mirror(Point3(-1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3());
  decomp_affine(mirror, &parts);
  EXPECT_EQ(parts.f, -1.0f);
}

TEST(MeshNormals, SmoothingGroupsShareNormalsAndSpecifiedNormalsWin) {
  // Two triangles folded along the edge 0-1, meeting at a right angle.
  Mesh mesh;
  mesh.verts = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
  Face flat, wall;
  flat.v[0] = 0, flat.v[1] = 1, flat.v[2] = 2;
  wall.v[0] = 1, wall.v[1] = 0, wall.v[2] = 3;
  flat.smGroup = wall.smGroup = 1;
  mesh.faces = {flat, wall};
  mesh.buildNormals();
  expectPoint(mesh.getFaceNormal(0), 0, 0, 1);
  expectPoint(mesh.getFaceNormal(1), 0, 1, 0);
  RVertex* shared = mesh.getRVertPtr(0);
  EXPECT_EQ(shared->rFlags & NORCT_MASK, 1u);
  const float half = sqrtf(0.5f);
  expectPoint(shared->rn.getNormal(), 0, half, half);

  mesh.faces[1].smGroup = 2;
  mesh.buildNormals();
  shared = mesh.getRVertPtr(0);
  ASSERT_EQ(shared->rFlags & NORCT_MASK, 2u);
  expectPoint(shared->ern[0].getNormal(), 0, 0, 1);
  expectPoint(shared->ern[1].getNormal(), 0, 1, 0);
  EXPECT_EQ(mesh.getRVertPtr(3)->rFlags & NORCT_MASK, 1u);

  mesh.specifiedNormals = {Point3(0, 0, 2), Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 0, 1)};
  mesh.buildNormals();
  EXPECT_TRUE(mesh.getRVertPtr(0)->rFlags & SPECIFIED_NORMAL);
  expectPoint(mesh.getRVertPtr(0)->rn.getNormal(), 0, 0, 1);
}

}  // namespace
