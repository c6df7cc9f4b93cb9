// A generated JML level of many objects, as a real level has them: per block a tile image clip with its
// texture and shader, a mesh, an environment, two zones joined by a portal pair, groups (one nested), a light,
// a camera, instances of the mesh and the light, and a sound with a simple sound. Every value is made from the
// block's number, so the same count always writes the same bytes.
#pragma once

#include <cstdio>
#include <string>

namespace JmlLevel {

// Each block holds this many top-level objects.
constexpr unsigned int kObjectsPerBlock = 19;

// Builds a JML document as text and sends it piece by piece to an open stdio file. The caller
// brackets any number of block() calls between begin() and end(), as write() below does. Each
// block derives its names and numbers from its index, and the private methods turn them into
// elements, assembled from string helpers and passed to put(). Objects refer to one another by
// name and type alone, so a name passed to one method has to match the one given to another.
// Nothing is remembered between calls except the file pointer.
class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file) {}

  // The calls run from the referenced to the referring: a clip comes before its texture, a group
  // before the instances in it. The portal pair is the exception. Names may repeat across kinds,
  // as "lamp 3" does for a light and its instance, because a reference also states the type. A
  // call added here changes kObjectsPerBlock and the output bytes that the round trip test depends
  // on.
  void block(unsigned int b) {
    const std::string n = std::to_string(b);
    clip("TILE_" + n);
    texture("TILE_" + n);
    shader("PAINT_" + n, "TILE_" + n);
    // The height cycles through 0 to 6, so block 9 puts its triangle at z = 2.
    mesh("BLOCK_" + n, "PAINT_" + n, static_cast<float>(b % 7));
    // Dividing by 10.0f keeps the fraction: block 13 gets 3 / 10.0f, written as 0.300000.
    environment("air " + n, static_cast<float>(b % 10) / 10.0f);
    zone("zone " + n, "air " + n);
    zone("yard " + n, "");
    group("room " + n, "", "zone " + n, static_cast<float>(b));
    group("shelf " + n, "room " + n, "zone " + n, 1.5f);
    // The cast comes before the minus, since negating the unsigned number itself would wrap
    // around. Block 5 gives -5.000000, and block 0 gives a negative zero, which prints as
    // -0.000000.
    group("gate " + n, "", "yard " + n, -static_cast<float>(b));
    // The radius stays between 10 and 49; block 45 gets 10 + 5 = 15.
    light("lamp " + n, 10.0f + static_cast<float>(b % 40));
    instance("lamp " + n, "shelf " + n, "lamp " + n, "Light");
    instance("box " + n, "shelf " + n, "BLOCK_" + n, "Mesh");
    camera("eye " + n, "room " + n);
    portal("door " + n);
    // The two instances name each other, so whichever is written first refers to one that does not
    // exist yet. The round trip test expects one import warning per block for this.
    portalInstance("exit " + n, "room " + n, "door " + n, "entry " + n);
    portalInstance("entry " + n, "gate " + n, "door " + n, "exit " + n);
    sound("buzz " + n, "hum " + n, static_cast<float>(b % 5));
  }

  void begin() { put("<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n"); }
  void end() { put("</JObjects>\n"); }

 private:
  void put(const std::string& text) { std::fputs(text.c_str(), file_); }

  // "%f" writes six decimals, so 1.5 becomes 1.500000. The buffer holds 31 characters and snprintf
  // cuts off anything longer; the small values used here stay far below that.
  static std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
  }

  // Builds a reference element holding the target's name and type. An empty name means no target:
  // the element then holds <null/> and the type is ignored, which is why callers pass "" for both.
  static std::string ref(const char* element, const std::string& name, const std::string& type,
                         const char* indent) {
    const std::string in(indent);
    if (name.empty()) return in + "<" + element + ">\n" + in + "  <null/>\n" + in + "</" + element + ">\n";
    return in + "<" + element + ">\n" + in + "  <name>" + name + "</name>\n" + in + "  <type>" + type +
           "</type>\n" + in + "</" + element + ">\n";
  }

  // Returns only the opening tag of a top-level object, so each caller has to append the matching
  // closing tag. The name goes into the attribute unescaped and must therefore hold no quotes,
  // ampersands or angle brackets.
  static std::string open(const char* kind, const std::string& name, int minor) {
    return std::string("  <") + kind + " name=\"" + name + "\" majorVer=\"1\" minorVer=\"" + std::to_string(minor) +
           "\">\n";
  }

  static std::string vec(const char* element, float x, float y, float z, const char* indent) {
    const std::string in(indent);
    return in + "<" + element + ">\n" + in + "  <x>" + number(x) + "</x>\n" + in + "  <y>" + number(y) + "</y>\n" +
           in + "  <z>" + number(z) + "</z>\n" + in + "</" + element + ">\n";
  }

  static std::string vec4(const char* element, float x, float y, float z, float w, const char* indent) {
    const std::string in(indent);
    return in + "<" + element + ">\n" + in + "  <x>" + number(x) + "</x>\n" + in + "  <y>" + number(y) + "</y>\n" +
           in + "  <z>" + number(z) + "</z>\n" + in + "  <w>" + number(w) + "</w>\n" + in + "</" + element + ">\n";
  }

  // The argument drives only visible, intersectable and lightable; the other four flags are false
  // either way.
  static std::string flags(bool on, const char* indent) {
    const std::string in(indent);
    const std::string value = on ? "true" : "false";
    return in + "<visible>" + value + "</visible>\n" + in + "<intersectable>" + value + "</intersectable>\n" + in +
           "<collidee>false</collidee>\n" + in + "<collider>false</collider>\n" + in +
           "<boundsEvent>false</boundsEvent>\n" + in + "<disabled>false</disabled>\n" + in + "<lightable>" + value +
           "</lightable>\n";
  }

  static std::string geom(bool on) {
    return "    <Geom majorVer=\"1\" minorVer=\"1\">\n" + flags(on, "      ") + "    </Geom>\n";
  }

  // A 1 x 1 PNG.
  void clip(const std::string& name) {
    // The size counts the decoded bytes, not the text: 92 base64 characters, four for every three
    // bytes, make 69. It has to change together with the data.
    put(open("Clip", name, 0) +
        "    <mimeType>image/png</mimeType>\n    <size>69</size>\n    <data>\n"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVQImWOYmWUKAALYATmCIPrB\n"
        "AAAAAElFTkSuQmCC\n</data>\n  </Clip>\n");
  }

  void texture(const std::string& name) {
    // The clip reference reuses the texture's own name, so a clip of that name has to be written
    // as well.
    put(open("Texture", name, 0) + "    <levels>1</levels>\n    <level>\n      <mip>0</mip>\n" +
        ref("clipRef", name, "Clip", "      ") + "    </level>\n  </Texture>\n");
  }

  void shader(const std::string& name, const std::string& map) {
    put(open("Shader", name, 1) + vec4("diffuseColor", 1, 1, 1, 1, "    ") + vec4("ambientColor", 1, 1, 1, 1, "    ") +
        vec4("specularColor", 0, 0, 0, 1, "    ") + vec4("emissiveColor", 0, 0, 0, 1, "    ") +
        "    <shininess>15.000000</shininess>\n" + ref("diffuseMapRef", map, "Texture", "    ") +
        ref("specularMapRef", "", "", "    ") +
        "    <useMaterialAmbient>true</useMaterialAmbient>\n    <useMaterialDiffuse>true</useMaterialDiffuse>\n"
        "    <additiveBlend>false</additiveBlend>\n    <depthWriteDisable>false</depthWriteDisable>\n"
        "    <clampedTextureAddressing>false</clampedTextureAddressing>\n  </Shader>\n");
  }

  // One triangle of three corners.
  void mesh(const std::string& name, const std::string& paint, float height) {
    // The single shader slot has index 0, the value that shaderIndex in the triangle below
    // selects.
    std::string text = open("Mesh", name, 0) + geom(true) +
                       "    <shaders>\n      <shader>\n        <index>0</index>\n" +
                       ref("shaderRef", paint, "Shader", "        ") +
                       "      </shader>\n    </shaders>\n    <vertices>\n";
    // These pairs serve twice, as x and y of the vertex positions and as the texture coordinates
    // of the wedges.
    const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (unsigned int v = 0; v < 3; ++v) {
      // Mesh vertices are numbered from 1, unlike those of a portal, which start at 0.
      text += "      <vertex>\n        <index>" + std::to_string(v + 1) + "</index>\n" +
              vec("position", corners[v][0], corners[v][1], height, "        ") + "      </vertex>\n";
    }
    text += "    </vertices>\n    <wedges>\n";
    for (unsigned int w = 0; w < 3; ++w) {
      // Wedge and vertex correspond one to one: wedge 2 uses vertex 2 and takes its texture
      // coordinates from the same row of corners, (1, 0).
      text += "      <wedge>\n        <index>" + std::to_string(w + 1) + "</index>\n        <vertexIndex>" +
              std::to_string(w + 1) +
              "</vertexIndex>\n        <color>\n          <red>255</red>\n          <green>255</green>\n"
              "          <blue>255</blue>\n          <alpha>255</alpha>\n        </color>\n" +
              vec("normal", 0, 0, 1, "        ") + "        <texco>\n          <x>" + number(corners[w][0]) +
              "</x>\n          <y>" + number(corners[w][1]) + "</y>\n        </texco>\n      </wedge>\n";
    }
    text += "    </wedges>\n    <triangles>\n      <triangle>\n        <shaderIndex>0</shaderIndex>\n"
            "        <wedge0>1</wedge0>\n        <wedge1>2</wedge1>\n        <wedge2>3</wedge2>\n"
            "      </triangle>\n    </triangles>\n  </Mesh>\n";
    put(text);
  }

  void environment(const std::string& name, float ambient) {
    // The one ambient value fills the three components of sceneAmbient, giving a grey. Sky box,
    // ambient sound and audio effect are null references, so an environment depends on no other
    // object.
    put(open("Environment", name, 3) + ref("skyBoxRef", "", "", "    ") +
        "    <skyBoxLighting>false</skyBoxLighting>\n    <fogStart>0.000000</fogStart>\n"
        "    <fogEnd>0.000000</fogEnd>\n    <fogColor>\n      <red>0</red>\n      <green>0</green>\n"
        "      <blue>0</blue>\n      <alpha>0</alpha>\n    </fogColor>\n    <fogging>false</fogging>\n" +
        vec("sceneAmbient", ambient, ambient, ambient, "    ") + ref("ambientSoundRef", "", "", "    ") +
        ref("audioEffectRef", "", "", "    ") + "    <directionalLight>\n" + vec("direction", 0, -1, 1, "      ") +
        vec("color", 0.5f, 0.5f, 0.5f, "      ") + "    </directionalLight>\n  </Environment>\n");
  }

  // An empty environment name gives a null reference, as the "yard" zones have.
  void zone(const std::string& name, const std::string& environment) {
    put(open("Zone", name, 1) + ref("environmentRef", environment, "Environment", "    ") + "  </Zone>\n");
  }

  void group(const std::string& name, const std::string& parent, const std::string& zone, float x) {
    // A group without a parent gets empty name and type elements here, not the <null/> that ref()
    // would write for an empty name.
    const std::string parentRef = parent.empty()
                                      ? "    <parentRef>\n      <name></name>\n      <type></type>\n    </parentRef>\n"
                                      : ref("parentRef", parent, "Group", "    ");
    // Only the x position varies between groups; scale is 1, and velocity and rotation are zero.
    put(open("Group", name, 0) + parentRef + ref("zoneRef", zone, "Zone", "    ") + "    <localTransform>\n" +
        vec("position", x, 0, 0, "      ") + vec4("orientation", 0, 0, 0, 1, "      ") +
        vec("scale", 1, 1, 1, "      ") + vec("velocity", 0, 0, 0, "      ") + vec("rotationAxis", 0, 0, 1, "      ") +
        "      <rotation>0.000000</rotation>\n    </localTransform>\n  </Group>\n");
  }

  void light(const std::string& name, float radius) {
    put(open("Light", name, 0) + geom(false) + vec("color", 1, 1, 1, "    ") + "    <radius>" + number(radius) +
        "</radius>\n    <intensityR>0.500000</intensityR>\n    <intensityO>2.500000</intensityO>\n"
        "    <minAngle>0.000000</minAngle>\n    <maxAngle>0.000000</maxAngle>\n  </Light>\n");
  }

  // Shared by plain instances, cameras and portal instances. The indent is a parameter because the
  // latter two nest this body in an inner Instance element, two spaces deeper.
  static std::string instanceBody(const std::string& group, const std::string& geomName, const std::string& type,
                                  bool on, const char* indent) {
    return ref("groupRef", group, "Group", indent) + ref("geomRef", geomName, type, indent) + flags(on, indent);
  }

  void instance(const std::string& name, const std::string& group, const std::string& geomName,
                const std::string& type) {
    // Only mesh instances have their flags on: "box" is written as visible, "lamp" is not.
    put(open("Instance", name, 2) + instanceBody(group, geomName, type, type == "Mesh", "    ") + "  </Instance>\n");
  }

  void camera(const std::string& name, const std::string& group) {
    // A camera carries an instance body for its group but has no geometry, hence the empty name
    // that becomes a null geomRef.
    put(open("Camera", name, 1) + "    <Instance majorVer=\"1\" minorVer=\"2\">\n" +
        instanceBody(group, "", "", false, "      ") +
        "    </Instance>\n    <frustumScreen>\n      <min>\n        <x>-0.200000</x>\n        <y>-0.200000</y>\n"
        "      </min>\n      <max>\n        <x>0.200000</x>\n        <y>0.200000</y>\n      </max>\n"
        "    </frustumScreen>\n    <frontClip>0.300000</frontClip>\n    <farClip>100.000000</farClip>\n"
        "  </Camera>\n");
  }

  void portal(const std::string& name) {
    std::string text = open("Portal", name, 0) + geom(true) + vec("normal", 1, 0, 0, "    ") + "    <vertices>\n";
    // The corners are y and z values, as x is fixed at 0: a 2 x 2 square facing along the x axis,
    // matching the normal (1, 0, 0). Corner 2 lies at (0, 2, 2).
    const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (unsigned int v = 0; v < 4; ++v) {
      text += "      <vertex>\n        <index>" + std::to_string(v) + "</index>\n" +
              vec("position", 0, corners[v][0], corners[v][1], "        ") + "      </vertex>\n";
    }
    put(text + "    </vertices>\n  </Portal>\n");
  }

  void portalInstance(const std::string& name, const std::string& group, const std::string& portalName,
                      const std::string& neighbour) {
    // The neighbour is given through neighbourRef, while neighbourName stays empty.
    put(open("PortalInstance", name, 0) + "    <Instance majorVer=\"1\" minorVer=\"2\">\n" +
        instanceBody(group, portalName, "Portal", false, "      ") + "    </Instance>\n" +
        "    <neighbourName></neighbourName>\n" + ref("neighbourRef", neighbour, "PortalInstance", "    ") +
        "    <loadThrough>true</loadThrough>\n  </PortalInstance>\n");
  }

  void sound(const std::string& name, const std::string& simpleName, float fade) {
    // One call writes two top-level objects, so the 18 calls in block() yield 19 objects. The
    // sound's text holds no reference to the simple sound.
    put(open("Sound", name, 2) + "    <fadeOut>" + number(fade) + "</fadeOut>\n    <minDistance>2</minDistance>\n" +
        "  </Sound>\n" + open("SimpleSound", simpleName, 0) + "  </SimpleSound>\n");
  }

  // Borrowed: the writer neither opens nor closes it, so it has to stay open until end() has
  // returned.
  std::FILE* file_;
};

// Writes the level of `blocks` blocks to the file; false when it cannot be written.
inline bool write(const std::string& path, unsigned int blocks) {
  // Binary mode keeps line ends as written on every platform, and an existing file is replaced.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  Writer writer(file);
  writer.begin();
  // With zero blocks the result is still a complete document, an empty JObjects element.
  for (unsigned int b = 0; b < blocks; ++b) writer.block(b);
  writer.end();
  return std::fclose(file) == 0;
}

}  // namespace JmlLevel
