/*
 * Turns mesh and intersection mesh elements into engine meshes and writes them back. Reading goes
 * through the lists in document order and carries indices from one list to the next in tables, so
 * a list has to stand after those it refers to. Writing gathers the distinct shaders of the
 * triangles first, and their positions become the shader indices of the element. The same writing
 * code decides what happens to a mesh that exists already: it is written out afresh and compared
 * with the element read.
 */
#include <libxml/tree.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "jserver/imesh.h"
#include "jserver/mesh.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jserverhelpers/xml_values.h"
#include "xml_draft.h"
#include "xml_log.h"
#include "xml_media.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlmesh";

// From the file's indices to the shaders and the engine's indices: only the entries read are kept, so an
// index of any size costs one entry.
using ShaderTable = std::map<unsigned int, J::Shader>;

// Filled by one list and read by the next while a single mesh element is unpacked. If add()
// returns 0 for the vertex with file index 700, vertices[700] is 0, and a wedge whose
// "vertexIndex" is 700 is added with vertex 0.
struct MeshTables {
  ShaderTable shaders;
  std::map<unsigned int, unsigned int> vertices;
  std::map<unsigned int, unsigned int> wedges;
};

// The entry that the file index names; false, with a warning, when no earlier entry gave it.
template <class Value>
bool lookUp(const std::map<unsigned int, Value>& table, unsigned int index, const char* what, const char* mesh,
            Value& value, const char* type = "Mesh") {
  const auto found = table.find(index);
  if (found == table.end()) {
    JSH_XML_WARNING(kSourceFile, "%s '%s' names the %s %u, which no earlier entry gave - entry skipped", type,
                    mesh, what, index);
    // The caller's value is left alone, so it must not be used after a false.
    return false;
  }
  value = found->second;
  return true;
}

// Compares the node's name in place: a mesh has many thousands of entries.
bool isNamed(const XmlWrap::XmlNode& node, const char* name) {
  const _xmlNode* raw = node.xmlNode();
  return raw && raw->name && std::strcmp(reinterpret_cast<const char*>(raw->name), name) == 0;
}

// Each "shader" with its index and reference; the first that lacks one ends the list.
void readShaders(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& list, ShaderTable& shaders) {
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (!isNamed(child, "shader")) continue;
    unsigned int index = 0;
    const XmlWrap::XmlNode reference = child.findChildElement("shaderRef");
    if (!readChildUnsigned(child, "index", index) || !reference.valid()) return;
    // Stored without a test of what the reference led to. When an index is repeated, the later
    // shader replaces the earlier one.
    shaders[index] = J::Shader::cast(unpacker.readReference(reference));
  }
}

void readVertices(const XmlWrap::XmlNode& list, J::Mesh& mesh, MeshTables& tables) {
  J::VertexIterator vertices = mesh.vertices();
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (!isNamed(child, "vertex")) continue;
    unsigned int index = 0;
    const XmlWrap::XmlNode positionNode = child.findChildElement("position");
    // A vertex without an index or a position ends the list; the vertices added before it stay in
    // the mesh.
    if (!readChildUnsigned(child, "index", index) || !positionNode.valid()) return;
    Maths::Vec3f position(0, 0, 0);
    readVec3(positionNode, position);
    const unsigned int added = vertices.add(position);
    // A refused vertex gets no entry of its own, so wedges that name its index are skipped by
    // lookUp() rather than tied to a wrong vertex. With a repeated index both vertices are in the
    // mesh, and wedges get the later one.
    if (added != J::MeshIterator::kRefused) tables.vertices[index] = added;
  }
}

// Needs the vertices read before it. Two failures differ in reach: a wedge that lacks a child ends
// the list, while one that names an unknown vertex is skipped alone.
void readWedges(const XmlWrap::XmlNode& list, J::Mesh& mesh, MeshTables& tables, const char* name) {
  J::WedgeIterator wedges = mesh.wedges();
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (!isNamed(child, "wedge")) continue;
    unsigned int index = 0;
    unsigned int vertexIndex = 0;
    const XmlWrap::XmlNode color = child.findChildElement("color");
    const XmlWrap::XmlNode normalNode = child.findChildElement("normal");
    const XmlWrap::XmlNode texcoNode = child.findChildElement("texco");
    if (!readChildUnsigned(child, "index", index) || !readChildUnsigned(child, "vertexIndex", vertexIndex) ||
        !color.valid() || !normalNode.valid() || !texcoNode.valid()) {
      return;
    }
    unsigned int vertex = 0;
    if (!lookUp(tables.vertices, vertexIndex, "vertex", name, vertex)) continue;
    Maths::Vec3f normal(0, 0, 0);
    Maths::Vec2f texco(0, 0);
    readVec3(normalNode, normal);
    readVec2(texcoNode, texco);
    // The wedge is added with the engine's vertex index from the table, not with the index in the
    // file.
    const unsigned int added = wedges.add(vertex, readColour(color), normal, texco);
    // As with vertices, a refused wedge is not entered, and the triangles that name it are
    // skipped.
    if (added != J::MeshIterator::kRefused) tables.wedges[index] = added;
  }
}

