// What one object made costs the class combos open on a page: ten combos over 10^4 objects of their class each
// refill on the scene-data tool's announcement, against the same ten refills done plainly (an iteration of the
// class's objects for their names, one sort, one insertion into a plain combo box) in the same run.
#include <benchmark/benchmark.h>

#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "editor_fakes.h"
#include "jdata_fakes.h"
#include "jejwidgets/class_combo.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "offscreen_main.h"
#include "scratch_folder.h"

namespace {

const int kObjects = 10000;
const int kCombos = 10;

// A database of kObjects meshes named in shuffled order, the fake editor around it, and a page of combos.
class Scene {
 public:
  Scene() : folder_("jkit-class-combo-bench") {
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
    std::vector<int> order(kObjects);
    for (int i = 0; i < kObjects; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
      J::Mesh::create(QStringLiteral("mesh%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8().constData(), database_);
    }
    manager_.plugins().addTool(QString::fromUtf8(JEditor::JData::kToolKey), tool_);
    new QVBoxLayout(&page_);
    page_.show();
  }

  // The next object made, named to land in the middle of the list.
  J::Mesh makeOne() {
    return J::Mesh::create(QStringLiteral("mesh%1x").arg(made_++).toUtf8().constData(), database_);
  }

  QWidget& page() { return page_; }
  JDataTest::FakeJData& tool() { return *tool_; }

 private:
  ScratchFolder folder_;
  J::Database database_;
  WidgetsTest::FakeManager manager_;
  Utils::Ref<JDataTest::FakeJData> tool_{new JDataTest::FakeJData};
  QWidget page_;
  int made_ = 0;
};

Scene* theScene = nullptr;

void BM_ClassComboRefillOnCreation(benchmark::State& state) {
  std::vector<std::unique_ptr<ClassCombo>> combos;
  for (int i = 0; i < kCombos; ++i) {
    combos.push_back(std::make_unique<ClassCombo>(&theScene->page()));
    theScene->page().layout()->addWidget(combos.back().get());
    combos.back()->setClassType(J::Mesh::classType());
  }
  for (auto _ : state) {
    state.PauseTiming();
    J::Mesh made = theScene->makeOne();
    state.ResumeTiming();
    emit theScene->tool().objectLifetime(made, true);
    state.PauseTiming();
    made.destroy();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(combos.front()->selection());
  state.SetItemsProcessed(state.iterations() * kCombos * kObjects);
}

void BM_PlainRefillOfTheSameNames(benchmark::State& state) {
  std::vector<std::unique_ptr<QComboBox>> combos;
  for (int i = 0; i < kCombos; ++i) {
    combos.push_back(std::make_unique<QComboBox>(&theScene->page()));
    theScene->page().layout()->addWidget(combos.back().get());
  }
  for (auto _ : state) {
    state.PauseTiming();
    J::Mesh made = theScene->makeOne();
    state.ResumeTiming();
    for (auto& combo : combos) {
      QStringList names;
      for (J::ObjectIterator objects = J::ObjectIterator::create(J::Mesh::classType()); objects.valid();
           objects.next()) {
        names.append(QString::fromUtf8(static_cast<const char*>(objects.current().name())));
      }
      names.sort();
      combo->clear();
      combo->addItems(names);
    }
    state.PauseTiming();
    made.destroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCombos * kObjects);
}

BENCHMARK(BM_ClassComboRefillOnCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRefillOfTheSameNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return offscreenMain(argc, argv, [] {
    Scene scene;
    theScene = &scene;
    benchmark::RunSpecifiedBenchmarks();
    theScene = nullptr;
  });
}
