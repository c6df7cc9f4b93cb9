/*
 * Writes one fixed two-node scene in several file formats, all from the table kPieces, so that
 * readings of them can be compared. The table is in metres with Y up; each writer converts it to
 * what its format needs, be it flipped v, Z-up centimetres or world positions baked into the
 * vertices. The glTF and .glb writers share gltfParts, and the two FBX writers share fbxDocument,
 * the animated one adding its objects and connections. The writers keep no state and use different
 * scene file names, so one folder can hold all the results.
 */
#include "small_scene.h"

#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace HostSceneTesting {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Position is in metres in the piece's own frame, v counts up from the bottom of the image, and
// the colour is red, green, blue, alpha.
struct Corner {
  double position[3];
  double uv[2];
  double colour[4];
};

// The parent is an index into kPieces, or -1 at the top. The axis must have unit length, since
// neither rotate() nor the glTF quaternion normalises it.
struct Piece {
  const char* name;
  int parent;
  double translation[3];
  double axis[3];
  double degrees;
  Corner corners[3];
  const char* material;
};

// The order is fixed: the writers rely on the plate being 0 and the roof 1, its child. Each axis
// is a coordinate axis, which lets the FBX writer give the turn as plain Euler angles. Corner
// alphas are all 1, because the OBJ file has no place for them.
const Piece kPieces[] = {
    {"Plate",
     -1,
     {1, 2, 3},
     {0, 1, 0},
     90,
     {{{0, 0, 0}, {0, 0}, {1, 0, 0, 1}}, {{0.5, 0, 0}, {1, 0}, {0, 1, 0, 1}}, {{0, 0, -0.25}, {0, 1}, {0, 0, 1, 1}}},
     "Red"},
    {"Roof",
     0,
     {0, 1, 0},
     {1, 0, 0},
     30,
     {{{0.1, 0, 0}, {0.25, 0.5}, {1, 1, 0, 1}},
      {{0.3, 0.3, 0}, {0.75, 0.5}, {0, 1, 1, 1}},
      {{0.1, 0.3, 0.1}, {0.5, 1}, {1, 0, 1, 1}}},
     "Wood"},
};

// The FBX roof turns about a pivot and carries its points with a geometric offset (model frame, metres).
const double kRoofPivot[3] = {0, 0, 0.5};
// The writer subtracts this from the roof's vertices and states it as a property, so the two
// cancel when the file is read.
const double kRoofGeometricOffset[3] = {0.1, 0, 0};

struct V3 {
  double x, y, z;
};

// Rodrigues' formula for a right-handed turn about a unit axis. Turning (0.5, 0, 0) by 90 degrees
// about Y gives a cross product of (0, 0, -0.5) and a cosine of 0, so the result is (0, 0, -0.5).
V3 rotate(const double axis[3], double degrees, V3 v) {
  double angle = degrees * kPi / 180.0, c = std::cos(angle), s = std::sin(angle);
  V3 k{axis[0], axis[1], axis[2]};
  double dot = k.x * v.x + k.y * v.y + k.z * v.z;
  V3 cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  return {v.x * c + cross.x * s + k.x * dot * (1 - c), v.y * c + cross.y * s + k.y * dot * (1 - c),
          v.z * c + cross.z * s + k.z * dot * (1 - c)};
}

// Turns first and moves second; the translation is therefore in the parent's frame and is not
// itself turned.
V3 place(const Piece& piece, V3 v) {
  V3 turned = rotate(piece.axis, piece.degrees, v);
  return {turned.x + piece.translation[0], turned.y + piece.translation[1], turned.z + piece.translation[2]};
}

// Climbs from the piece to the top, applying one place() per level. The roof's corner (0.1, 0, 0)
// becomes (0.1, 1, 0) in the plate's frame and then (1, 3, 2.9) in the world.
V3 world(int pieceIndex, V3 v) {
  for (int at = pieceIndex; at >= 0; at = kPieces[at].parent) v = place(kPieces[at], v);
  return v;
}

// Model (Y up, metres) to the Z-up centimetre files.
V3 zUpCentimetres(V3 v) { return {100 * v.x, -100 * v.z, 100 * v.y}; }
// An axis changes frame like a point but without the factor 100. The change of frame is itself a
// rotation, so the angle keeps its sign: the plate's (0, 1, 0) becomes (0, 0, 1), still with 90
// degrees.
V3 zUpAxis(const double axis[3]) { return {axis[0], -axis[2], axis[1]}; }

V3 v3(const double v[3]) { return {v[0], v[1], v[2]}; }

// Nine significant digits are enough to give a float back exactly. Values under 1e-12 become a
// plain 0, which removes both the residue of a cosine of 90 degrees and the "-0" that negating a
// zero coordinate would print.
std::string number(double value) {
  char text[40];
  snprintf(text, sizeof(text), "%.9g", std::fabs(value) < 1e-12 ? 0.0 : value);
  return text;
}

// The separator goes only between values, so callers that join several groups add their own
// between them.
std::string numbers(std::initializer_list<double> values, const char* separator = " ") {
  std::string text;
  for (double value : values) text += (text.empty() ? "" : separator) + number(value);
  return text;
}

std::string triple(V3 v, const char* separator = " ") { return numbers({v.x, v.y, v.z}, separator); }

// Narrows to the 4-byte float that the accessors declare as component type 5126.
void appendFloat(std::string& bytes, double value) {
  float single = static_cast<float>(value);
  bytes.append(reinterpret_cast<const char*>(&single), sizeof(single));
}

// Lowest byte first whatever the machine, as the .glb header demands: 12 is written as 0C 00 00
// 00.
void append32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Only the signature is that of a PNG, which is enough for a reader that copies the bytes without
// decoding them. The array also holds a closing zero, so uses take sizeof minus 1.
const char kImageBytes[] = "\x89PNG\r\n\x1a\nnot really an image";

// The two belong together: the JSON names byte offsets and the total length of this very buffer.
struct GltfParts {
  std::string json;
  std::string buffer;
};

