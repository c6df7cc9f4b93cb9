// Shaders, meshes, textures, frame textures and clips through JML: a textured scene packed and read back
// into an empty database, and the rules for what is already there or what the document gets wrong.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/imesh.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::JXmlPacker;
using JServerHelpers::JXmlUnpacker;
using XmlTest::LogCapture;

// Every argument travels as a double, so flags and counts passed here need a conversion such as
// %.0f, which prints true as 1. Arguments the pattern doesn't use are ignored, and text beyond 159
// characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

// Vectors are compared as text of three decimals, which hides the small differences a float may
// pick up on its way through the document's decimal text.
std::string vec(const Maths::Vec3f& v) { return format("(%.3f %.3f %.3f)", v[0], v[1], v[2]); }
std::string vec(const Maths::Vec2f& v) { return format("(%.3f %.3f)", v[0], v[1]); }
std::string vec(const Maths::Vec4<float>& v) { return format("(%.3f %.3f %.3f %.3f)", v[0], v[1], v[2], v[3]); }

// An invalid object prints as "-", so a shader without a map compares equal to another without
// one, and unequal to one whose map has a name.
std::string nameOf(const J::Object& object) { return object.valid() ? std::string(object.name()) : "-"; }

// The triangles of a mesh as their corners and shaders, free of the engine's indices.
std::vector<std::string> trianglesOf(const J::Mesh& mesh) {
  // The result keeps the mesh's triangle order, so two meshes compare equal only when their
  // triangles come in the same order too.
  std::vector<std::string> triangles;
  for (J::TriangleIterator triangle = mesh.triangles(); triangle.valid(); triangle.next()) {
    std::string text = nameOf(triangle.shader());
    for (unsigned int corner = 0; corner < 3; ++corner) {
      // A triangle holds wedge indices and a wedge holds a vertex index, so each corner is
      // resolved by two linear walks. That is slow but independent of how indices are given out.
      // The walks rely on the indices being present in the mesh, as the iterators are read
      // afterwards without a check.
      J::WedgeIterator wedge = mesh.wedges();
      while (wedge.valid() && wedge.index() != triangle.wedge(corner)) wedge.next();
      J::VertexIterator vertex = mesh.vertices();
      while (vertex.valid() && vertex.index() != wedge.vertex()) vertex.next();
      text += " " + vec(vertex.vertex()) + " #" + std::to_string(wedge.color().value()) + vec(wedge.normal()) +
              vec(wedge.texco());
    }
    triangles.push_back(text);
  }
  return triangles;
}

// The shaders of an intersection mesh's triangles, and their corners one coordinate after another: the mesh
// keeps each triangle in a form of its own, so corners come back close to what was added, not bit for bit.
struct FullTriangles {
  // One entry a triangle here against nine floats a triangle in the corners, both in the mesh's
  // order: triangle 1 has its shader at 1 and its coordinates at 9 to 17.
  std::vector<std::string> shaders;
  std::vector<float> corners;
};

FullTriangles trianglesOf(const J::IntersectionMesh& mesh) {
  FullTriangles triangles;
  for (J::FullTriangleIterator triangle = mesh.triangles(); triangle.valid(); triangle.next()) {
    Maths::Vec3f corners[3] = {Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0)};
    triangle.getCoordinates(corners[0], corners[1], corners[2]);
    triangles.shaders.push_back(nameOf(triangle.shader()));
    for (const Maths::Vec3f& corner : corners) {
      triangles.corners.insert(triangles.corners.end(), {corner[0], corner[1], corner[2]});
    }
  }
  return triangles;
}

// Shader names must match exactly and coordinates within 0.001. The size is asserted before the
// loop because the loop indexes both vectors. A failed assertion leaves this helper but not the
// test that called it.
void expectClose(const FullTriangles& actual, const FullTriangles& expected) {
  EXPECT_EQ(actual.shaders, expected.shaders);
  ASSERT_EQ(actual.corners.size(), expected.corners.size());
  for (size_t at = 0; at < expected.corners.size(); ++at) {
    EXPECT_NEAR(actual.corners[at], expected.corners[at], 0.001) << "coordinate " << at;
  }
}

