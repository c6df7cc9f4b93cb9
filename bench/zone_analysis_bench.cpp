// What the zone analyser's walk of one zone costs: 10^4 instances in 100 groups over 10^3 meshes of 400 to 600
// triangles, in three mixes (every mesh of its own shape; one shape with distinct data, the worst case of the
// check for meshes that could be instanced; identical meshes), against a plain loop that reads each mesh's
// vertices, wedges and triangles once, in the same run. The editor runs offscreen with the scene-data plug-in.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/zone_analysis.h"
#include "editor_main.h"
#include "jejwidgets/jdata.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"

namespace {

// Builds three levels in one database and times two ways of going through each of them. The entry
// point fills the array of levels before it runs the benchmarks, because these get nothing but a
// number, which is both the mix and the index of its level. Both benchmarks only read the levels,
// so they measure the same meshes in any order of runs.
constexpr unsigned int kMeshes = 1000;
constexpr unsigned int kGroups = 100;
constexpr unsigned int kInstancesPerMesh = 10;
// A grid of 18 x 18 cells holds up to 648 triangles.
constexpr unsigned int kSide = 19;

// The values index both the names below and the array of levels, and are the benchmarks'
// arguments, so the order here and in the names must agree.
enum Mix { kDistinctShapes, kOneShape, kIdentical };
const char* const kMixNames[] = {"distinct shapes", "one shape", "identical"};

// A grid's first triangles, its first corner moved by the nudge.
J::Mesh gridMesh(const std::string& name, unsigned int triangles, float nudge, const J::Database& database) {
  J::Mesh mesh = J::Mesh::create(name.c_str(), database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  // Wedge indices row by row: the corner at (x, y) is entry y * kSide + x.
  std::vector<unsigned int> corner;
  for (unsigned int y = 0; y < kSide; ++y) {
    for (unsigned int x = 0; x < kSide; ++x) {
      const float first = (x == 0 && y == 0) ? nudge : 0.0f;
      const unsigned int vertex = vertices.add({float(x) + first, float(y), 0.0f});
      corner.push_back(wedges.add(vertex, Maths::Color4b(255, 255, 255, 255), {0.0f, 0.0f, 1.0f},
                                  {float(x) / kSide, float(y) / kSide}));
    }
  }
  J::TriangleIterator faces = mesh.triangles();
  for (unsigned int t = 0; t < triangles; ++t) {
    const unsigned int cell = t / 2;
    // A row has 18 cells but 19 corners, hence the two different factors. Triangle 41 lies in cell
    // 20, which is row 1, column 2: its corner is 19 + 2 = 21, and the odd triangle takes corners
    // 22, 41 and 40.
    const unsigned int at = (cell / (kSide - 1)) * kSide + cell % (kSide - 1);
    if (t % 2 == 0) {
      faces.add(corner[at], corner[at + 1], corner[at + kSide], J::Shader());
    } else {
      faces.add(corner[at + 1], corner[at + kSide + 1], corner[at + kSide], J::Shader());
    }
  }
  return mesh;
}

struct Level {
  J::Zone zone;
  std::vector<J::Mesh> meshes;
};

// Global because the benchmark functions take only their state; emptied again at the end of the
// run.
Level theLevels[3];

Level makeLevel(Mix mix, const J::Database& database) {
  Level level;
  // All three levels share one database; the prefix keeps their names apart, as in 0_mesh7 and
  // 1_mesh7.
  const std::string prefix = std::to_string(int(mix)) + "_";
  level.zone = J::Zone::create((prefix + "zone").c_str(), database);
  for (unsigned int i = 0; i < kMeshes; ++i) {
    // Counts run from 400 to 599 and repeat every 200 meshes, within the 648 that the grid can
    // hold.
    const unsigned int triangles = mix == kDistinctShapes ? 400 + i % 200 : 500;
    const float nudge = mix == kOneShape ? 0.01f * float(i) : 0.0f;
    J::Mesh mesh = gridMesh(prefix + "mesh" + std::to_string(i), triangles, nudge, database);
    if (mix == kDistinctShapes) {
      // Tells apart the five meshes of equal triangle count: meshes 7 and 207 both have 407
      // triangles, but their flags are 0 and 1.
      const unsigned int flags = i / 200;
      mesh.setCollidee(flags & 1);
      mesh.setBoundsEvent(flags & 2);
      mesh.setLightable(!(flags & 4));
    }
    level.meshes.push_back(mesh);
  }
  std::vector<J::Group> groups;
  for (unsigned int g = 0; g < kGroups; ++g) {
    groups.push_back(J::Group::create((prefix + "group" + std::to_string(g)).c_str(), level.zone.root(), database));
  }
  // As 100 divides 1000, all ten instances of a mesh fall into the same group: mesh 7 is used by
  // instances 7, 1007, 2007 and so on, all in group 7.
  for (unsigned int n = 0; n < kMeshes * kInstancesPerMesh; ++n) {
    J::Instance::create((prefix + "instance" + std::to_string(n)).c_str(), level.meshes[n % kMeshes],
                        groups[n % kGroups], database);
  }
  return level;
}

void BM_ZoneWalk(benchmark::State& state) {
  const Level& level = theLevels[state.range(0)];
  JEditor::JData* tool = JEditor::JData::find().get();
  uint64_t rows = 0;
  for (auto _ : state) {
    // Analysis and statistics are new in each iteration, so nothing carries over; their
    // construction is part of the time.
    JEditor::ZoneAnalysis analysis(*tool);
    JEditor::ZoneStats stats;
    analysis.analyseZone(level.zone, stats, nullptr);
    rows = stats.instanceableMeshes;
    benchmark::DoNotOptimize(stats.totalPolys);
  }
  state.SetLabel(kMixNames[state.range(0)]);
  state.counters["instanceable"] = double(rows);
}
BENCHMARK(BM_ZoneWalk)->Arg(kDistinctShapes)->Arg(kOneShape)->Arg(kIdentical)->Unit(benchmark::kMillisecond);

void BM_PlainMeshRead(benchmark::State& state) {
  const Level& level = theLevels[state.range(0)];
  for (auto _ : state) {
    // Summing a value from each element and handing the sum over below keeps the compiler from
    // dropping the reads.
    double sum = 0.0;
    for (const J::Mesh& mesh : level.meshes) {
      for (J::VertexIterator at = mesh.vertices(); at.valid(); at.next()) sum += at.vertex().x;
      for (J::WedgeIterator at = mesh.wedges(); at.valid(); at.next()) sum += at.normal().z + at.texco().x;
      for (J::TriangleIterator at = mesh.triangles(); at.valid(); at.next()) sum += at.wedge(0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel(kMixNames[state.range(0)]);
}
BENCHMARK(BM_PlainMeshRead)->Arg(kDistinctShapes)->Arg(kOneShape)->Arg(kIdentical)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return editorMain(argc, argv, "jkit-zone-analysis-bench", JDATA_PLUGIN_FOLDER, [](const ScratchFolder& scratch) {
    const J::Database database = J::Database::open(scratch.file("level.j").c_str(), J::Database::kReadModifyCreate);
    for (Mix mix : {kDistinctShapes, kOneShape, kIdentical}) theLevels[mix] = makeLevel(mix, database);
    benchmark::RunSpecifiedBenchmarks();
    // The levels outlive this function, so their handles are let go here, while the database is
    // still open.
    for (Level& level : theLevels) level = Level();
  });
}