// The document; with `embedImage` the image lies in the buffer after the geometry, else it is "wood.png".
GltfParts gltfParts(bool embedImage, const std::string& bufferUri) {
  GltfParts parts;
  std::string views, accessors, meshes, nodes;
  int view = 0;
  for (const Piece& piece : kPieces) {
    // Each piece adds three blocks in turn, positions, uvs and colours; start follows the block
    // being described below.
    size_t start = parts.buffer.size();
    for (const Corner& corner : piece.corners) {
      for (double p : corner.position) appendFloat(parts.buffer, p);
    }
    // glTF counts v from the top of the image, the table from the bottom, hence 1 - v.
    for (const Corner& corner : piece.corners)
      appendFloat(parts.buffer, corner.uv[0]), appendFloat(parts.buffer, 1 - corner.uv[1]);
    for (const Corner& corner : piece.corners) {
      for (double c : corner.colour) appendFloat(parts.buffer, c);
    }
    // Bytes per block: 3 corners times 3, 2 or 4 floats of 4 bytes. A piece takes 108 bytes, so
    // the roof begins at offset 108. The order must match that in which the blocks were appended.
    const size_t lengths[] = {36, 24, 48};
    const char* types[] = {"VEC3", "VEC2", "VEC4"};
    for (int i = 0; i < 3; ++i) {
      views += std::string(views.empty() ? "" : ",") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(start) +
               ",\"byteLength\":" + std::to_string(lengths[i]) + "}";
      start += lengths[i];
      std::string bounds;
      // glTF requires min and max for positions, so only the first accessor gets them.
      if (i == 0) {
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (const Corner& corner : piece.corners) {
          for (int k = 0; k < 3; ++k)
            low[k] = std::fmin(low[k], corner.position[k]), high[k] = std::fmax(high[k], corner.position[k]);
        }
        bounds = ",\"min\":[" + numbers({low[0], low[1], low[2]}, ",") + "],\"max\":[" +
                 numbers({high[0], high[1], high[2]}, ",") + "]";
      }
      // One accessor per buffer view under the same number: 0 to 2 for the plate, 3 to 5 for the
      // roof.
      accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\":" + std::to_string(view + i) +
                   ",\"componentType\":5126,\"count\":3,\"type\":\"" + types[i] + "\"" + bounds + "}";
    }
    // The index into the materials list written at the end, Red first and Wood second. A name
    // other than Red counts as Wood.
    int material = std::strcmp(piece.material, "Red") == 0 ? 0 : 1;
    meshes += std::string(meshes.empty() ? "" : ",") +
              "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(view) +
              ",\"TEXCOORD_0\":" + std::to_string(view + 1) + ",\"COLOR_0\":" + std::to_string(view + 2) +
              "},\"material\":" + std::to_string(material) + "}]}";
    // A quaternion takes half the angle, so the division is by 360, not 180. The plate's 90
    // degrees give x, y, z, w of about 0, 0.7071, 0, 0.7071.
    double half = piece.degrees * kPi / 360.0;
    std::string node =
        "{\"name\":\"" + std::string(piece.name) + "\",\"mesh\":" + std::to_string(view / 3) + ",\"translation\":[" +
        numbers({piece.translation[0], piece.translation[1], piece.translation[2]}, ",") + "],\"rotation\":[" +
        numbers({piece.axis[0] * std::sin(half), piece.axis[1] * std::sin(half), piece.axis[2] * std::sin(half),
                 std::cos(half)},
                ",") +
        "]";
    // The node object is still open here and is closed on the next line. The doubled backslashes
    // leave JSON escapes in the file, which decode to the same CR LF text as kPlateProperties.
    if (piece.parent < 0) node += ",\"children\":[1],\"extras\":{\"UserProperties\":\"kind=plate\\r\\nlegs=4\"}";
    nodes += std::string(nodes.empty() ? "" : ",") + node + "}";
    view += 3;
  }
  std::string image = "{\"uri\":\"wood.png\"}";
  // The image's view comes after those of the geometry, so its number is the final value of view,
  // 6, and its offset is 216. A view has to be given a mimeType, as there is no file name to tell
  // the image's type.
  if (embedImage) {
    size_t start = parts.buffer.size();
    parts.buffer.append(kImageBytes, sizeof(kImageBytes) - 1);
    views += ",{\"buffer\":0,\"byteOffset\":" + std::to_string(start) +
             ",\"byteLength\":" + std::to_string(sizeof(kImageBytes) - 1) + "}";
    image = "{\"bufferView\":" + std::to_string(view) + ",\"mimeType\":\"image/png\",\"name\":\"wood.png\"}";
  }
  while (parts.buffer.size() % 4) parts.buffer += '\0';
  // Without a uri the buffer means the binary chunk of a .glb.
  std::string uri = bufferUri.empty() ? "" : ",\"uri\":\"" + bufferUri + "\"";
  // The byte length is taken after the padding: 216 bytes of geometry and 27 of image make 243,
  // padded to 244. Only node 0 is listed in the scene, since the roof is reached as its child.
  parts.json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes +
               "],\"meshes\":[" + meshes +
               "],\"materials\":[{\"name\":\"Red\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.8,0.1,0.1,1]}},"
               "{\"name\":\"Wood\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
               "\"textures\":[{\"source\":0}],\"images\":[" +
               image + "],\"buffers\":[{\"byteLength\":" + std::to_string(parts.buffer.size()) + uri +
               "}],\"bufferViews\":[" + views + "],\"accessors\":[" + accessors + "]}";
  return parts;
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets tests link to it.
const char kPlateProperties[] = "kind=plate\r\nlegs=4";

// Turns three bytes into four digits of 6 bits, and fills a short last group with '='. The single
// byte 'M' (0x4D) gives 19 and 16, so the text is "TQ==".
std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char matters: a negative char would spread its sign bits over the other
    // bytes of the group.
    uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += kDigits[group >> 18 & 63];
    text += kDigits[group >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string writeGltf(const TemporaryFolder& folder) {
  // The first pass is only for its buffer, which the second needs as a data URI inside the JSON.
  // This works because the buffer doesn't depend on the URI.
  GltfParts parts = gltfParts(false, "");
  parts = gltfParts(false, "data:application/octet-stream;base64," + base64(parts.buffer));
  folder.write("scene.gltf", parts.json);
  return folder.file("scene.gltf");
}

std::string writeGlb(const TemporaryFolder& folder) {
  // Both chunks must have a length that is a multiple of 4. The JSON is filled up with spaces,
  // which a parser skips, while gltfParts has already filled the buffer with zeros.
  GltfParts parts = gltfParts(true, "");
  while (parts.json.size() % 4) parts.json += ' ';
  std::string bytes = "glTF";
  append32(bytes, 2);
  // The total counts the whole file: 12 bytes of header, then 8 bytes of length and type ahead of
  // each of the two chunks. The padding must be done before this.
  append32(bytes, static_cast<uint32_t>(12 + 8 + parts.json.size() + 8 + parts.buffer.size()));
  append32(bytes, static_cast<uint32_t>(parts.json.size()));
  bytes += "JSON" + parts.json;
  append32(bytes, static_cast<uint32_t>(parts.buffer.size()));
  // The explicit length keeps the zero that is the fourth byte of the chunk type; a plain C string
  // would stop after three.
  bytes += std::string("BIN\0", 4) + parts.buffer;
  folder.write("scene.glb", bytes);
  return folder.file("scene.glb");
}

// Points and translations are converted to Z-up centimetres, but uvs go in unchanged, since
// COLLADA also counts v from the bottom.
std::string writeCollada(const TemporaryFolder& folder) {
  std::string geometries, nodes[2];
  for (int i = 0; i < 2; ++i) {
    const Piece& piece = kPieces[i];
    std::string id = piece.name, positions, uvs, colours;
    for (const Corner& corner : piece.corners) {
      positions += triple(zUpCentimetres(v3(corner.position))) + " ";
      uvs += numbers({corner.uv[0], corner.uv[1]}) + " ";
      colours += numbers({corner.colour[0], corner.colour[1], corner.colour[2], corner.colour[3]}) + " ";
    }
    // Here count is the number of floats, not of corners. With three corners the stride is a third
    // of it: 9 gives 3, 6 gives 2 and 12 gives 4. The id is captured by reference, so the lambda
    // serves just the current piece.
    auto source = [&](const std::string& kind, const std::string& values, int count, const char* params) {
      return "<source id=\"" + id + "-" + kind + "\"><float_array id=\"" + id + "-" + kind + "-array\" count=\"" +
             std::to_string(count) + "\">" + values + "</float_array><technique_common><accessor source=\"#" + id +
             "-" + kind + "-array\" count=\"3\" stride=\"" + std::to_string(count / 3) + "\">" + params +
             "</accessor></technique_common></source>";
    };
    // The three inputs have offsets 0, 1 and 2, so the index list reads as triples of vertex, uv
    // and colour, and corner n uses entry n of each. "surface" is only a symbol, which the node
    // binds to a real material.
    geometries +=
        "<geometry id=\"" + id + "-mesh\" name=\"" + id + "\"><mesh>" +
        source(
            "positions", positions, 9,
            "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>") +
        source("uvs", uvs, 6, "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>") +
        source("colours", colours, 12,
               "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/><param name=\"B\" "
               "type=\"float\"/><param name=\"A\" type=\"float\"/>") +
        "<vertices id=\"" + id + "-vertices\"><input semantic=\"POSITION\" source=\"#" + id +
        "-positions\"/></vertices><triangles material=\"surface\" count=\"1\"><input semantic=\"VERTEX\" "
        "source=\"#" +
        id + "-vertices\" offset=\"0\"/><input semantic=\"TEXCOORD\" source=\"#" + id +
        "-uvs\" offset=\"1\" set=\"0\"/><input semantic=\"COLOR\" source=\"#" + id +
        "-colours\" offset=\"2\"/><p>0 0 0 1 1 1 2 2 2</p></triangles></mesh></geometry>";
    V3 axis = zUpAxis(piece.axis);
    // COLLADA multiplies transforms in the order written, so translate before rotate turns the
    // points first, as place() does. The node is left open: the document puts the roof's text
    // right after the plate's and closes both at the end, which makes the roof a child.
    nodes[i] = "<node id=\"" + id + "\" name=\"" + id + "\" type=\"NODE\"><translate>" +
               triple(zUpCentimetres(v3(piece.translation))) + "</translate><rotate>" + triple(axis) + " " +
               number(piece.degrees) + "</rotate><instance_geometry url=\"#" + id +
               "-mesh\"><bind_material><technique_common><instance_material symbol=\"surface\" target=\"#" +
               piece.material + "\"/></technique_common></bind_material></instance_geometry>";
  }
  // The unit and up axis tell the reader to undo the conversion. The Wood texture is reached by a
  // chain of ids, from sampler to surface to image, so renaming one link means renaming its
  // reference too.
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
      "<asset><unit name=\"centimeter\" meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>"
      "<library_images><image id=\"wood\" name=\"wood\"><init_from>wood.png</init_from></image></library_images>"
      "<library_effects><effect id=\"Red-effect\"><profile_COMMON><technique sid=\"common\"><phong><diffuse>"
      "<color>0.8 0.1 0.1 1</color></diffuse></phong></technique></profile_COMMON></effect>"
      "<effect id=\"Wood-effect\"><profile_COMMON><newparam sid=\"wood-surface\"><surface type=\"2D\">"
      "<init_from>wood</init_from></surface></newparam><newparam sid=\"wood-sampler\"><sampler2D>"
      "<source>wood-surface</source></sampler2D></newparam><technique sid=\"common\"><phong><diffuse>"
      "<texture texture=\"wood-sampler\" texcoord=\"uv\"/></diffuse></phong></technique></profile_COMMON></effect>"
      "</library_effects><library_materials><material id=\"Red\" name=\"Red\"><instance_effect url=\"#Red-effect\"/>"
      "</material><material id=\"Wood\" name=\"Wood\"><instance_effect url=\"#Wood-effect\"/></material>"
      "</library_materials><library_geometries>" +
      geometries +
      "</library_geometries>"
      "<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">" +
      nodes[0] + nodes[1] +
      "</node></node></visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene>"
      "</COLLADA>\n";
  folder.write("scene.dae", document);
  return folder.file("scene.dae");
}

// OBJ has neither node transforms nor parents, so world() is baked into the vertices and the two
// objects stand side by side.
std::string writeObj(const TemporaryFolder& folder) {
  std::string text = "mtllib scene.mtl\n";
  // OBJ numbers vertices from 1 and goes on counting across objects, so the plate uses 1 to 3 and
  // the roof 4 to 6.
  int next = 1;
  for (int i = 0; i < 2; ++i) {
    const Piece& piece = kPieces[i];
    text += std::string("o ") + piece.name + "\n";
    for (const Corner& corner : piece.corners) {
      // The colour follows the position on the same line, a common extension of OBJ with no room
      // for alpha.
      text += "v " + triple(world(i, v3(corner.position))) + " " +
              numbers({corner.colour[0], corner.colour[1], corner.colour[2]}) + "\n";
    }
    for (const Corner& corner : piece.corners) text += "vt " + numbers({corner.uv[0], corner.uv[1]}) + "\n";
    text += std::string("usemtl ") + piece.material + "\n";
    // Position and uv share a number because each corner writes one of both.
    text += "f " + std::to_string(next) + "/" + std::to_string(next) + " " + std::to_string(next + 1) + "/" +
            std::to_string(next + 1) + " " + std::to_string(next + 2) + "/" + std::to_string(next + 2) + "\n";
    next += 3;
  }
  folder.write("scene.obj", text);
  folder.write("scene.mtl", "newmtl Red\nKd 0.8 0.1 0.1\nnewmtl Wood\nKd 1 1 1\nmap_Kd wood.png\n");
  return folder.file("scene.obj");
}

namespace {

// Builds the whole file around the two pieces. Extra objects and connections go in first, and may
// refer to the ids given below, as FBX resolves connections by id.
std::string fbxDocument(const std::string& name, const std::string& moreObjects, const std::string& moreConnections,
                        const TemporaryFolder& folder) {
  std::string objects = moreObjects, connections = moreConnections;
  for (int i = 0; i < 2; ++i) {
    const Piece& piece = kPieces[i];
    bool roof = i == 1;
    // Ids must be unique in the file: geometries use 1000 and up, models 2000, materials 3000, the
    // texture 4000 and the animation 5000. The roof's model is thus 2001.
    std::string id = std::to_string(1000 + i), model = std::to_string(2000 + i), vertices, uvs, colours;
    for (const Corner& corner : piece.corners) {
      V3 p = v3(corner.position);
      // Takes out what the geometric offset adds again: the corner at x 0.3 is stored as 0.2, or
      // 20 centimetres.
      if (roof) p = {p.x - kRoofGeometricOffset[0], p.y - kRoofGeometricOffset[1], p.z - kRoofGeometricOffset[2]};
      vertices += std::string(vertices.empty() ? "" : ",") + triple(zUpCentimetres(p), ",");
      uvs += std::string(uvs.empty() ? "" : ",") + numbers({corner.uv[0], corner.uv[1]}, ",");
      colours += std::string(colours.empty() ? "" : ",") +
                 numbers({corner.colour[0], corner.colour[1], corner.colour[2], corner.colour[3]}, ",");
    }
    // A polygon's last index is stored as -index - 1, so corner 2 appears as -3 and ends the
    // triangle. The uv and colour indices have no such mark.
    objects += "\tGeometry: " + id + ", \"Geometry::" + piece.name +
               "\", \"Mesh\" {\n"
               "\t\tVertices: *9 {\n\t\t\ta: " +
               vertices +
               "\n\t\t}\n"
               "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t\tGeometryVersion: 124\n"
               "\t\tLayerElementUV: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"map1\"\n"
               "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
               "\t\t\tUV: *6 {\n\t\t\t\ta: " +
               uvs +
               "\n\t\t\t}\n\t\t\tUVIndex: *3 {\n\t\t\t\ta: 0,1,2\n\t\t\t}\n\t\t}\n"
               "\t\tLayerElementColor: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"colours\"\n"
               "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
               "\t\t\tColors: *12 {\n\t\t\t\ta: " +
               colours +
               "\n\t\t\t}\n\t\t\tColorIndex: *3 {\n\t\t\t\ta: 0,1,2\n\t\t\t}\n\t\t}\n"
               "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n"
               "\t\t\tMappingInformationType: \"AllSame\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
               "\t\t\tMaterials: *1 {\n\t\t\t\ta: 0\n\t\t\t}\n\t\t}\n"
               "\t\tLayer: 0 {\n\t\t\tVersion: 100\n"
               "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementUV\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
               "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementColor\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
               "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
               "\t\t}\n\t}\n";
    V3 translation = v3(piece.translation);
    std::string extra;
    if (roof) {
      // The pivot moves the turn: translation t - p + R p places the roof as the other files do.
      V3 pivot = v3(kRoofPivot), turned = rotate(piece.axis, piece.degrees, pivot);
      // FBX turns about the pivot p as t' + p + R(v - p), which equals t + Rv only with this t'.
      // For the roof R p is about (0, -0.25, 0.433), so the translation becomes (0, 0.75, -0.067),
      // written as about 0, 6.7, 75.
      translation = {translation.x - pivot.x + turned.x, translation.y - pivot.y + turned.y,
                     translation.z - pivot.z + turned.z};
      extra = "\t\t\tP: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\"," + triple(zUpCentimetres(pivot), ",") +
              "\n"
              "\t\t\tP: \"GeometricTranslation\", \"Vector3D\", \"Vector\", \"\"," +
              triple(zUpCentimetres(v3(kRoofGeometricOffset)), ",") + "\n";
    } else {
      // The text goes in with a real CR LF inside the quotes, unlike the escaped form in the glTF
      // file.
      extra = std::string("\t\t\tP: \"UDP3DSMAX\", \"KString\", \"\", \"U\", \"") + kPlateProperties + "\"\n";
    }
    // Multiplying the axis by the angle gives valid Euler angles only because a single component
    // is not zero: 0, 0, 90 for the plate and 30, 0, 0 for the roof. A slanted axis would need a
    // real conversion.
    V3 euler = zUpAxis(piece.axis);
    objects += "\tModel: " + model + ", \"Model::" + piece.name +
               "\", \"Mesh\" {\n\t\tVersion: 232\n"
               "\t\tProperties70:  {\n"
               "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," +
               triple(zUpCentimetres(translation), ",") +
               "\n"
               "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\"," +
               numbers({euler.x * piece.degrees, euler.y * piece.degrees, euler.z * piece.degrees}, ",") + "\n" +
               extra + "\t\t}\n\t\tShading: T\n\t\tCulling: \"CullingOff\"\n\t}\n";
    // Each line names the child first and its parent second. The model hangs below the plate or
    // the root, which is 0, and the geometry and material hang below the model. Material index 0
    // in the geometry means the first material connected here.
    connections += "\tC: \"OO\"," + model + "," + (roof ? "2000" : "0") + "\n\tC: \"OO\"," + id + "," + model +
                   "\n\tC: \"OO\"," + (roof ? "3001" : "3000") + "," + model + "\n";
  }
  objects +=
      "\tMaterial: 3000, \"Material::Red\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"phong\"\n"
      "\t\tProperties70:  {\n\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.8,0.1,0.1\n\t\t}\n\t}\n"
      "\tMaterial: 3001, \"Material::Wood\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"phong\"\n"
      "\t\tProperties70:  {\n\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",1,1,1\n\t\t}\n\t}\n"
      "\tTexture: 4000, \"Texture::wood\", \"\" {\n\t\tType: \"TextureVideoClip\"\n\t\tVersion: 202\n"
      "\t\tTextureName: \"Texture::wood\"\n\t\tFileName: \"wood.png\"\n\t\tRelativeFilename: \"wood.png\"\n\t}\n";
  // "OP" connects to a named property rather than to the object, so the texture feeds the diffuse
  // colour of Wood.
  connections += "\tC: \"OP\",4000,3001, \"DiffuseColor\"\n";
  // Axis 2 is Z and the unit factor 1 is a centimetre, matching zUpCentimetres(). Changing these
  // settings without the conversion would move or turn the model.
  std::string document =
      "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
      "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
      "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n"
      "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
      "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",11\n\t}\n}\n"
      "Objects:  {\n" +
      objects + "}\nConnections:  {\n" + connections + "}\n";
  folder.write(name, document);
  return folder.file(name);
}

