// The most wedges, vertices and triangles that the exporter puts into one mesh or skin, and the error that
// names the limit the next triangle would pass.
#pragma once

namespace MeshLimits {

constexpr unsigned int kMostWedges = 65532;
constexpr unsigned int kMostVertices = 65532;
constexpr unsigned int kMostTriangles = 65534;
// The engine's own bound: a mesh of this many triangles refuses every further one.
constexpr unsigned int kEngineMostTriangles = 63000;
inline const char kTooManyWedges[] = "Cannot complete skin '%s' export - too many wedges";
inline const char kTooManyVertices[] = "Cannot complete skin '%s' export - too many vertices";
inline const char kTooManyTriangles[] = "Cannot complete skin '%s' export - too many triangles";

// The message of the limit passed, or null.
inline const char* limitPassed(unsigned int wedges, unsigned int vertices, unsigned int triangles) {
  if (wedges > kMostWedges) return kTooManyWedges;
  if (vertices > kMostVertices) return kTooManyVertices;
  if (triangles > kMostTriangles) return kTooManyTriangles;
  return nullptr;
}

}  // namespace MeshLimits