// A triangle that lacks a child, or names an entry that no earlier one gave, is skipped.
void readTriangles(const XmlWrap::XmlNode& list, J::Mesh& mesh, const MeshTables& tables, const char* name) {
  static const char* const kCorners[] = {"wedge0", "wedge1", "wedge2"};
  J::TriangleIterator triangles = mesh.triangles();
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (!isNamed(child, "triangle")) continue;
    unsigned int shaderIndex = 0;
    unsigned int fileWedges[3] = {};
    if (!readChildUnsigned(child, "shaderIndex", shaderIndex) ||
        !readChildUnsigned(child, kCorners[0], fileWedges[0]) ||
        !readChildUnsigned(child, kCorners[1], fileWedges[1]) ||
        !readChildUnsigned(child, kCorners[2], fileWedges[2])) {
      continue;
    }
    J::Shader shader;
    unsigned int corners[3] = {};
    // The look-ups stop at the first failure, so a triangle with several unknown entries gives one
    // warning. The shader is looked up before the three wedges.
    if (!lookUp(tables.shaders, shaderIndex, "shader", name, shader) ||
        !lookUp(tables.wedges, fileWedges[0], "wedge", name, corners[0]) ||
        !lookUp(tables.wedges, fileWedges[1], "wedge", name, corners[1]) ||
        !lookUp(tables.wedges, fileWedges[2], "wedge", name, corners[2])) {
      continue;
    }
    triangles.add(corners[0], corners[1], corners[2], shader);
  }
}

// The shaders of the triangles in order of first appearance, and the position of each triangle's shader
// among them, triangle by triangle.
struct TriangleShaders {
  std::vector<J::Shader> shaders;
  std::vector<unsigned int> positions;
};

// Triangles with the shaders A, B, A, C give the shaders A, B, C and the positions 0, 1, 0, 2. The
// search runs through the shaders found so far for each triangle, so its cost grows with the
// number of distinct shaders.
template <class AnyMesh>
TriangleShaders shadersOf(const AnyMesh& mesh) {
  TriangleShaders found;
  for (auto triangles = mesh.triangles(); triangles.valid(); triangles.next()) {
    const J::Shader shader = triangles.shader();
    unsigned int position = 0;
    while (position < found.shaders.size() && found.shaders[position] != shader) ++position;
    // A search that ran to the end leaves position equal to the old size, which is the place the
    // new shader takes.
    if (position == found.shaders.size()) found.shaders.push_back(shader);
    found.positions.push_back(position);
  }
  return found;
}

// The index written is the position in the vector, the same number that addTriangles() and
// addFullTriangles() write as "shaderIndex". The vector must therefore come from the same
// shadersOf() result as their positions.
void addShaders(JXmlPacker& packer, XmlWrap::XmlNode& element, const std::vector<J::Shader>& shaders) {
  XmlWrap::XmlNode list = element.addElement("shaders");
  for (unsigned int position = 0; position < shaders.size(); ++position) {
    XmlWrap::XmlNode shader = list.addElement("shader");
    shader.addElement("index", position);
    packer.addReference(shader, shaders[position], "shaderRef");
  }
}

void addVertices(XmlWrap::XmlNode& element, const J::Mesh& mesh) {
  XmlWrap::XmlNode list = element.addElement("vertices");
  for (J::VertexIterator vertices = mesh.vertices(); vertices.valid(); vertices.next()) {
    XmlWrap::XmlNode vertex = list.addElement("vertex");
    // The engine's own index, to which the "vertexIndex" of the wedges refers. On reading, the
    // table translates it to whatever index the new mesh gives.
    vertex.addElement("index", vertices.index());
    addVec3(vertex, "position", vertices.vertex());
  }
}

