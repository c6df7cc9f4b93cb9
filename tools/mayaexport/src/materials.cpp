/*
 * Translates Maya materials, cameras and lights into J database objects for JBuilder. createShader
 * reads a material's channels through readShaderChannel, which yields a colour, a texture file
 * name or both, depending on what is connected; textureForFile then turns a name into a map. The
 * readers change only what they find, so callers fill in defaults first. Texture folders have to
 * be registered before shaders are created, or the lookups will not cover them. Cameras and lights
 * look up the group named after their transform, so that group should already exist.
 */
#include <math.h>

#include "file_names.h"
#include "jbuilder.h"
#include "maya_log.h"
#include "mayaapi/MFnPhongShader.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;
constexpr float kLightRadius = 20.0f;

// Only the top bit marks failure: 0x80000001 has failed, while 1 is a success that carries a code.
bool failed(unsigned int result) { return (result & kFailure) != 0; }

void logColour(const char* title, const Maths::Vec4<float>& colour) {
  MAYA_INFO("%s", title);
  MAYA_INFO("%f %f %f %f", colour.x, colour.y, colour.z, colour.w);
}

MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }

}  // namespace

// Needs workingDirectory and textureCreator to be set already. The member keeps the folders as
// given, while the creator receives absolute paths.
void JBuilder::setTextureDirectories(const MStringArray& directories) {
  textureDirectories = directories;
  for (unsigned int d = 0; d < directories.length(); ++d) {
    textureCreator->addSearchDirectory(makeAbsolutePath(workingDirectory, directories[d]).asChar());
  }
}

// A shader stored in the database cannot refer to the run time's own default texture, which the creator
// gives when the database's default cannot be used: only a texture the database holds is taken.
J::TextureEffect JBuilder::textureForFile(const MString& file, bool useDefault) {
  if (noTextures) return J::TextureEffect();
  const J::TextureEffect texture = textureCreator->textureForMap(file.asChar(), useDefault);
  return texture.isPersistent() ? texture : J::TextureEffect();
}

// Derives the specular map's name from the diffuse one: "wood.tga" has its dot at 4, so characters
// 0 to 3 are kept and "wood_s.jpg" is tried. The default texture is not asked for, since many
// materials may have no such companion file.
J::TextureEffect JBuilder::specularTextureFor(const MString& diffuseFile) {
  if (noTextures) return J::TextureEffect();
  const int dot = diffuseFile.rindex('.');
  if (dot < 0) {
    MAYA_ERROR("Bad clip name '%s' for specular map - expecting name.ext", diffuseFile.asChar());
    return J::TextureEffect();
  }
  // The end index of substring is inclusive, hence dot - 1; a name starting with its only dot has
  // nothing before it and gives "_s.jpg".
  const MString name = (dot > 0 ? diffuseFile.substring(0, dot - 1) : MString()) + "_s.jpg";
  MAYA_INFO("Trying specular map texture name '%s'", name.asChar());
  return textureCreator->textureForMap(name.asChar(), false);
}

// Appends the channel letter to the plug name, so "color1" reads "color1R", "color1G" and
// "color1B". A component whose attribute is missing keeps the caller's value, and w is not
// touched.
void JBuilder::readColourChannels(const MFnDependencyNode& node, const MString& plug, Maths::Vec4<float>& colour) {
  float* components[3] = {&colour.x, &colour.y, &colour.z};
  const char* parts[3] = {"R", "G", "B"};
  for (int c = 0; c < 3; ++c) {
    const MString name = plug + parts[c];
    if (node.hasAttribute(name)) *components[c] = static_cast<float>(node.findPlug(name).asDouble());
  }
}

// On failure the name is left as it was. Success can still give an empty name, which createShader
// takes as no texture.
unsigned int JBuilder::readFileTextureName(const MFnDependencyNode& node, MString& file) {
  if (!node.hasAttribute("fileTextureName")) return kFailure;
  file = node.findPlug("fileTextureName").asString();
  return 0;
}