// Colours, shininess, maps and flags go into one string, so a single comparison covers them. Maps
// appear by name, since the objects themselves differ between the source and the target database.
// Each flag prints as one digit at a fixed place.
std::string shaderOf(const J::Shader& shader) {
  return vec(shader.diffuseColor()) + vec(shader.ambientColor()) + vec(shader.specularColor()) +
         vec(shader.emissiveColor()) + format(" %.3f ", shader.shininess()) + nameOf(shader.diffuseMap()) + " " +
         nameOf(shader.specularMap()) + format(" %.0f%.0f", shader.useMaterialAmbient(), shader.useMaterialDiffuse()) +
         format("%.0f%.0f%.0f", shader.additiveBlend(), shader.depthWriteDisable(), shader.clampedTextureAddressing());
}

// The type, a colon and the bytes. The text is cut to the count that was really read, so a short
// read shows up as a difference. A clip of size zero isn't read at all and gives just
// "text/plain:".
std::string bytesOf(const J::Clip& clip) {
  std::string bytes(clip.size(), '\0');
  unsigned int done = 0;
  if (!bytes.empty()) clip.read(0, &bytes[0], clip.size(), done);
  return std::string(clip.mimeType()) + ":" + bytes.substr(0, done);
}

std::string fileText(const std::string& path) {
  // Binary mode keeps line ends as they are, as two exports are compared character by character.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every level's clip and bytes.
std::string textureOf(const J::Texture& texture) {
  std::string text = format("%.0f levels", texture.levels());
  for (unsigned int level = 0; level < texture.levels(); ++level) {
    const J::Bitmap bitmap = texture.level(level);
    // A level without a bitmap adds nothing, but the level count still tells of it: a texture of
    // two levels with only level 1 set gives "2 levels 1:" and then the clip's type and bytes.
    if (bitmap.valid()) text += format(" %.0f:", level) + bytesOf(J::Clip::find(bitmap.clipName(), "image"));
  }
  return text;
}

// The shade fills the red channel while green and blue grow by 40 with x and y. Bitmaps of
// different shades therefore differ in content, and a pixel out of place shows as well.
Utils::Ref<Image::Pixmap> square(unsigned int side, unsigned char shade) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side, side, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < side; ++y) {
    for (unsigned int x = 0; x < side; ++x) {
      pixmap->format()->setPixel(x, y, Maths::Color4b(shade, x * 40, y * 40, 255), pixmap.get());
    }
  }
  return pixmap;
}

class XmlMediaTest : public ::testing::Test {
 protected:
  XmlMediaTest() { open("source.j"); }

  void open(const char* name) {
    // The old handle is dropped before the next database opens, so that the fixture doesn't hold
    // both at once. Anything a test wants to compare later must be taken as text before this call.
    database_ = J::Database();
    database_ = J::Database::open(folder_.file(name).c_str(), J::Database::kReadModifyCreate);
  }

  // A texture of two levels over PNG clips of their bitmaps' names.
  J::Texture brick() {
    // The number in a bitmap's name is its side in pixels: level 0 is one pixel wide, level 1 two.
    // The different shades, 10 and 20, let a swap of the levels show in textureOf.
    J::Texture texture = J::Texture::create("BRICK", 2, database_);
    texture.setLevel(0, J::Bitmap::create("BRICK_1", square(1, 10).get(), database_));
    texture.setLevel(1, J::Bitmap::create("BRICK_2", square(2, 20).get(), database_));
    return texture;
  }

  // Two triangles of a quad that share an edge, each with its own shader.
  // Three triangles of a wall: the outer two of one shader, the middle one of another.
  J::IntersectionMesh wall(const J::Shader& outer, const J::Shader& middle) {
    J::IntersectionMesh mesh = J::IntersectionMesh::create("WALL", database_);
    J::FullTriangleIterator triangles = mesh.triangles();
    for (unsigned int place = 0; place < 3; ++place) {
      // The left edges lie at -2, -0.5 and 1, and each triangle is one unit wide, so the three
      // stand apart. Negative and fractional coordinates are thus part of the round trip.
      const float x = 1.5f * place - 2;
      triangles.add(Maths::Vec3f(x, 0, 0.25f), Maths::Vec3f(x + 1, 0, -0.125f), Maths::Vec3f(x, 3, 2.5f),
                    place == 1 ? middle : outer);
    }
    // The two flags get opposite values, so that reading one in place of the other would fail the
    // test. The crate does the same.
    mesh.setCollidee(true);
    mesh.setVisible(false);
    return mesh;
  }

