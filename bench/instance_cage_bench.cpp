// One group move in a zone "hall" of 10^4 instances (100 groups of 100) whose tree and instances are marked,
// against the same move with nothing marked: the move sets the group's position and tells the scene-data tool,
// whose change reaches the marks. A move of a group in another zone shows what the marks cost a change of an
// object that is no ancestor of theirs. The editor runs offscreen with the scene-data plug-in loaded from its
// folder; the instance cages come from a maker filed under "Instance" here.
#include <benchmark/benchmark.h>

#include <string>

#include "editor_main.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 100;

J::Zone theHall;
J::Group theMoved;
J::Group theElsewhere;

J::Zone makeZone(const J::Database& database, const char* name, int groups, int perGroup, J::Group& first) {
  const J::Zone zone = J::Zone::create(name, database);
  J::Mesh mesh = J::Mesh::create((std::string(name) + " BOX").c_str(), database);
  mesh.addRod(Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 0, 0), 0.25f, J::Shader());
  for (int g = 0; g < groups; ++g) {
    const std::string groupName = std::string(name) + " group " + std::to_string(g);
    const J::Group group = J::Group::create(groupName.c_str(), zone.root(), database);
    if (g == 0) first = group;
    for (int i = 0; i < perGroup; ++i) {
      J::Instance::create((groupName + " item " + std::to_string(i)).c_str(), mesh, group, database);
    }
  }
  return zone;
}

void move(J::Group group, JEditor::JData* data, float& x) {
  x = x > 0.5f ? 0.0f : 1.0f;
  group.setPosition(Maths::Vec3<float>(x, 0, 0));
  data->onObjectChanged(group);
}

// The hall's tree and instances marked once, for every run after: taking 10^4 marks down is the engine's
// residency walk of the zone for each, done once as the editor shuts down.
bool markHall(JEditor::VisManager& marks) {
  static bool marked = false;
  if (!marked) marks.visualise(true, 0, theHall, true, true);
  marked = true;
  return marks.findVisualiser(J::Instance::find("hall group 0 item 0")).get() != nullptr;
}

// state.range(0): 1 with the hall marked, 0 without; state.range(1): 1 moves a group of the hall (with 100
// marked instances below it), 0 one of another zone. The runs without marks come first.
void BM_GroupMove(benchmark::State& state) {
  JEditor::JData* data = JEditor::getJData();
  JEditor::VisManager* marks = JEditor::getVisManager();
  if (!data || !marks) return state.SkipWithError("the scene-data plug-in did not load");
  if (state.range(0) && !markHall(*marks)) return state.SkipWithError("the instances are not marked");
  const J::Group moved = state.range(1) ? theMoved : theElsewhere;
  float x = 0.0f;
  for (auto _ : state) move(moved, data, x);
}
BENCHMARK(BM_GroupMove)
    ->ArgNames({"marked", "inHall"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return editorMain(argc, argv, "jkit-cage-bench", JDATA_PLUGIN_FOLDER, [](const ScratchFolder& scratch) {
    const J::Database database = J::Database::open(scratch.file("hall.j").c_str(), J::Database::kReadModifyCreate);
    theHall = makeZone(database, "hall", kGroups, kPerGroup, theMoved);
    makeZone(database, "yard", 1, 1, theElsewhere);
    benchmark::RunSpecifiedBenchmarks();
    theHall = J::Zone();
    theMoved = theElsewhere = J::Group();
    // The marks go with the editor, while the database they mark is open.
    JEditor::Manager::shutdown();
  });
}
