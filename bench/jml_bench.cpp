// A scene of meshes and a large clip exported to JML (pack and write) and imported into an empty database
// (parse and unpack), against libxml2 alone parsing the same document and saving it again, in the same run;
// and a level of 10^5 small objects of every kind imported with the database's save and exported again.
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

#include "jml_level.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/object_iterator.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "jutils/log.h"
#include "jutils/loggers.h"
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

// The many-object level: 10^5 objects of every kind, as a level has them.
constexpr unsigned int kLevelBlocks = 100000 / JmlLevel::kObjectsPerBlock + 1;

// Every named object of the mounted databases, instances and groups after their parents, as the data shell
// exports them.
void packEveryObject(JServerHelpers::JXmlPacker& packer) {
  for (const char* type : {"Instance", "Group"}) {
    JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)->setOption("PackParents", "yes");
  }
  for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept(), J::Database()); objects.valid();
       objects.next()) {
    const J::Object object = objects.current();
    if (J::Concept(object).valid()) packer.pack(object);
  }
  for (const char* type : {"Instance", "Group"}) {
    JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)->setOption("PackParents", "no");
  }
}

unsigned int topLevelElements(xmlDoc* doc) {
  return doc ? static_cast<unsigned int>(xmlChildElementCount(xmlDocGetRootElement(doc))) : 0;
}

// The level imported into a fresh database, the database saved and closed (the import's time holds the save),
// then exported from it again; against libxml2 parsing the level's document and saving the export's tree.
// libxml2 spells the export's empty elements its own way ("<name/>" for "<name></name>"), so its save is
// checked to hold every object rather than the same bytes.
void BM_ManyObjectLevelAgainstLibxml2(benchmark::State& state) {
  const ScratchFolder folder("jml-level-bench");
  const std::string level = folder.file("level.jml");
  const std::string exported = folder.file("export.jml");
  const std::string copy = folder.file("copy.xml");
  bool complete = JmlLevel::write(level, kLevelBlocks);
  Phase imported, exportedPhase, parsed, saved;
  unsigned int objects = 0, exportedObjects = 0, savedObjects = 0;
  // The first of each portal pair cannot find the second yet: the warning per pair is expected.
  const Utils::Ref<Utils::Logger> warnings = Utils::Log::theLog()->logger(Utils::MessageClass::Warning);
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, Utils::Ref<Utils::Logger>(new Utils::NullLogger));
  unsigned int importErrors = 0;
  for (auto _ : state) {
    J::Database target = J::Database::open(folder.file("level.j").c_str(), J::Database::kReadModifyCreate);
    Utils::Log::theLog()->resetLogStats();
    imported = measure([&] {
      JServerHelpers::JXmlUnpacker* unpacker = JServerHelpers::JXmlUnpacker::create(level.c_str());
      complete = unpacker && complete;
      if (unpacker) unpacker->unpack();
      delete unpacker;
      target = J::Database();
    });
    unsigned int warningCount = 0, infos = 0, debugs = 0, errors = 0;
    Utils::Log::theLog()->logStats(errors, warningCount, infos, debugs);
    importErrors += errors;
    const J::Database source = J::Database::open((folder.path() + "/level.j").c_str(), J::Database::kRead);
    exportedPhase = measure([&] {
      JServerHelpers::JXmlPacker* packer = JServerHelpers::JXmlPacker::create();
      packEveryObject(*packer);
      complete = packer->writeFile(exported.c_str()) && complete;
      delete packer;
    });

    xmlDoc* doc = nullptr;
    parsed = measure([&] { doc = xmlReadFile(level.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE); });
    objects = topLevelElements(doc);
    xmlFreeDoc(doc);
    doc = xmlReadFile(exported.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
    exportedObjects = topLevelElements(doc);
    saved = measure([&] { complete = doc && xmlSaveFormatFile(copy.c_str(), doc, 1) > 0 && complete; });
    xmlFreeDoc(doc);
    doc = xmlReadFile(copy.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    savedObjects = topLevelElements(doc);
    xmlFreeDoc(doc);
  }
  if (!complete || importErrors) {
    state.SkipWithError("the level could not be imported whole or exported, or libxml2 could not save it");
  }
  if (objects != kLevelBlocks * JmlLevel::kObjectsPerBlock || exportedObjects != objects || savedObjects != objects) {
    state.SkipWithError("the export or libxml2's save does not hold every object of the level");
  }
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, warnings);
  state.counters["exported_objects"] = exportedObjects;
  report(state, "import_with_save", imported);
  report(state, "export", exportedPhase);
  report(state, "libxml2_read", parsed);
  report(state, "libxml2_save", saved);
  state.counters["objects"] = kLevelBlocks * JmlLevel::kObjectsPerBlock;
  state.counters["import_vs_read"] = imported.cpuSeconds / parsed.cpuSeconds;
  state.counters["export_vs_save"] = exportedPhase.cpuSeconds / saved.cpuSeconds;
}
BENCHMARK(BM_ManyObjectLevelAgainstLibxml2)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace
