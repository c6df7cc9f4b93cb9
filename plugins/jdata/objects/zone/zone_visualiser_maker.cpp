#include "zone/zone_visualiser_maker.h"

#include "jejwidgets/visualiser_makers.h"
#include "zone/zone_visualiser.h"

namespace JEditor {

namespace {

// A function, not a static: the maker is made by another file's static initialiser.
QString kind() { return QStringLiteral("Zone"); }

Utils::Ref<Visualiser> makeCage(Visualisee& visualisee, VisType type) {
  auto* zone = dynamic_cast<ZoneVisualisee*>(&visualisee);
  return zone ? Utils::Ref<Visualiser>(new ZoneVisualiser(type, zone)) : Utils::Ref<Visualiser>();
}

}  // namespace

ZoneVisualiserMaker::ZoneVisualiserMaker() { VisualiserMakers::file(kind(), &makeCage); }

ZoneVisualiserMaker::~ZoneVisualiserMaker() { VisualiserMakers::withdraw(kind()); }

}  // namespace JEditor
