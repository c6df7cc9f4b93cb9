/*
 * Keeps matrices in the maths manager's storage and works on them by handle. One stored matrix per
 * level is allocated at construction and freed at destruction, so pushing and popping allocate
 * nothing. Reads and writes of the top go through its effective handle, whichever matrix that
 * names.
 */
#include "matrix_stack.h"

namespace Draw {

using JFastMaths::MatrixHandle;

// Goes through the manager's current matrix, so whatever was loaded there is replaced;
// storeMatrix() does the same.
Maths::Matrix4f storedMatrix(JFastMaths::MathsManager* maths, MatrixHandle handle) {
  Maths::Matrix4f matrix;
  maths->loadMatrix(handle);
  maths->getMatrix(matrix);
  return matrix;
}

void storeMatrix(JFastMaths::MathsManager* maths, MatrixHandle handle, const Maths::Matrix4f& matrix) {
  maths->setMatrix(matrix);
  maths->storeMatrix(handle);
}

MatrixStack::MatrixStack(JFastMaths::MathsManager* maths) : maths_(maths), entries_(), top_(0) {
  for (Entry& entry : entries_) entry = Entry{maths_->allocMatrix(), kNoHandle};
  Maths::Matrix4f identity;
  identity.setIdentity();
  store(entries_[0].own, identity);
}

MatrixStack::~MatrixStack() {
  for (const Entry& entry : entries_) maths_->freeMatrix(entry.own);
}

bool MatrixStack::push(MatrixHandle handle) {
  if (full()) return false;
  entries_[++top_].reference = handle;
  return true;
}

// Needs no reset of the reference: levels above the top carry none, because construction and pop()
// clear it.
bool MatrixStack::push(const Maths::Matrix4f& matrix) {
  if (full()) return false;
  store(entries_[++top_].own, matrix);
  return true;
}

bool MatrixStack::pushCopy() {
  if (full()) return false;
  const Entry& below = entries_[top_];
  Entry& entry = entries_[++top_];
  if (below.reference != kNoHandle) {
    entry.reference = below.reference;
  } else {
    store(entry.own, storedMatrix(maths_, below.own));
  }
  return true;
}

bool MatrixStack::pop() {
  if (top_ == 0) return false;
  entries_[top_--].reference = kNoHandle;
  return true;
}

void MatrixStack::set(MatrixHandle handle) { entries_[top_].reference = handle; }

void MatrixStack::set(const Maths::Matrix4f& matrix) {
  entries_[top_].reference = kNoHandle;
  store(entries_[top_].own, matrix);
}

// When the top refers to another matrix, the product overwrites that matrix itself, and every
// level or user sharing the handle sees it. The top is both operand and result, hence the aliased
// multiply.
void MatrixStack::multiply(MatrixHandle handle) {
  const MatrixHandle top = effectiveHandle();
  maths_->multiplyMatricesAliased(handle, top, top);
}

void MatrixStack::multiply(const Maths::Matrix4f& matrix) {
  const MatrixHandle top = effectiveHandle();
  store(top, matrix * storedMatrix(maths_, top));
}

void MatrixStack::get(Maths::Matrix4f& out) const { out = storedMatrix(maths_, effectiveHandle()); }

MatrixHandle MatrixStack::effectiveHandle() const {
  const Entry& entry = entries_[top_];
  return entry.reference != kNoHandle ? entry.reference : entry.own;
}

void MatrixStack::store(MatrixHandle handle, const Maths::Matrix4f& matrix) { storeMatrix(maths_, handle, matrix); }

}  // namespace Draw
