// The "Triangles" page of an intersection mesh: the triangle count and a tree with one row per triangle
// (index and shader) and its three corners below it, filled once as the page is made under a cancellable
// progress; "Shader..." opens the selected triangle's shader. The page changes nothing.
#pragma once

#include "imesh/imesh_tri_pp.h"
#include "jserver/imesh.h"

namespace JEditor {

class IMeshTriPPImpl : public IMeshTriPP {
  Q_OBJECT

 public:
  IMeshTriPPImpl(const J::IntersectionMesh& mesh, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~IMeshTriPPImpl() override;

 protected slots:
  // A selected triangle row makes its shader the current one and enables "Shader..." when that is valid; a
  // corner row or no selection disables it and the current shader stays.
  void setWidgetStates();
  // Opens the current shader's dialog, over the page's dialog and modal like it.
  void onShaderProps();

 private:
  void fill();

  J::IntersectionMesh mesh_;
  J::Object shader_;
};

}  // namespace JEditor