// The roof's translation in the file, centimetres.
V3 roofTranslation() {
  // Has to give the same result as the roof's translation in fbxDocument, or the animation would
  // begin away from the resting place.
  const Piece& roof = kPieces[1];
  V3 pivot = v3(kRoofPivot), turned = rotate(roof.axis, roof.degrees, pivot);
  return zUpCentimetres({roof.translation[0] - pivot.x + turned.x, roof.translation[1] - pivot.y + turned.y,
                         roof.translation[2] - pivot.z + turned.z});
}

}  // namespace

std::string writeFbx(const TemporaryFolder& folder) { return fbxDocument("scene.fbx", "", "", folder); }

// A curve from `from` at second 0 to `to` at second 1.
std::string curve(int id, double from, double to) {
  // FBX counts time in ticks, 46186158000 to the second. The two keys share one set of key
  // attributes, which is what the reference count of 2 says; more keys would need it raised.
  return "\tAnimationCurve: " + std::to_string(id) +
         ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4008\n"
         "\t\tKeyTime: *2 {\n\t\t\ta: 0,46186158000\n\t\t}\n"
         "\t\tKeyValueFloat: *2 {\n\t\t\ta: " +
         number(from) + "," + number(to) +
         "\n\t\t}\n"
         "\t\tKeyAttrFlags: *1 {\n\t\t\ta: 24836\n\t\t}\n"
         "\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,0,0\n\t\t}\n"
         "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
}

