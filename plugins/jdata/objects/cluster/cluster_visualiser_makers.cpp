/*
 * Connects two kinds of visualisee with the functions that make their visualisers. The constructor
 * files each function under its kind's name, and the destructor withdraws the same names, so both
 * must use the same strings.
 */
#include "cluster/cluster_visualiser_makers.h"

#include "cluster/cluster_geom_box_visualiser.h"
#include "cluster/cluster_transform_visualiser.h"
#include "jejwidgets/visualiser_makers.h"

namespace JEditor {

namespace {

// Functions, not statics: the makers are filed by another file's static initialiser.
QString transformKind() { return QStringLiteral("ClusterTransformVisualisee"); }
QString boxKind() { return QStringLiteral("ClusterGeomBoxVisualisee"); }

// The caller passes the base class, so the cast checks the real type; a visualisee of another
// class gives an empty reference instead of a visualiser.
Utils::Ref<Visualiser> makeMarker(Visualisee& visualisee, VisType type) {
  auto* transform = dynamic_cast<ClusterTransformVisualisee*>(&visualisee);
  return transform ? Utils::Ref<Visualiser>(new ClusterTransformVisualiser(type, transform))
                   : Utils::Ref<Visualiser>();
}

// Works like makeMarker(), with an empty reference for anything but a geometry box.
Utils::Ref<Visualiser> makeBox(Visualisee& visualisee, VisType type) {
  auto* box = dynamic_cast<ClusterGeomBoxVisualisee*>(&visualisee);
  return box ? Utils::Ref<Visualiser>(new ClusterGeomBoxVisualiser(type, box)) : Utils::Ref<Visualiser>();
}

}  // namespace

ClusterVisualiserMakers::ClusterVisualiserMakers() {
  VisualiserMakers::file(transformKind(), &makeMarker);
  VisualiserMakers::file(boxKind(), &makeBox);
}

ClusterVisualiserMakers::~ClusterVisualiserMakers() {
  VisualiserMakers::withdraw(transformKind());
  VisualiserMakers::withdraw(boxKind());
}

}  // namespace JEditor