  // The quad's corners are numbered by bits: the low bit is x and the high bit is y, which makes 0
  // to 3 the points (0,0), (1,0), (0,1) and (1,1).
  J::Mesh crate(const J::Shader& first, const J::Shader& second) {
    J::Mesh mesh = J::Mesh::create("CRATE", database_);
    J::VertexIterator vertices = mesh.vertices();
    J::WedgeIterator wedges = mesh.wedges();
    unsigned int corners[4];
    for (unsigned int corner = 0; corner < 4; ++corner) {
      const float x = static_cast<float>(corner & 1), y = static_cast<float>(corner >> 1);
      // Height, colour and texture coordinates vary with the corner, so mixed-up corners can't
      // pass for each other. Corner 2, for example, has z 1, red 120 and alpha 253. The index that
      // add returns for the vertex feeds the wedge, and the wedge's index feeds the triangles.
      const unsigned int vertex = vertices.add(Maths::Vec3f(x, y, 0.5f * corner));
      corners[corner] = wedges.add(vertex, Maths::Color4b(corner * 60, 200, 7, 255 - corner),
                                   Maths::Vec3f(0, 0, 1), Maths::Vec2f(x, 1 - y));
    }
    J::TriangleIterator triangles = mesh.triangles();
    // Both triangles run the same way round in x and y and share the edge between corners 1 and 2,
    // so wedges 1 and 2 are each used twice.
    triangles.add(corners[0], corners[1], corners[2], first);
    triangles.add(corners[2], corners[1], corners[3], second);
    mesh.setCollidee(true);
    mesh.setVisible(false);
    return mesh;
  }

  // Each call writes to the same file, so a second pack replaces the document of the first. A test
  // that needs the earlier text must read it before packing again.
  std::string pack(const std::vector<J::Object>& objects) {
    JXmlPacker* packer = JXmlPacker::create();
    for (const J::Object& object : objects) packer->pack(object);
    const std::string path = folder_.file("media.jml");
    EXPECT_TRUE(packer->writeFile(path.c_str()));
    delete packer;
    return path;
  }

  // The outcome of unpacking is judged from the log and the database, not from a return value. If
  // the file can't be opened as a document, the assertion ends this helper only, and the test goes
  // on to its own checks.
  void unpack(const std::string& path) {
    JXmlUnpacker* unpacker = JXmlUnpacker::create(path.c_str());
    ASSERT_NE(unpacker, nullptr);
    unpacker->unpack();
    delete unpacker;
  }

  // A copy of the document without the last triangle of its last mesh.
  std::string withoutLastTriangle(const std::string& path) {
    std::string text = XmlTest::textOf(path);
    // The search text includes the closing bracket, so it can't match the "<triangles>" tag around
    // the entries. The document must hold at least one triangle. The result goes to a file of its
    // own, which leaves the packed document usable.
    const size_t start = text.rfind("<triangle>");
    const size_t end = text.find("</triangle>", start);
    text.erase(start, end + std::strlen("</triangle>") - start);
    const std::string changed = folder_.file("changed.jml");
    XmlTest::writeText(changed, text);
    return changed;
  }

  // A document whose root holds the text.
  std::string document(const std::string& objects) {
    // All written documents share one file name, so each call overwrites the last. The tests
    // unpack a document before they write the next.
    const std::string path = folder_.file("written.jml");
    XmlTest::writeText(path, "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">" + objects +
                                 "</JObjects>\n");
    return path;
  }

  // Order matters here: the folder must exist before the constructor opens a database in it.
  // Members are destroyed in reverse, so the database handle goes before the log capture and the
  // folder.
  XmlTest::TempFolder folder_;
  LogCapture log_;
  J::Database database_;
};