void addWedges(XmlWrap::XmlNode& element, const J::Mesh& mesh) {
  XmlWrap::XmlNode list = element.addElement("wedges");
  for (J::WedgeIterator wedges = mesh.wedges(); wedges.valid(); wedges.next()) {
    XmlWrap::XmlNode wedge = list.addElement("wedge");
    wedge.addElement("index", wedges.index());
    wedge.addElement("vertexIndex", wedges.vertex());
    addColour(wedge, "color", wedges.color());
    addVec3(wedge, "normal", wedges.normal());
    addVec2(wedge, "texco", wedges.texco());
  }
}

// Positions must hold one entry for each triangle, in the order of the iterator, as shadersOf()
// gives them for the same mesh: they are indexed without a test.
void addTriangles(XmlWrap::XmlNode& element, const J::Mesh& mesh, const std::vector<unsigned int>& positions) {
  XmlWrap::XmlNode list = element.addElement("triangles");
  unsigned int number = 0;
  for (J::TriangleIterator triangles = mesh.triangles(); triangles.valid(); triangles.next(), ++number) {
    XmlWrap::XmlNode triangle = list.addElement("triangle");
    triangle.addElement("shaderIndex", positions[number]);
    triangle.addElement("wedge0", triangles.wedge(0));
    triangle.addElement("wedge1", triangles.wedge(1));
    triangle.addElement("wedge2", triangles.wedge(2));
  }
}

// A triangle that lacks a corner or its shader index, or names a shader that no entry gave, is skipped.
void readFullTriangles(const XmlWrap::XmlNode& list, J::IntersectionMesh& mesh, const ShaderTable& shaders,
                       const char* name) {
  static const char* const kCorners[] = {"vertex0", "vertex1", "vertex2"};
  J::FullTriangleIterator triangles = mesh.triangles();
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (!isNamed(child, "triangle")) continue;
    unsigned int shaderIndex = 0;
    XmlWrap::XmlNode cornerNodes[3];
    // Once a part is missing, complete turns false and the corner loop stops; the triangle is then
    // skipped before the shader is looked up, so without a warning.
    bool complete = readChildUnsigned(child, "shaderIndex", shaderIndex);
    for (unsigned int corner = 0; corner < 3 && complete; ++corner) {
      cornerNodes[corner] = child.findChildElement(kCorners[corner]);
      complete = cornerNodes[corner].valid();
    }
    J::Shader shader;
    if (!complete || !lookUp(shaders, shaderIndex, "shader", name, shader, "IntersectionMesh")) continue;
    // The corners are coordinates in the triangle itself, so an intersection mesh needs no tables
    // of vertices or wedges. A point shared by two triangles is read twice.
    Maths::Vec3f corners[3] = {Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0)};
    for (unsigned int corner = 0; corner < 3; ++corner) readVec3(cornerNodes[corner], corners[corner]);
    triangles.add(corners[0], corners[1], corners[2], shader);
  }
}

// As for addTriangles(), positions must come from shadersOf() for this same mesh.
void addFullTriangles(XmlWrap::XmlNode& element, const J::IntersectionMesh& mesh,
                      const std::vector<unsigned int>& positions) {
  XmlWrap::XmlNode list = element.addElement("triangles");
  unsigned int number = 0;
  for (J::FullTriangleIterator triangles = mesh.triangles(); triangles.valid(); triangles.next(), ++number) {
    Maths::Vec3f corners[3] = {Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0)};
    triangles.getCoordinates(corners[0], corners[1], corners[2]);
    XmlWrap::XmlNode triangle = list.addElement("triangle");
    triangle.addElement("shaderIndex", positions[number]);
    addVec3(triangle, "vertex0", corners[0]);
    addVec3(triangle, "vertex1", corners[1]);
    addVec3(triangle, "vertex2", corners[2]);
  }
}

// The order of the lists matters: the reader resolves an index only against entries already read,
// so shaders and vertices precede wedges, and the triangles come last. The element is returned for
// describesAsItIs() to compare; pack() has no use for it.
XmlWrap::XmlNode writeElement(JXmlPacker& packer, JXmlObjectHandler& handler, const J::Mesh& mesh,
                              const TriangleShaders& shaders) {
  XmlWrap::XmlNode element = packer.addObjectElement(mesh, handler);
  addGeomPart(packer, mesh, element);
  addShaders(packer, element, shaders.shaders);
  addVertices(element, mesh);
  addWedges(element, mesh);
  addTriangles(element, mesh, shaders.positions);
  return element;
}