// Splits a blend into one texture and one plain colour, ignoring the blend factor. With color1
// unconnected and a file on color2, the colour comes from color1 and the name from color2; with
// the file on color1, the colour comes from color2. Two plain colours return failure because no
// texture was found, but color1 has been stored in the colour by then.
unsigned int JBuilder::readBlender(const MFnDependencyNode& node, MString& file, Maths::Vec4<float>& colour) {
  bool colourFound = false, textureFound = false;
  const MObject first = sourceNode(node, "color1");
  if (first.isNull()) {
    readColourChannels(node, "color1", colour);
    colourFound = true;
  } else if (first.hasFn(MFn::kFileTexture)) {
    textureFound = !failed(readFileTextureName(MFnDependencyNode(first), file));
  } else {
    MAYA_WARNING("Unrecognised object connected to blender '%s' 'color1'", node.name().asChar());
  }
  const MObject second = sourceNode(node, "color2");
  // Once color1 has supplied the texture, color2 is read as a plain colour, whatever is connected
  // to it.
  if (textureFound || second.isNull()) {
    if (!colourFound) readColourChannels(node, "color2", colour);
  } else {
    if (second.hasFn(MFn::kFileTexture)) {
      textureFound = !failed(readFileTextureName(MFnDependencyNode(second), file));
    } else {
      MAYA_WARNING("Unrecognised object connected to blender '%s' 'color2'", node.name().asChar());
    }
    if (!colourFound) {
      MAYA_WARNING("Couldn't read color from blender node '%s'", node.name().asChar());
      return kFailure;
    }
  }
  if (textureFound) return 0;
  MAYA_WARNING("Couldn't read filename from blender node '%s'", node.name().asChar());
  return kFailure;
}

// A directly connected file texture leaves the colour at the caller's default. Results from
// readBlender and readFileTextureName are dropped, so whatever they managed to fill in is used and
// 0 is returned. An unknown source falls back to the channel's own values but reports failure.
unsigned int JBuilder::readShaderChannel(const MFnDependencyNode& material, const MString& channel, MString& file,
                                         Maths::Vec4<float>& colour) {
  const MObject source = sourceNode(material, channel);
  if (source.isNull()) {
    readColourChannels(material, channel, colour);
    return 0;
  }
  if (source.hasFn(MFn::kBlendColors)) {
    readBlender(MFnDependencyNode(source), file, colour);
    return 0;
  }
  if (source.hasFn(MFn::kFileTexture)) {
    readFileTextureName(MFnDependencyNode(source), file);
    return 0;
  }
  MAYA_WARNING("Unrecognised object connected to shader '%s' channel '%s'", material.name().asChar(), channel.asChar());
  readColourChannels(material, channel, colour);
  return kFailure;
}