// Only the mesh and the empty clip are handed to the packer. The shaders, the texture, the frame
// texture and the bitmaps' clips have to come along through references: the mesh names STONE and
// GLASS, GLASS names FLIPBOOK, and both STONE and FLIPBOOK name BRICK.
TEST_F(XmlMediaTest, ATexturedSceneComesBackEqualInAnEmptyDatabase) {
  const J::Texture texture = brick();
  const J::FrameTexture flipbook = J::FrameTexture::create("FLIPBOOK", texture, 2, 3, database_);
  J::Shader stone = J::Shader::create("STONE", texture, database_);
  stone.setDiffuseColor(Maths::Vec4<float>(0.25f, 0.5f, 0.75f, 1));
  stone.setEmissiveColor(Maths::Vec4<float>(0.1f, 0, 0, 0));
  stone.setShininess(12.5f);
  stone.setClampedTextureAddressing(true);
  // GLASS has no diffuse map, so its text holds "-" there. Together the two shaders cover a
  // present and an absent map of either kind.
  J::Shader glass = J::Shader::create("GLASS", J::TextureEffect(), database_);
  glass.setSpecularMap(flipbook);
  glass.setAdditiveBlend(true);
  glass.setUseMaterialDiffuse(true);
  // Nothing refers to this clip, so it must be packed by itself. It covers data of zero bytes.
  J::Clip empty = J::Clip::create("EMPTY", "text/plain", database_);
  const J::Mesh mesh = crate(stone, glass);

  // The expected texts are taken while the source database is still open, since the fixture lets
  // go of it below.
  const std::vector<std::string> triangles = trianglesOf(mesh);
  const std::string shaders = shaderOf(stone) + shaderOf(glass);
  const std::string textureText = textureOf(texture);
  ASSERT_EQ(triangles.size(), 2u);
  const std::string path = pack({mesh, empty});
  open("target.j");
  // This makes sure that the lookups below can't find the source's objects, which would let the
  // test pass without any import.
  ASSERT_FALSE(J::Mesh::find("CRATE").valid());
  unpack(path);

  // The streamed message is evaluated only when the expectation fails, so front() isn't called on
  // an empty list.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_TRUE(log_.warnings->lines.empty()) << "no reference left unresolved";
  const J::Mesh copy = J::Mesh::find("CRATE");
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(trianglesOf(copy), triangles);
  EXPECT_TRUE(copy.collidee());
  EXPECT_FALSE(copy.visible());
  EXPECT_EQ(shaderOf(J::Shader::find("STONE")) + shaderOf(J::Shader::find("GLASS")), shaders);
  EXPECT_EQ(textureOf(J::Texture::find("BRICK")), textureText);
  const J::FrameTexture frames = J::FrameTexture::find("FLIPBOOK");
  ASSERT_TRUE(frames.valid());
  EXPECT_EQ(frames.texture(), J::Texture::find("BRICK"));
  EXPECT_EQ(frames.rows(), 2u);
  EXPECT_EQ(frames.columns(), 3u);
  const J::Clip emptyCopy = J::Clip::find("EMPTY", nullptr);
  ASSERT_TRUE(emptyCopy.valid());
  EXPECT_EQ(bytesOf(emptyCopy), "text/plain:");

  // A mesh that is there is never changed: the document that describes it as it is imports without a word,
  // one that differs fails, saying why.
  log_.clear();
  unpack(path);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_TRUE(log_.warnings->lines.empty()) << log_.warnings->lines.front();
  // The changed document gives one triangle where the mesh has two. The handle from before must
  // still show both afterwards.
  unpack(withoutLastTriangle(path));
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'Mesh:CRATE'"));
  EXPECT_TRUE(log_.warningMentions("Mesh 'CRATE' exists and differs from the document's"));
  EXPECT_EQ(trianglesOf(copy), triangles);
}

