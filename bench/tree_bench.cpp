// The tree tool's view against a plain tree widget filled with the same rows in one call: opening a node of
// 10^4 children (populated unsorted, sorted once) and an update of every node of trees of 10^4 and 10^5 nodes.
#include <benchmark/benchmark.h>

#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <random>
#include <vector>

#include "jemanager/tree_item.h"
#include "jeplugcore/tree.h"
#include "offscreen_main.h"
#include "tree_node_impl.h"
#include "tree_view.h"
#include "update_op.h"

namespace {

// Names in a shuffled order, so that the rows must be sorted.
std::vector<QString> shuffledNames(int count) {
  std::vector<QString> names;
  for (int index = 0; index < count; ++index) names.push_back(QStringLiteral("object %1").arg(index, 6, 10, QChar('0')));
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  return names;
}

// An item with `fanOut[0]` children, each with `fanOut[1]` children and so on; it populates once.
class BenchItem : public JEditor::TreeItem {
 public:
  BenchItem(const QString& name, std::vector<int> fanOut) : name_(name), fanOut_(std::move(fanOut)) {}
  QString text() override { return name_; }
  QString typeText() override { return QStringLiteral("Group"); }
  QString columnText(int index) override { return index == 0 ? QStringLiteral("scene.j") : QString(); }
  QString toolTip() override { return {}; }
  QPixmap* pixmap() override { return nullptr; }
  QColor textColour() override { return QColor(0, 0, 0); }
  void populate() override {
    if (populated_ || fanOut_.empty()) return;
    populated_ = true;
    auto* node = dynamic_cast<JEditor::TreeNode*>(node_);
    const std::vector<int> below(fanOut_.begin() + 1, fanOut_.end());
    for (const QString& name : shuffledNames(fanOut_.front())) {
      node->addChild(Utils::Ref<JEditor::TreeItem>(new BenchItem(name, below)));
    }
  }
  bool allowOpen(bool) override { return true; }
  bool rebuildOnOpen() override { return false; }
  bool expandable() override { return !fanOut_.empty(); }
  void setNode(QTreeWidgetItem* node) override { node_ = node; }
  QTreeWidgetItem* node() override { return node_; }
  void returnPressed() override {}
  Utils::Ref<JEditor::RefHolder> contextMenu(QMenu*) override { return {}; }
  bool readOnly() override { return false; }

 private:
  QString name_;
  std::vector<int> fanOut_;
  bool populated_ = false;
  QTreeWidgetItem* node_ = nullptr;
};

// Opens every node of the tree, depth first.
void openAll(JEditor::TreeNodeImpl& node) {
  node.setOpen(true);
  for (int index = 0; index < node.childCount(); ++index) {
    openAll(*static_cast<JEditor::TreeNodeImpl*>(node.child(index)));
  }
}

void BM_TreeOpen(benchmark::State& state) {
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new JEditor::TreeNodeImpl(
        view, Utils::Ref<JEditor::TreeItem>(new BenchItem(QStringLiteral("root"), {int(state.range(0))})));
    state.ResumeTiming();
    root->setOpen(true);
    state.PauseTiming();
    if (root->childCount() != state.range(0)) state.SkipWithError("the node did not open");
    delete root;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same rows, six texts each, made and added in one call, then sorted once.
void BM_PlainFill(benchmark::State& state) {
  QTreeWidget view;
  view.setColumnCount(6);
  const std::vector<QString> names = shuffledNames(int(state.range(0)));
  for (auto _ : state) {
    auto* root = new QTreeWidgetItem(&view, QStringList{QStringLiteral("root")});
    QList<QTreeWidgetItem*> rows;
    rows.reserve(int(names.size()));
    for (const QString& name : names) {
      rows.append(new QTreeWidgetItem(QStringList{name, QStringLiteral("Group"), QStringLiteral("scene.j"),
                                                  QString(), QString(), QString()}));
    }
    root->addChildren(rows);
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
    state.PauseTiming();
    delete root;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every node open; the update refreshes every node's texts and asks each to populate.
void BM_TreeUpdate(benchmark::State& state) {
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  const int rows = int(state.range(0));
  auto* root = new JEditor::TreeNodeImpl(
      view, Utils::Ref<JEditor::TreeItem>(new BenchItem(QStringLiteral("root"), {100, rows / 100 - 1})));
  openAll(*root);
  JEditor::UpdateOp update(JEditor::Tree::kUpdateAll);
  for (auto _ : state) view.applyToRoots(update);
}
BENCHMARK(BM_TreeUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return offscreenMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
