// Writes the sample scene of the demo, `jds_sample_scene <file.jml>`: a scene built through the run time and
// written by the JML packer as "exportXML" writes it (every object that a concept names, in the order of
// their labels). The document is read back into a fresh database and written again until it no longer
// changes, so that what is kept is the packer's own output for the scene it describes: importing it and
// exporting it again gives the same bytes.
//
// The hall, whose environment lights it, holds a camera named "camera" with a white lamp beside it, looking
// along +z at a crate four units away, textured in wooden planks; a door leads through a portal pair into the
// garden.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jmaths/color.h"
#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jutils/object.h"

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr int kMostRounds = 4;
constexpr unsigned int kPlankLevels = 8;
const Maths::Color4b kWhite(0xFFFFFFFFu);

// The crate's planks at (u, v) of the unit square: a frame round the edge, a brace along the diagonal and
// five boards between them, each with a grain of its own.
Maths::Color4b plankColour(float u, float v) {
  const bool frame = u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f;
  const bool brace = std::fabs(u - v) < 0.08f;
  const float board = std::floor(v * 5.0f);
  const float across = frame || brace ? u + v : u;
  const float grain = 0.5f + 0.5f * std::sin(across * 60.0f + 3.0f * std::sin(v * 9.0f + board * 1.7f));
  float shade = (frame || brace ? 0.55f : 0.8f) + 0.2f * grain;
  if (!frame && !brace && std::fabs(v * 5.0f - board - 0.5f) > 0.46f) shade *= 0.45f;
  const auto channel = [shade](float base) { return static_cast<unsigned int>(std::min(255.0f, base * shade)); };
  return Maths::Color4b(0xFF000000u | channel(230.0f) << 16 | channel(160.0f) << 8 | channel(80.0f));
}

// The crate's texture of eight levels (sides 1 to 128), each drawn from the planks at its own size.
J::Texture plankTexture(const J::Database& database) {
  J::Texture texture = J::Texture::create("PLANKS", kPlankLevels, database);
  for (unsigned int level = 0; level < kPlankLevels; ++level) {
    const unsigned int side = 1u << level;
    Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side, side, Image::Format::create(Image::Format::Rgb888)));
    for (unsigned int y = 0; y < side; ++y) {
      for (unsigned int x = 0; x < side; ++x) {
        const Maths::Color4b colour = plankColour((x + 0.5f) / side, (y + 0.5f) / side);
        pixmap->format()->setPixel(x, y, colour, pixmap.get());
      }
    }
    const std::string name = "PLANKS_" + std::to_string(side);
    texture.setLevel(level, J::Bitmap::create(name.c_str(), pixmap.get(), database));
  }
  return texture;
}

