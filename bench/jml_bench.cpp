// A scene of meshes and a large clip exported to JML (pack and write) and imported into an empty database
// (parse and unpack), against libxml2 alone parsing the same document and saving it again, in the same run.
// The save is of the tree that the export built: the document read without its blank text, which indented
// output puts back, so that libxml2 writes the very bytes of the export (checked).
// Counters: wall and processor seconds and peak resident growth (MB) of each phase, and the ratios of ours to
// libxml2's processor time.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_unpacker.h"
#include "phase_meter.h"
#include "scratch_folder.h"

namespace {

constexpr unsigned int kMeshes = 10;  // a tenth of a large scene, to keep a run short
constexpr unsigned int kColumns = 50;  // quads across; two triangles each
constexpr unsigned int kRows = 100;    // 50 x 100 quads: 10,000 triangles a mesh
constexpr unsigned int kClipBytes = 20u << 20;

J::Mesh grid(unsigned int number, const J::Shader& first, const J::Shader& second, const J::Database& database) {
  J::Mesh mesh = J::Mesh::create(("GRID_" + std::to_string(number)).c_str(), database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  std::vector<unsigned int> corners;
  for (unsigned int row = 0; row <= kRows; ++row) {
    for (unsigned int column = 0; column <= kColumns; ++column) {
      const float x = static_cast<float>(column), y = static_cast<float>(row);
      const unsigned int vertex = vertices.add(Maths::Vec3f(x, y, 0.01f * static_cast<float>((row * column) % 97)));
      corners.push_back(wedges.add(vertex, Maths::Color4b(column * 5, row * 2, number, 255), Maths::Vec3f(0, 0, 1),
                                   Maths::Vec2f(x / kColumns, y / kRows)));
    }
  }
  J::TriangleIterator triangles = mesh.triangles();
  for (unsigned int row = 0; row < kRows; ++row) {
    for (unsigned int column = 0; column < kColumns; ++column) {
      const unsigned int at = row * (kColumns + 1) + column;
      const J::Shader& shader = (row + column) % 2 ? first : second;
      triangles.add(corners[at], corners[at + 1], corners[at + kColumns + 1], shader);
      triangles.add(corners[at + 1], corners[at + kColumns + 2], corners[at + kColumns + 1], shader);
    }
  }
  return mesh;
}

J::Clip bigClip(const J::Database& database) {
  std::vector<char> bytes(kClipBytes);
  uint32_t value = 12345;
  for (char& byte : bytes) {
    value = value * 1103515245u + 12345u;
    byte = static_cast<char>(value >> 24);
  }
  J::Clip clip = J::Clip::create("BIG", "application/octet-stream", database);
  unsigned int written = 0;
  clip.write(0, bytes.data(), kClipBytes, written);
  return clip;
}

// The scene: the meshes over four shaders, and the clip.
std::vector<J::Object> scene(const J::Database& database) {
  std::vector<J::Shader> shaders;
  for (unsigned int number = 0; number < 4; ++number) {
    shaders.push_back(J::Shader::create(("PAINT_" + std::to_string(number)).c_str(), J::TextureEffect(), database));
  }
  std::vector<J::Object> objects;
  for (unsigned int number = 0; number < kMeshes; ++number) {
    objects.push_back(grid(number, shaders[number % 4], shaders[(number + 1) % 4], database));
  }
  objects.push_back(bigClip(database));
  return objects;
}

unsigned int trianglesIn(const J::Mesh& mesh) {
  unsigned int count = 0;
  for (J::TriangleIterator triangles = mesh.triangles(); triangles.valid(); triangles.next()) ++count;
  return count;
}

bool sameBytes(const std::string& one, const std::string& other) {
  std::ifstream a(one, std::ios::binary), b(other, std::ios::binary);
  return a && b && std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                              std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

// The scene is made, exported and closed before the import, which would otherwise find it mounted and refuse
// to change its meshes.
Phase exportScene(const ScratchFolder& folder, const std::string& document, bool& complete) {
  const J::Database source = J::Database::open(folder.file("source.j").c_str(), J::Database::kReadModifyCreate);
  const std::vector<J::Object> objects = scene(source);
  return measure([&] {
    JServerHelpers::JXmlPacker* packer = JServerHelpers::JXmlPacker::create();
    for (const J::Object& object : objects) packer->pack(object);
    complete = packer->writeFile(document.c_str()) && complete;
    delete packer;
  });
}

void BM_JmlAgainstLibxml2(benchmark::State& state) {
  const ScratchFolder folder("jml-bench");
  const std::string document = folder.file("scene.jml");
  const std::string copy = folder.file("copy.xml");
  Phase exported, imported, parsed, saved;
  bool complete = true;
  for (auto _ : state) {
    exported = exportScene(folder, document, complete);
    J::Database target = J::Database::open(folder.file("target.j").c_str(), J::Database::kReadModifyCreate);
    imported = measure([&] {
      JServerHelpers::JXmlUnpacker* unpacker = JServerHelpers::JXmlUnpacker::create(document.c_str());
      complete = unpacker && complete;
      if (unpacker) unpacker->unpack();
      delete unpacker;
    });
    const J::Mesh last = J::Mesh::find(("GRID_" + std::to_string(kMeshes - 1)).c_str(), target);
    const J::Clip clip = J::Clip::find("BIG", nullptr, target);
    complete = complete && trianglesIn(last) == 2 * kRows * kColumns && clip.valid() && clip.size() == kClipBytes;
    target = J::Database();

    xmlDoc* doc = nullptr;
    parsed = measure([&] { doc = xmlReadFile(document.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE); });
    complete = doc && complete;
    xmlFreeDoc(doc);
    doc = xmlReadFile(document.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
    complete = doc && complete;
    saved = measure([&] { complete = doc && xmlSaveFormatFile(copy.c_str(), doc, 1) > 0 && complete; });
    xmlFreeDoc(doc);
    complete = sameBytes(document, copy) && complete;
  }
  if (!complete) state.SkipWithError("the scene did not come back whole, or libxml2 saved other bytes");
  report(state, "export", exported);
  report(state, "import", imported);
  report(state, "libxml2_save", saved);
  report(state, "libxml2_read", parsed);
  state.counters["export_vs_save"] = exported.cpuSeconds / saved.cpuSeconds;
  state.counters["import_vs_read"] = imported.cpuSeconds / parsed.cpuSeconds;
}
BENCHMARK(BM_JmlAgainstLibxml2)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
