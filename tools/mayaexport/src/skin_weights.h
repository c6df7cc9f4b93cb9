// The weights of one skin as the skin cluster gives them, a row per vertex and a column per influence, and
// the reduction of a row to the joints that matter most.
#pragma once

#include <vector>

struct WeightTable {
  unsigned int columns = 0;
  std::vector<std::vector<float>> rows;

  // The row of the vertex, made (all 0) with the rows before it.
  std::vector<float>& row(unsigned int vertex);
  // 0 for a vertex or column the table has no entry for.
  float at(unsigned int vertex, unsigned int column) const;
};

// What the reduction of the rows saw: how many vertices kept 0, 1, ... joints, and the joints kept anywhere.
struct JointUse {
  std::vector<unsigned int> histogram;
  std::vector<bool> kept;
  JointUse(unsigned int jointsPerVertex, unsigned int columns) : histogram(jointsPerVertex + 1), kept(columns) {}
  unsigned int keptCount() const;
};

// Keeps the row's `jointsPerVertex` largest positive weights (the earlier column first among equals), scaled
// to add to 1, and clears the others.
void reduceWeightRow(std::vector<float>& row, unsigned int jointsPerVertex, JointUse& use);