// Indices in the document are labels, not positions: they may be sparse, unordered and as large as
// 4294967295. Of the five triangles, the first lacks a wedge, the second names wedge 5, the third
// names shader 1, and the last two are complete.
TEST_F(XmlMediaTest, MeshEntriesThatAreMissingOrNameNothingAreSkipped) {
  J::Shader::create("STONE", J::TextureEffect(), database_);
  // All wedges share this body, so they differ only in their index and the vertex they name.
  const std::string wedge = "<color><red>1</red><green>2</green><blue>3</blue><alpha>4</alpha></color>"
                            "<normal><x>0</x><y>0</y><z>1</z></normal><texco><x>0</x><y>0</y></texco>";
  unpack(document(
      "<Mesh name=\"PLATE\" majorVer=\"1\" minorVer=\"0\">"
      "<shaders><shader><index>4000000000</index><shaderRef><name>STONE</name><type>Shader</type></shaderRef>"
      "</shader></shaders>"
      "<vertices>"
      "<vertex><index>4294967295</index><position><x>0</x><y>0</y><z>0</z></position></vertex>"
      "<vertex><index>7</index><position><x>1</x><y>0</y><z>0</z></position></vertex>"
      "<vertex><index>3000000000</index><position><x>0</x><y>1</y><z>0</z></position></vertex>"
      "<vertex><index>9</index><position><x>1</x><y>1</y><z>0</z></position></vertex>"
      "</vertices><wedges>"
      "<wedge><index>4294967295</index><vertexIndex>4294967295</vertexIndex>" + wedge + "</wedge>"
      "<wedge><index>2</index><vertexIndex>7</vertexIndex>" + wedge + "</wedge>"
      "<wedge><index>1000000</index><vertexIndex>3000000000</vertexIndex>" + wedge + "</wedge>"
      "<wedge><index>5</index><vertexIndex>12</vertexIndex>" + wedge + "</wedge>"
      "<wedge><index>6</index><vertexIndex>9</vertexIndex>" + wedge + "</wedge>"
      "</wedges><triangles>"
      "<triangle><shaderIndex>4000000000</shaderIndex><wedge0>4294967295</wedge0><wedge1>2</wedge1></triangle>"
      "<triangle><shaderIndex>4000000000</shaderIndex><wedge0>4294967295</wedge0><wedge1>2</wedge1>"
      "<wedge2>5</wedge2></triangle>"
      "<triangle><shaderIndex>1</shaderIndex><wedge0>4294967295</wedge0><wedge1>2</wedge1>"
      "<wedge2>1000000</wedge2></triangle>"
      "<triangle><shaderIndex>4000000000</shaderIndex><wedge0>4294967295</wedge0><wedge1>2</wedge1>"
      "<wedge2>1000000</wedge2></triangle>"
      "<triangle><shaderIndex>4000000000</shaderIndex><wedge0>1000000</wedge0><wedge1>2</wedge1>"
      "<wedge2>6</wedge2></triangle>"
      "</triangles></Mesh>"));
  const J::Mesh mesh = J::Mesh::find("PLATE");
  ASSERT_TRUE(mesh.valid());
  const std::vector<std::string> triangles = trianglesOf(mesh);
  ASSERT_EQ(triangles.size(), 2u);
  // The first surviving triangle starts at the wedge labelled 4294967295, whose vertex is (0,0,0).
  // The 21 characters stop after the shader and the start of that corner.
  EXPECT_EQ(triangles[0].substr(0, 21), "STONE (0.000 0.000 0.");
  EXPECT_TRUE(log_.warningMentions("Mesh 'PLATE' names the vertex 12, which no earlier entry gave"));
  EXPECT_TRUE(log_.warningMentions("Mesh 'PLATE' names the wedge 5, which no earlier entry gave"));
  EXPECT_TRUE(log_.warningMentions("Mesh 'PLATE' names the shader 1, which no earlier entry gave"));
  // One bad vertex reference causes two warnings: wedge 5 names vertex 12 and is dropped, so the
  // triangle that names wedge 5 fails in turn. Shader 1 gives the third. The triangle without a
  // third wedge is skipped silently.
  EXPECT_EQ(log_.warnings->lines.size(), 3u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Handles show which way the import went: after the same levels the old handle is still valid,
// after different ones it is not and the name leads to a new texture.
TEST_F(XmlMediaTest, ATextureIsKeptForTheSameLevelsAndMadeAgainForOthers) {
  const J::Texture texture = brick();
  const J::Bitmap firstLevel = texture.level(0);
  const std::string same = pack({texture});
  unpack(same);
  EXPECT_TRUE(texture.valid());
  EXPECT_TRUE(firstLevel.valid()) << "a bitmap over the level's clip is kept";
  EXPECT_EQ(texture.level(0), firstLevel);
  EXPECT_EQ(std::string(texture.level(1).clipName()), "BRICK_2");

  // Three levels against two force a new texture. The entries needn't be in order or complete, and
  // the second one gives no level number.
  unpack(document("<Texture name=\"BRICK\" majorVer=\"1\" minorVer=\"0\"><levels>3</levels>"
                  "<level><mip>2</mip><clipRef><name>BRICK_2</name><type>Clip</type></clipRef></level>"
                  "<level><clipRef><name>BRICK_1</name><type>Clip</type></clipRef></level></Texture>"));
  EXPECT_FALSE(texture.valid());
  const J::Texture again = J::Texture::find("BRICK");
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.levels(), 3u);
  // The clip BRICK_1 exists, so an empty level 0 shows that an entry without a number is passed
  // over and not taken for level 0.
  EXPECT_FALSE(again.level(0).valid());
  EXPECT_EQ(std::string(again.level(2).clipName()), "BRICK_2");
  EXPECT_TRUE(log_.errors->lines.empty());
}

// The two textures have different level counts and leave some levels unset, but hold the very same
// bitmap at level 1. That sharing must survive, not just equal pixels.
TEST_F(XmlMediaTest, TexturesThatShareAClipKeepTheirSharedBitmapThroughImportsAndExports) {
  const J::Bitmap shared = J::Bitmap::create("SHARED_2", square(2, 30).get(), database_);
  J::Texture left = J::Texture::create("LEFT", 2, database_);
  J::Texture right = J::Texture::create("RIGHT", 3, database_);
  left.setLevel(1, shared);
  right.setLevel(1, shared);
  right.setLevel(0, J::Bitmap::create("RIGHT_1", square(1, 40).get(), database_));
  const std::string before = textureOf(left) + " / " + textureOf(right);
  const std::string path = pack({left, right});
  // The text is kept now because the later pack writes to the same path.
  const std::string document = fileText(path);

  // Into a fresh database, twice (the second time onto what the first made), and out again.
  open("copy.j");
  for (int round = 0; round < 2; ++round) {
    unpack(path);
    const J::Texture leftCopy = J::Texture::find("LEFT", database_);
    const J::Texture rightCopy = J::Texture::find("RIGHT", database_);
    ASSERT_TRUE(leftCopy.valid() && rightCopy.valid()) << round;
    // This compares the bitmaps themselves. Two separate bitmaps over one clip would give equal
    // texts below and still fail here.
    EXPECT_TRUE(leftCopy.level(1).valid() && leftCopy.level(1) == rightCopy.level(1)) << round;
    EXPECT_EQ(textureOf(leftCopy) + " / " + textureOf(rightCopy), before) << round;
  }
  const std::string exported = pack({J::Texture::find("LEFT", database_), J::Texture::find("RIGHT", database_)});
  std::string written = fileText(exported);
  const std::string stamp = " creatorPackage=\"JXmlUnpacker\"";
  // Every occurrence goes, as each imported object may carry the stamp. Each pass removes one, so
  // the search ends when none is left.
  for (size_t at = written.find(stamp); at != std::string::npos; at = written.find(stamp)) written.erase(at, stamp.size());
  EXPECT_EQ(written, document) << "the same document, but for the unpacker's stamp";
  EXPECT_TRUE(log_.errors->lines.empty());
  EXPECT_TRUE(log_.warnings->lines.empty()) << "no reference left unresolved";
}

// The data decodes to nine bytes, "hello wor". With the right type and size it replaces the
// content in place, with another type it makes a new clip, and with a wrong size it must change
// nothing.
TEST_F(XmlMediaTest, ClipsAreMadeAgainForAnotherTypeAndRefusedForTheWrongSize) {
  J::Clip note = J::Clip::create("NOTE", "text/plain", database_);
  unsigned int done = 0;
  note.write(0, "a longer old text", 17, done);
  unpack(document("<Clip name=\"NOTE\" majorVer=\"1\" minorVer=\"0\"><mimeType>text/plain</mimeType>"
                  "<size>9</size><data>aGVsbG8gd29y</data></Clip>"));
  EXPECT_TRUE(note.valid());
  // The old text had 17 bytes, so this also shows that the clip shrinks to nine and keeps no tail.
  EXPECT_EQ(bytesOf(note), "text/plain:hello wor");

  unpack(document("<Clip name=\"NOTE\" majorVer=\"1\" minorVer=\"0\"><mimeType>text/x-other</mimeType>"
                  "<size>9</size><data>aGVsbG8gd29y</data></Clip>"));
  EXPECT_FALSE(note.valid());
  EXPECT_EQ(bytesOf(J::Clip::find("NOTE", nullptr)), "text/x-other:hello wor");

  // NOTE claims ten bytes but its data holds nine. BARE claims none and has no data element, which
  // counts as an error even for size zero.
  unpack(document("<Clip name=\"NOTE\" majorVer=\"1\" minorVer=\"0\"><mimeType>text/plain</mimeType>"
                  "<size>10</size><data>aGVsbG8gd29y</data></Clip>"
                  "<Clip name=\"BARE\" majorVer=\"1\" minorVer=\"0\"><mimeType>text/plain</mimeType>"
                  "<size>0</size></Clip>"));
  EXPECT_TRUE(log_.errorMentions("Error reading Clip 'NOTE' data."));
  EXPECT_TRUE(log_.errorMentions("Error reading Clip 'BARE' data."));
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'Clip:NOTE'"));
  // The refused document gave the type text/plain, so the unchanged type shows that the clip
  // wasn't made again before its data was checked.
  EXPECT_EQ(bytesOf(J::Clip::find("NOTE", nullptr)), "text/x-other:hello wor");
  EXPECT_FALSE(J::Clip::find("BARE", nullptr).valid());
}

// LOST names a texture that doesn't exist, so no frame texture is made, yet that isn't logged as
// an error. PLAIN gives neither rows nor columns and gets one of each.
TEST_F(XmlMediaTest, AFrameTextureNeedsItsTextureAndTakesOneRowAndColumnWithoutThem) {
  brick();
  unpack(document("<FrameTexture name=\"LOST\" majorVer=\"1\" minorVer=\"0\">"
                  "<textureRef><name>NOWHERE</name><type>Texture</type></textureRef><rows>2</rows></FrameTexture>"
                  "<FrameTexture name=\"PLAIN\" majorVer=\"1\" minorVer=\"0\">"
                  "<textureRef><name>BRICK</name><type>Texture</type></textureRef></FrameTexture>"));
  EXPECT_FALSE(J::FrameTexture::find("LOST").valid());
  const J::FrameTexture plain = J::FrameTexture::find("PLAIN");
  ASSERT_TRUE(plain.valid());
  EXPECT_EQ(plain.rows(), 1u);
  EXPECT_EQ(plain.columns(), 1u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlMediaTest, AnIntersectionMeshComesBackWithItsCornersAndShaders) {
  J::Shader stone = J::Shader::create("STONE", J::TextureEffect(), database_);
  // Shininess on one and additive blending on the other keep the two shader texts apart, so a swap
  // would show.
  stone.setShininess(3);
  J::Shader glass = J::Shader::create("GLASS", J::TextureEffect(), database_);
  glass.setAdditiveBlend(true);
  const J::IntersectionMesh mesh = wall(stone, glass);
  const FullTriangles triangles = trianglesOf(mesh);
  const std::string shaders = shaderOf(stone) + shaderOf(glass);
  const std::string path = pack({mesh});
  open("target.j");
  unpack(path);

  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_TRUE(log_.warnings->lines.empty()) << "no reference left unresolved";
  const J::IntersectionMesh copy = J::IntersectionMesh::find("WALL");
  ASSERT_TRUE(copy.valid());
  // The source's own order is checked first, so that the comparison with the copy rests on the
  // intended pattern of outer, middle, outer.
  ASSERT_EQ(triangles.shaders, (std::vector<std::string>{"STONE", "GLASS", "STONE"}));
  expectClose(trianglesOf(copy), triangles);
  EXPECT_TRUE(copy.collidee());
  EXPECT_FALSE(copy.visible());
  EXPECT_EQ(shaderOf(J::Shader::find("STONE")) + shaderOf(J::Shader::find("GLASS")), shaders);

  // One that is there is never changed.
  log_.clear();
  unpack(path);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  unpack(withoutLastTriangle(path));
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'IntersectionMesh:WALL'"));
  EXPECT_TRUE(log_.warningMentions("IntersectionMesh 'WALL' exists and differs from the document's"));
  expectClose(trianglesOf(copy), triangles);
}

// Just the last of the five triangles survives. The first lacks a corner, the second and third
// name shader indices 4294967280 and 8, and the fourth has no shader index.
TEST_F(XmlMediaTest, IntersectionTrianglesThatLackACornerOrNameNoShaderAreSkipped) {
  J::Shader::create("STONE", J::TextureEffect(), database_);
  const std::string corner = "<x>1</x><y>2</y><z>3</z>";
  const std::string corners = "<vertex0>" + corner + "</vertex0><vertex1>" + corner + "</vertex1><vertex2>" +
                              "<x>1</x><y>5</y></vertex2>";
  unpack(document(
      "<IntersectionMesh name=\"SLAB\" majorVer=\"1\" minorVer=\"0\">"
      "<shaders><shader><index>7</index><shaderRef><name>STONE</name><type>Shader</type></shaderRef></shader>"
      "<shader><index>4294967280</index></shader>"
      "<shader><index>8</index><shaderRef><name>STONE</name><type>Shader</type></shaderRef></shader>"
      "</shaders><triangles>"
      "<triangle><shaderIndex>7</shaderIndex><vertex0>" + corner + "</vertex0><vertex1>" + corner +
      "</vertex1></triangle>"
      "<triangle><shaderIndex>4294967280</shaderIndex>" + corners + "</triangle>"
      "<triangle><shaderIndex>8</shaderIndex>" + corners + "</triangle>"
      "<triangle>" + corners + "</triangle>"
      "<triangle><shaderIndex>7</shaderIndex><vertex0><x>4</x></vertex0><vertex1>" + corner +
      "</vertex1><vertex2><y>2</y><z>-1</z></vertex2></triangle>"
      "</triangles></IntersectionMesh>"));
  const J::IntersectionMesh mesh = J::IntersectionMesh::find("SLAB");
  ASSERT_TRUE(mesh.valid());
  // Coordinates that a corner leaves out count as zero: a first corner with only x gives (4,0,0),
  // and a last one without x gives (0,2,-1).
  expectClose(trianglesOf(mesh), FullTriangles{{"STONE"}, {4, 0, 0, 1, 2, 3, 0, 2, -1}});
  EXPECT_TRUE(log_.warningMentions("IntersectionMesh 'SLAB' names the shader 4294967280, which no earlier entry"));
  EXPECT_TRUE(log_.warningMentions("IntersectionMesh 'SLAB' names the shader 8, which no earlier entry gave"));
  // The two unresolved shader indices are warned about. The triangles without a corner or without
  // a shader index are dropped silently.
  EXPECT_EQ(log_.warnings->lines.size(), 2u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// The clip's base64 text is one text node of over ten million characters.
TEST_F(XmlMediaTest, AClipOfEightMegabytesComesBack) {
  // 8388608 bytes make about 11.2 million base64 characters, beyond the ten million that libxml2's
  // parser accepts in one text node by default. A smaller clip wouldn't reach that limit.
  std::string bytes(8u << 20, '\0');
  // The multiplication scatters the values, so pieces that were lost, repeated or swapped would
  // change the result.
  for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>((at * 2654435761u) >> 13);
  J::Clip big = J::Clip::create("BIG", "application/octet-stream", database_);
  unsigned int done = 0;
  big.write(0, bytes.data(), static_cast<unsigned int>(bytes.size()), done);
  const std::string path = pack({big});
  open("target.j");
  unpack(path);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  const J::Clip copy = J::Clip::find("BIG", nullptr);
  ASSERT_TRUE(copy.valid());
  // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of binary
  // data on failure.
  EXPECT_TRUE(bytesOf(copy) == "application/octet-stream:" + bytes);
}

}  // namespace
