// A stack of 16 stored matrices of the maths manager, one per matrix type of a renderer. Each entry owns a
// stored matrix and may instead refer to another one by its handle; the entry's effective matrix is the one
// it refers to, else its own. The top index starts at 0 with the identity in entry 0.
#pragma once

#include <cstdint>

#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"

namespace Draw {

class MatrixStack {
 public:
  static constexpr unsigned int kDepth = 16;
  static constexpr JFastMaths::MatrixHandle kNoHandle = 0xFFFF;

  explicit MatrixStack(JFastMaths::MathsManager* maths);
  // Gives the 16 own stored matrices back.
  ~MatrixStack();
  MatrixStack(const MatrixStack&) = delete;
  MatrixStack& operator=(const MatrixStack&) = delete;

  // The pushes and the pop give false, changing nothing, on a full or an empty stack.
  bool push(JFastMaths::MatrixHandle handle);
  bool push(const Maths::Matrix4f& matrix);
  // The new top refers to what the old one refers to, or holds a copy of its own matrix.
  bool pushCopy();
  bool pop();
  void set(JFastMaths::MatrixHandle handle);
  void set(const Maths::Matrix4f& matrix);
  // Top = the matrix times top, written into the top's effective matrix.
  void multiply(JFastMaths::MatrixHandle handle);
  void multiply(const Maths::Matrix4f& matrix);
  void get(Maths::Matrix4f& out) const;
  JFastMaths::MatrixHandle effectiveHandle() const;

 private:
  struct Entry {
    JFastMaths::MatrixHandle own;
    JFastMaths::MatrixHandle reference;
  };

  bool full() const { return top_ + 1 == kDepth; }
  void store(JFastMaths::MatrixHandle handle, const Maths::Matrix4f& matrix);

  JFastMaths::MathsManager* maths_;
  Entry entries_[kDepth];
  uint8_t top_;
};

// The stored matrix behind the handle.
Maths::Matrix4f storedMatrix(JFastMaths::MathsManager* maths, JFastMaths::MatrixHandle handle);
void storeMatrix(JFastMaths::MathsManager* maths, JFastMaths::MatrixHandle handle, const Maths::Matrix4f& matrix);

}  // namespace Draw