// A shader already found under the material's name is returned unchanged, so its colours and maps
// are not read again.
unsigned int JBuilder::createShader(const MObject& node, J::Shader& shader) {
  const MFnDependencyNode material(node);
  const MString name = material.name();
  shader = J::Shader::find(name.asChar());
  if (shader.valid()) return 0;
  shader = J::Shader::create(name.asChar(), J::TextureEffect(), J::Database());
  if (!shader.valid()) {
    MAYA_ERROR("Failed to create shader");
    return kFailure;
  }
  MAYA_INFO("Created shader '%s'", name.asChar());
  tagCreator(shader);

  Maths::Vec4<float> diffuse(1.0f, 1.0f, 1.0f, 1.0f);
  MString diffuseFile;
  readShaderChannel(material, "color", diffuseFile, diffuse);
  if (diffuseFile.length() > 0) {
    const J::TextureEffect map = textureForFile(diffuseFile, true);
    if (map.valid()) shader.setDiffuseMap(map);
  }
  // Only the red component stands for transparency: 0.25 gives an alpha of 0.75. Values within
  // 0.001 of zero leave the alpha at 1.
  if (material.hasAttribute("transparencyR")) {
    const float transparency = static_cast<float>(material.findPlug("transparencyR").asDouble());
    if (fabsf(transparency) > 0.001f) diffuse.w = 1.0f - transparency;
  }
  shader.setDiffuseColor(diffuse);
  Maths::Vec4<float> ambient(0.0f, 0.0f, 0.0f, 1.0f), emissive(0.0f, 0.0f, 0.0f, 1.0f);
  readColourChannels(material, "ambientColor", ambient);
  shader.setAmbientColor(ambient);
  readColourChannels(material, "incandescence", emissive);
  shader.setEmissiveColor(emissive);
  logColour("diffuse -> ", shader.diffuseColor());
  logColour("ambient -> ", shader.ambientColor());
  logColour("emissive -> ", shader.emissiveColor());

  if (node.hasFn(MFn::kPhong)) {
    Maths::Vec4<float> specular(1.0f, 1.0f, 1.0f, 1.0f);
    MString specularFile;
    readShaderChannel(material, "specularColor", specularFile, specular);
    // The material's own specular file wins; the name derived from the diffuse file is tried only
    // when there is none.
    const J::TextureEffect map = specularFile.length() > 0   ? textureForFile(specularFile, true)
                                 : diffuseFile.length() > 0 ? specularTextureFor(diffuseFile)
                                                            : J::TextureEffect();
    if (map.valid()) shader.setSpecularMap(map);
    shader.setSpecularColor(specular);
    shader.setShininess(MFnPhongShader(node).cosPower());
    MAYA_INFO("shininess -> %f", shader.shininess());
    logColour("specular -> ", shader.specularColor());
  }
  return 0;
}

// Returns 0 for skipped cameras too, so success does not mean that one was made. Disabled export
// leaves out as it was, while an orthographic camera clears it.
unsigned int JBuilder::exportCamera(const MDagPath& path, const MFnCamera& camera, J::Camera& out) {
  const MString transform = MFnDependencyNode(path.transform()).name();
  if (!exportCameras) {
    MAYA_INFO("Not exporting camera '%s'. Camera export disabled", transform.asChar());
    return 0;
  }
  if (camera.isOrtho()) {
    MAYA_INFO("Not exporting camera '%s' as it is orthographic.", transform.asChar());
    out = J::Camera();
    return 0;
  }
  MAYA_INFO("Exporting perspective camera '%s'", transform.asChar());
  const J::Group parent = J::Group::find(transform.asChar());
  const unsigned int made = createFresh(transform.asChar(), parent, out);
  if (failed(made)) return made;
  const float nearClip = static_cast<float>(MDistance(camera.nearClippingPlane()).as(distanceUnit));
  const float farClip = static_cast<float>(MDistance(camera.farClippingPlane()).as(distanceUnit));
  // Half the frustum's width at the near plane: a 90 degree field of view and a near clip of 0.1
  // give tan(45) * 0.1 = 0.1. The same half size serves both axes, making the screen box square.
  const float h = static_cast<float>(tan(camera.horizontalFieldOfView() / 2.0)) * nearClip;
  out.setFrontClip(nearClip);
  out.setFarClip(farClip);
  out.setFrustumScreen(Maths::Box2<float>(-h, -h, h, h));
  return 0;
}

unsigned int JBuilder::exportLight(const MDagPath& path, const MFnLight& light, J::Light& out) {
  const MString transform = MFnDependencyNode(path.transform()).name();
  if (!exportLights) {
    MAYA_INFO("Not exporting light '%s'. Light export disabled", transform.asChar());
    return 0;
  }
  // The light takes the name of the path's own node, and the instance that places it takes the
  // transform's name.
  const unsigned int made = createFresh(nameOf(path.node()).asChar(), out);
  if (failed(made)) return made;
  J::Instance instance;
  const unsigned int placed = createFresh(transform.asChar(), out, J::Group::find(transform.asChar()), instance);
  if (failed(placed)) {
    // Without its instance the light would stay in the database unplaced, so it is removed again.
    out.destroy();
    return placed;
  }
  const MColor colour = light.color();
  out.setColor(Maths::Vec3<float>(colour.r, colour.g, colour.b));
  out.setRadius(kLightRadius);
  return 0;
}
