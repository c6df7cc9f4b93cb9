// The three read-only table pages that the mesh and skin dialogs share: "Vertices" (positions), "Wedges"
// (vertex, colour, normal and texture coordinate of a triangle corner) and "Triangles" (three wedges and a
// shader, whose dialog "Shader..." opens). Each page takes a mesh or a skin and fills its table once, as it is
// made, under a cancellable progress; a later change of the object does not refill it.
#pragma once

#include "jserver/object.h"
#include "mesh/mesh_tri_pp.h"
#include "mesh/mesh_vert_pp.h"
#include "mesh/mesh_wedge_pp.h"

namespace JEditor {

class JPropsDlg;

// Adds the tabs "Vertices", "Wedges" and "Triangles" of the mesh or skin to its dialog. When the object went
// while the tables filled (destroyed, its file closed), the dialog closes on the next turn of the event loop.
void addMeshTablePages(JPropsDlg& dialog, const J::Object& object);

class MeshVertPPImpl : public MeshVertPP {
  Q_OBJECT

 public:
  MeshVertPPImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~MeshVertPPImpl() override;

 private:
  J::Object object_;
};

class MeshWedgePPImpl : public MeshWedgePP {
  Q_OBJECT

 public:
  MeshWedgePPImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~MeshWedgePPImpl() override;

 private:
  J::Object object_;
};

class MeshTriPPImpl : public MeshTriPP {
  Q_OBJECT

 public:
  MeshTriPPImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~MeshTriPPImpl() override;

 protected slots:
  // "Shader..." is enabled when the selected row has a valid shader, which becomes the current one; with no
  // row selected it is disabled and the current shader stays.
  void setWidgetStates();
  // Opens the current shader's dialog, over the page's dialog and modal like it.
  void onShaderProps();

 private:
  J::Object object_;
  J::Object shader_;
};

}  // namespace JEditor