std::string writeAnimatedFbx(const TemporaryFolder& folder) {
  const std::string second = "46186158000";
  V3 at = roofTranslation();
  // The stack holds a layer, the layer a curve node and the curve node one curve per axis. X runs
  // 100 centimetres further, while Y and Z keep their value at both keys, so the roof doesn't
  // leave its height or depth. The move is in the plate's frame, which is turned by 90 degrees, so
  // in the world it points along -Z.
  std::string objects =
      "\tAnimationStack: 5000, \"AnimStack::Take\", \"\" {\n\t\tProperties70:  {\n"
      "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," +
      second +
      "\n\t\t}\n\t}\n"
      "\tAnimationLayer: 5001, \"AnimLayer::Base\", \"\" {\n\t}\n"
      "\tAnimationCurveNode: 5002, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
      "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\"," +
      number(at.x) +
      "\n"
      "\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\"," +
      number(at.y) +
      "\n"
      "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\"," +
      number(at.z) + "\n\t\t}\n\t}\n" + curve(5003, at.x, at.x + 100) + curve(5004, at.y, at.y) +
      curve(5005, at.z, at.z);
  // Joins the chain from child to parent: layer to stack, curve node to layer, curve node to the
  // translation of model 2001, and each curve to its own channel. The ids must agree with those in
  // the objects above and in fbxDocument.
  std::string connections =
      "\tC: \"OO\",5001,5000\n\tC: \"OO\",5002,5001\n"
      "\tC: \"OP\",5002,2001, \"Lcl Translation\"\n\tC: \"OP\",5003,5002, \"d|X\"\n"
      "\tC: \"OP\",5004,5002, \"d|Y\"\n\tC: \"OP\",5005,5002, \"d|Z\"\n";
  // The separate file name lets this file lie beside scene.fbx in the same folder.
  return fbxDocument("animated.fbx", objects, connections, folder);
}

}  // namespace HostSceneTesting