// The overload for intersection meshes, chosen by the type of the mesh, which lets
// describesAsItIs() serve both kinds. It has no vertex or wedge lists.
XmlWrap::XmlNode writeElement(JXmlPacker& packer, JXmlObjectHandler& handler, const J::IntersectionMesh& mesh,
                              const TriangleShaders& shaders) {
  XmlWrap::XmlNode element = packer.addObjectElement(mesh, handler);
  addGeomPart(packer, mesh, element);
  addShaders(packer, element, shaders.shaders);
  addFullTriangles(element, mesh, shaders.positions);
  return element;
}

// The blank text between elements and comments are not compared.
const xmlNode* significant(const xmlNode* node) {
  // Only texts made up wholly of blanks are passed over. A text with anything else in it is
  // returned and takes part in the comparison.
  while (node && (node->type == XML_COMMENT_NODE || (node->type == XML_TEXT_NODE && xmlIsBlankNode(node)))) {
    node = node->next;
  }
  return node;
}

// Tests the same four characters that libxml2 takes for blank, so that both sides of the
// comparison skip the same texts. An empty text counts as blank.
bool isBlank(const XmlWrap::XmlDraftNode* node) {
  if (!node->isText()) return false;
  for (size_t at = 0; at < node->length; ++at) {
    const char c = node->content[at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

const XmlWrap::XmlDraftNode* significant(const XmlWrap::XmlDraftNode* node) {
  while (node && isBlank(node)) node = node->next;
  return node;
}

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Each attribute written is looked up by name, so the order of attributes does not matter. Equal
// counts then rule out extra ones on the other side: a="1" written against a="1" b="2" read passes
// the loop but fails at 1 against 2.
bool sameAttributes(const XmlWrap::XmlDraftNode* written, const xmlNode* read) {
  unsigned int countWritten = 0;
  for (const XmlWrap::XmlDraftAttribute* attribute = written->attributes; attribute;
       attribute = attribute->next, ++countWritten) {
    // xmlGetProp() returns a copy that the caller must free, or null when there is no such
    // attribute; it is freed before the early return.
    xmlChar* value = xmlGetProp(read, xml(attribute->name));
    const bool same = value && xmlStrEqual(xml(attribute->value), value);
    xmlFree(value);
    if (!same) return false;
  }
  unsigned int countRead = 0;
  for (const xmlAttr* attribute = read->properties; attribute; attribute = attribute->next) ++countRead;
  return countWritten == countRead;
}

// Declared ahead because sameNode() and sameChildren() call each other down the tree.
bool sameChildren(const XmlWrap::XmlDraftNode* written, const xmlNode* read);

bool sameNode(const XmlWrap::XmlDraftNode* written, const xmlNode* read) {
  // Texts are compared character by character, not as numbers: "1.0" and "1" differ, and so does a
  // number with blanks around it.
  if (written->isText()) return read->type == XML_TEXT_NODE && xmlStrEqual(xml(written->content), read->content);
  return read->type == XML_ELEMENT_NODE && xmlStrEqual(xml(written->name), read->name) &&
         sameAttributes(written, read) && sameChildren(written, read);
}

// Whether the element written holds the same elements and texts as the element read, in the same order.
bool sameChildren(const XmlWrap::XmlDraftNode* written, const xmlNode* read) {
  const XmlWrap::XmlDraftNode* childWritten = significant(written->children);
  const xmlNode* childRead = significant(read->children);
  for (; childWritten && childRead;
       childWritten = significant(childWritten->next), childRead = significant(childRead->next)) {
    if (!sameNode(childWritten, childRead)) return false;
  }
  // Both lists must end together; a child left over on either side is a difference.
  return !childWritten && !childRead;
}

// Whether the element holds what the handler would write for the object now: an existing mesh is not
// changed from JML, so a document that describes it as it is imports it as done.
template <class Mesh>
bool describesAsItIs(JXmlObjectHandler& handler, const Mesh& mesh, const XmlWrap::XmlNode& element) {
  // A packer of its own, so nothing reaches the document of any packer in use. It must outlive the
  // comparison below, which reads the element made through it.
  const std::unique_ptr<JXmlPacker> packer(JXmlPacker::create());
  if (!packer) return false;
  packer->setPackReferenced(false);
  const XmlWrap::XmlNode written = writeElement(*packer, handler, mesh, shadersOf(mesh));
  // Only what lies inside the two elements is compared: their own names and attributes are not
  // looked at. Without a draft node or a node read, the answer is false.
  return written.draftNode() && element.xmlNode() && sameChildren(written.draftNode(), element.xmlNode());
}

// Returns 0 when the element matches the mesh, and otherwise warns and returns kJmlObjectNotMade.
// The mesh is not changed in either case.
template <class Mesh>
int keepExisting(JXmlObjectHandler& handler, const Mesh& mesh, const XmlWrap::XmlNode& element, const char* name) {
  if (describesAsItIs(handler, mesh, element)) return 0;
  JSH_XML_WARNING(kSourceFile, "%s '%s' exists and differs from the document's: an existing mesh is not changed",
                  static_cast<const char*>(handler.typeName()), name);
  return static_cast<int>(kJmlObjectNotMade);
}

}  // namespace

bool readChildUnsigned(const XmlWrap::XmlNode& parent, const char* name, unsigned int& value) {
  const XmlWrap::XmlNode child = parent.findChildElement(name);
  return child.valid() && child.getElement(value);
}

MeshHandler::MeshHandler() { JXmlRegistrar::instance()->registerHandler(this); }

MeshHandler::~MeshHandler() = default;

// A new mesh is neither handed back nor tested: it records no creator package.
int MeshHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                        XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  // An existing mesh is settled before any child is read, so the code below deals with new meshes
  // only.
  if (object.valid()) return keepExisting(*this, J::Mesh::cast(object), element, name);
  J::Mesh mesh = J::Mesh::create(name, database);
  // The tables live for this one element and fill up as its children come by. A "triangles" list
  // that stands before "wedges" finds no wedges in them, and its triangles are skipped.
  MeshTables tables;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Geom") {
      PartFlags flags;
      const int result = readGeomPart(unpacker, child, flags);
      // A failure here ends the reading: the lists after "Geom" are not read into the new mesh.
      if (result < 0) return result;
      applyPartFlags(flags, mesh);
    } else if (childName == "shaders") {
      readShaders(unpacker, child, tables.shaders);
    } else if (childName == "vertices") {
      readVertices(child, mesh, tables);
    } else if (childName == "wedges") {
      readWedges(child, mesh, tables, name);
    } else if (childName == "triangles") {
      readTriangles(child, mesh, tables, name);
    }
  }
  return 0;
}

int MeshHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Mesh mesh = J::Mesh::cast(object);
  // Worked out once for two uses: the shaders to pack ahead of the mesh and the indices in its
  // element.
  const TriangleShaders shaders = shadersOf(mesh);
  // Shaders are packed before the mesh, and also when shouldPack() then turns the mesh down.
  if (packer.packReferenced()) {
    for (const J::Shader& shader : shaders.shaders) packer.packShader(shader);
  }
  if (!packer.shouldPack(mesh)) return 0;
  writeElement(packer, *this, mesh, shaders);
  return 0;
}

IMeshHandler::IMeshHandler() { JXmlRegistrar::instance()->registerHandler(this); }

IMeshHandler::~IMeshHandler() = default;

// Like a mesh, a new intersection mesh is neither handed back nor tested.
int IMeshHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                         XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  if (object.valid()) return keepExisting(*this, J::IntersectionMesh::cast(object), element, name);
  J::IntersectionMesh mesh = J::IntersectionMesh::create(name, database);
  // Shaders are the one thing that intersection triangles refer to by index, so this table is
  // enough. It has to be filled before "triangles" is reached.
  ShaderTable shaders;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Geom") {
      PartFlags flags;
      const int result = readGeomPart(unpacker, child, flags);
      if (result < 0) return result;
      applyPartFlags(flags, mesh);
    } else if (childName == "shaders") {
      readShaders(unpacker, child, shaders);
    } else if (childName == "triangles") {
      readFullTriangles(child, mesh, shaders, name);
    }
  }
  return 0;
}

int IMeshHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::IntersectionMesh mesh = J::IntersectionMesh::cast(object);
  const TriangleShaders shaders = shadersOf(mesh);
  // The same order as for a mesh: referenced shaders first, whether or not the intersection mesh
  // itself follows.
  if (packer.packReferenced()) {
    for (const J::Shader& shader : shaders.shaders) packer.packShader(shader);
  }
  if (!packer.shouldPack(mesh)) return 0;
  writeElement(packer, *this, mesh, shaders);
  return 0;
}

}  // namespace JServerHelpers
