// The handlers of surfaces and media: shaders, meshes, intersection meshes, textures, frame textures and
// clips. Shaders and frame textures update what differs; meshes are only ever made from JML, never changed;
// textures are rebuilt from their image clips; clips carry their bytes as base64. Each registers itself when
// it is built.
#pragma once

#include "xml_object_handler.h"

namespace JServerHelpers {

JSH_OBJECT_HANDLER(ShaderHandler, "Shader", 1, 1)
// An existing mesh fails with kJmlObjectNotMade. Entries name one another by the file's indices, which need
// not be dense; an entry naming an index that no earlier entry gave is skipped with a warning.
JSH_OBJECT_HANDLER(MeshHandler, "Mesh", 1, 0)
// As a mesh: an existing one fails, and shader indices go through a table of the entries read.
JSH_OBJECT_HANDLER(IMeshHandler, "IntersectionMesh", 1, 0)
JSH_OBJECT_HANDLER(TextureHandler, "Texture", 1, 0)
// An element without rows or columns makes a frame texture of 1 for each.
JSH_OBJECT_HANDLER(FrameTextureHandler, "FrameTexture", 1, 0)
JSH_OBJECT_HANDLER(ClipHandler, "Clip", 1, 0)

// The child's unsigned value; false when the child is missing or holds no text.
bool readChildUnsigned(const XmlWrap::XmlNode& parent, const char* name, unsigned int& value);

}  // namespace JServerHelpers
