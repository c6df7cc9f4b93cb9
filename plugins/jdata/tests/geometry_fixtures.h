// Geometries the sample database lacks, made in it for the tests: a transition (which the run time's handles
// cannot make, so it is filed through the world's own classes), a skin whose triangles use shaders, and a
// level-of-detail holder; a camera texture, which the run time's handles cannot make either, and a texture
// whose alpha only cuts holes.
#pragma once

#include <vector>

#include "jserver/database.h"
#include "jserver/kinds.h"
#include "jserver/shader.h"

namespace JDataTest {

// A new transition of that name in the database whose levels are one new empty mesh, named `levelName`, at
// each of `levels` levels; an invalid handle when it cannot be filed.
J::Transition transitionOfOneMesh(const J::Database& database, const char* name, const char* levelName,
                                  unsigned int levels);
// A new camera texture of that name in the database, showing no camera yet; an invalid handle when it cannot
// be filed.
J::TextureEffect cameraTextureOf(const J::Database& database, const char* name);
// A new texture of that name whose one level (2 x 2, the clip and bitmap "<name>_2") is solid above and a
// hole below.
J::Texture textureWithHoles(const J::Database& database, const char* name);
// A new skin of that name with one triangle for each shader, in order.
J::Skin skinOfShaders(const J::Database& database, const char* name, const std::vector<J::Shader>& shaders);

}  // namespace JDataTest
