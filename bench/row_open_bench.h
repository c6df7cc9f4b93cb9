// Opening a tree row in the editor, as a benchmark times it: each iteration a fresh row of the object, made by
// the object builder of its class in a tree view of the benchmark's own, opened once; an error where the
// builder is missing or the open row has other than the children it should.
#pragma once

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <string>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jserver/object.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

inline void timeRowOpen(benchmark::State& state, const char* builderClass, const J::Object& object, int children) {
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QString::fromUtf8(builderClass));
  if (!builder) {
    const std::string missing = std::string("no builder of ") + builderClass + ": the scene-data plug-in did not load";
    return state.SkipWithError(missing.c_str());
  }
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new JEditor::TreeNodeImpl(view, builder->createConceptItem(object));
    state.ResumeTiming();
    root->setOpen(true);
    state.PauseTiming();
    if (root->childCount() != children) state.SkipWithError("the row did not open");
    delete root;
    state.ResumeTiming();
  }
}
