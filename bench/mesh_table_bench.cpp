// What the vertex page of a mesh's dialog costs to fill: the page over a mesh of 65535 vertices (the most a
// mesh holds) made from the run time's iterator under its progress, against a plain tree widget given the
// same rows (texts made beforehand) in one call, in the same run.
#include <benchmark/benchmark.h>

#include <QtWidgets/QTreeWidget>

#include <memory>

#include "jemanager/scripted_prompter.h"
#include "jserver/mesh.h"
#include "mesh/mesh_base_prop_impl.h"
#include "offscreen_main.h"
#include "scratch_folder.h"

namespace {

const unsigned int kVertices = 65535;

class Scene {
 public:
  Scene() : folder_("jkit-mesh-table-bench") {
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
    mesh_ = J::Mesh::create("grid", database_);
    J::VertexIterator vertices = mesh_.vertices();
    for (unsigned int index = 0; index < kVertices; ++index) {
      vertices.add({static_cast<float>(index % 256), static_cast<float>(index / 256), 0.5f});
    }
  }

  const J::Mesh& mesh() const { return mesh_; }

 private:
  ScratchFolder folder_;
  J::Database database_;
  J::Mesh mesh_;
};

Scene* theScene = nullptr;

void BM_VertexPageFill(benchmark::State& state) {
  JEditor::ScriptedPrompter prompter;
  for (auto _ : state) {
    JEditor::MeshVertPPImpl page(theScene->mesh(), nullptr, "VertPPImpl", {});
    benchmark::DoNotOptimize(page.listVertices_->topLevelItemCount());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_PlainTreeOneCall(benchmark::State& state) {
  QList<QStringList> rows;
  for (J::VertexIterator at = theScene->mesh().vertices(); at.valid(); at.next()) {
    const Maths::Vec3<float> position = at.vertex();
    rows.append({QString::number(at.index()), QString::asprintf("%g", double(position.x)),
                 QString::asprintf("%g", double(position.y)), QString::asprintf("%g", double(position.z))});
  }
  for (auto _ : state) {
    QTreeWidget list;
    list.setColumnCount(4);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& row : rows) items.append(new QTreeWidgetItem(row));
    list.addTopLevelItems(items);
    benchmark::DoNotOptimize(list.topLevelItemCount());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_VertexPageFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeOneCall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return offscreenMain(argc, argv, [] {
    Scene scene;
    theScene = &scene;
    benchmark::RunSpecifiedBenchmarks();
    theScene = nullptr;
  });
}