// A unit cube about its centre, each face two triangles in the shader, mapped over the whole texture.
J::Mesh crate(const J::Shader& shader, const J::Database& database) {
  static const float kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                       {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                       {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
  static const unsigned int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                            {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  static const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  J::Mesh mesh = J::Mesh::create("CRATE", database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  J::TriangleIterator triangles = mesh.triangles();
  for (unsigned int face = 0; face < 6; ++face) {
    unsigned int corners[4];
    for (unsigned int i = 0; i < 4; ++i) {
      const float* c = kCorners[kFaces[face][i]];
      const unsigned int vertex = vertices.add(Vec3(c[0], c[1], c[2]));
      const Vec3 normal(kNormals[face][0], kNormals[face][1], kNormals[face][2]);
      corners[i] = wedges.add(vertex, kWhite, normal,
                              Maths::Vec2<float>(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
    }
    triangles.add(corners[0], corners[1], corners[2], shader);
    triangles.add(corners[0], corners[2], corners[3], shader);
  }
  mesh.setLightable(true);
  return mesh;
}

bool buildScene(const J::Database& database) {
  J::Environment air = J::Environment::create("hall air", database);
  air.setSceneAmbient(Vec3(0.5f, 0.5f, 0.5f));
  air.setLightCount(1);
  air.setLight(0, Vec3(0.0f, -1.0f, 1.0f), Vec3(0.5f, 0.5f, 0.5f));
  J::Zone hall = J::Zone::create("hall", database);
  J::Zone garden = J::Zone::create("garden", database);
  if (!hall.valid() || !garden.valid() || hall.setEnvironment(air) != 0) return false;

  const J::Group viewpoint = J::Group::create("viewpoint", hall.root(), database);
  const J::Camera camera = J::Camera::create("camera", viewpoint, database);
  J::Light lamp = J::Light::create("lamp", database);
  lamp.setColor(Vec3(1.0f, 1.0f, 1.0f));
  lamp.setRadius(50.0f);
  J::Instance::create("lamp", lamp, viewpoint, database);

  J::Group plinth = J::Group::create("plinth", hall.root(), database);
  plinth.setPosition(Vec3(0.0f, 0.0f, 4.0f));
  J::Shader paint = J::Shader::create("CRATE", plankTexture(database), database);
  paint.setDiffuseColor(Maths::Vec4<float>(1.0f, 1.0f, 1.0f, 1.0f));
  paint.setSpecularColor(Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f));
  J::Instance box = J::Instance::create("crate", crate(paint, database), plinth, database);
  box.setLightable(true);

  J::Portal door = J::Portal::create("door", database);
  const Vec3 corners[] = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0)};
  J::Group doorway = J::Group::create("doorway", hall.root(), database);
  doorway.setPosition(Vec3(0.0f, 0.0f, 10.0f));
  const J::Group gate = J::Group::create("gate", garden.root(), database);
  J::PortalInstance hallDoor = J::PortalInstance::create("hall door", door, doorway, database);
  J::PortalInstance gardenDoor = J::PortalInstance::create("garden door", door, gate, database);
  return camera.valid() && box.valid() && door.setPolygon(4, corners, Vec3(0, 0, 1)) == 0 &&
         hallDoor.setNeighbour(gardenDoor) == 0 && gardenDoor.setNeighbour(hallDoor) == 0;
}

std::string textOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void packParents(const char* value) {
  for (const char* type : {"Instance", "Group"}) {
    JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)->setOption("PackParents", value);
  }
}

// Every object of the mounted databases that a concept names, as "exportXML" writes them.
bool pack(const std::string& path) {
  JServerHelpers::JXmlPacker* packer = JServerHelpers::JXmlPacker::create();
  if (!packer) return false;
  packParents("yes");
  for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept()); objects.valid(); objects.next()) {
    const J::Object object = objects.current();
    if (J::Concept(object).valid()) packer->pack(object);
  }
  packParents("no");
  const bool written = packer->writeFile(path.c_str());
  delete packer;
  return written;
}

// Reads the document into a new database of its own, the only one mounted, and writes it out again.
bool roundTrip(const std::string& from, const std::string& database, const std::string& to) {
  std::remove(database.c_str());
  const J::Database copy = J::Database::open(database.c_str(), J::Database::kReadModifyCreate);
  JServerHelpers::JXmlUnpacker* unpacker = JServerHelpers::JXmlUnpacker::create(from.c_str());
  if (!copy.valid() || !unpacker) return false;
  unpacker->unpack();
  delete unpacker;
  return pack(to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jds_sample_scene <file.jml>\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string work = out + ".work";
  {
    std::remove((work + ".j").c_str());
    const J::Database database = J::Database::open((work + ".j").c_str(), J::Database::kReadModifyCreate);
    if (!database.valid() || !buildScene(database) || !pack(out)) return 1;
  }
  for (int round = 0; round < kMostRounds; ++round) {
    if (!roundTrip(out, work + ".j", work + ".jml")) return 1;
    const bool settled = textOf(work + ".jml") == textOf(out);
    std::rename((work + ".jml").c_str(), out.c_str());
    if (settled) {
      std::remove((work + ".j").c_str());
      return 0;
    }
  }
  std::fprintf(stderr, "jds_sample_scene: the document still changes after %d rounds\n", kMostRounds);
  return 1;
}
