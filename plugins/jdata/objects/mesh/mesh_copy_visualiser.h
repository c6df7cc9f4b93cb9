// The base of the visualisers of the two mesh families: a disabled instance of a mesh is marked by a copy of
// it, an unnamed instance of the same geometry in the instance's place, that reacts to the pointer and shows
// every surface in one colour of the family's page: the active colour under the active mark, else the
// inactive one. A colour change recolours the copy in place. When the scene-data tool tells that the instance
// is enabled again, the visualiser gives up its marks, and with them goes.
#pragma once

#include "geom/geom_visualiser.h"
#include "jserver/instance.h"

namespace JEditor {

class CopyColourVis;

class MeshCopyVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  // Whether a mesh visualiser is made for the visualisee: an instanced geometry whose valid instance the
  // scene-data tool reports disabled.
  static bool showsDisabledInstance(Visualisee& visualisee);

  MeshCopyVisualiser(VisType type, Visualisee* visualisee, const CopyColourVis& colours);
  ~MeshCopyVisualiser() override;

  // Invalid when the instance was gone when the visualiser was made.
  const J::Instance& copy() const { return copy_; }

 protected:
  // Shows every surface of the copy in the colour of the mark's type.
  void recolour();

 private slots:
  void onObjectChanged(const J::Object& object);

 private:
  // The visualisee as the instanced geometry it is; null for another kind.
  const InstancedGeomVisualisee* instancedGeom() const;
  J::Instance findCopy(const J::Geom& geom) const;

  const CopyColourVis& colours_;
  J::Instance copy_;
};

}  // namespace JEditor
