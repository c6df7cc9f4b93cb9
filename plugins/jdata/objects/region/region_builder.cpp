/*
 * Gives the editor its handling of regions, mostly by passing requests on: instances go to
 * InstanceBuilder, new or copied regions to createAsset() with the table kRegionKind. That table
 * and clone() build a region in the same two steps: first one with an empty box, then RegionData
 * copies the source's properties over it. The rows, snapshots, dialogs and visualisers handed out
 * are made new on each call, while the icon is shared. Before a region goes, prepareDestroy()
 * walks from it over its instances to their visualisers and ends a drag still running there.
 */
#include "region/region_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "geom/can_destroy_geom.h"
#include "geom/instance_classes.h"
#include "instance/instance_builder.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/region.h"
#include "log_category.h"
#include "region/region_data.h"
#include "region/region_item.h"
#include "region/region_prop_dlg.h"
#include "region/region_visualiser.h"

namespace JEditor {

namespace {

// A region: a dark purple box of space with red edges.
const char* const kRegionXpm[] = {
    "16 16 5 1",        "  c None",         ". c #3F0F3F",      "+ c #7F1F5F",      "@ c #BF2F3F",
    "# c #DF6F7F",      "                ", "     @@@@@@@@@@ ", "    @#######@@@ ", "   @#######@+@@ ",
    "  @@@@@@@@@@++@ ", "  @........@++@ ", "  @.++++++.@++@ ", "  @.+....+.@++@ ", "  @.+....+.@++@ ",
    "  @.+....+.@++@ ", "  @.++++++.@+@  ", "  @........@@   ", "  @@@@@@@@@@@    ", "                ",
    "                ", "                ",
};

ClassIcon theRegionIcon(kRegionXpm);

// Minimum and maximum both lie at the origin. A new region keeps this box until the user edits it;
// a copy or clone has it only until RegionData::copy() runs.
const Maths::Box3f kEmptyBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

// The two steps createAsset() needs for this class: make a region of a given name in a database,
// and carry the properties of a source over to it.
const AssetKind kRegionKind = {
    [](const char* name, const J::Database& database) -> J::Object {
      return J::Region::create(name, kEmptyBox, database);
    },
    [](const J::Object& source, const J::Object& made) { RegionData().copy(source, made); }};

}  // namespace

RegionBuilder::RegionBuilder() { registerWithEditor(this); }
RegionBuilder::~RegionBuilder() = default;

QString RegionBuilder::name() { return QStringLiteral("JtRegion"); }

Utils::Ref<TreeItem> RegionBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new RegionItem(concept));
}

Utils::Ref<TreeItem> RegionBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new RegionItem(object));
}

QString RegionBuilder::pluralLabel() { return QStringLiteral("Regions"); }
QString RegionBuilder::label() { return QStringLiteral("Region"); }
const QPixmap* RegionBuilder::pixmap() { return theRegionIcon.pixmap(); }
bool RegionBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> RegionBuilder::createData() { return Utils::Ref<JObjectData>(new RegionData); }
// A region has no rows below its own in the tree, whatever its state.
Utils::Vector<J::Concept> RegionBuilder::children(const J::Object&) { return Utils::Vector<J::Concept>(); }
QString RegionBuilder::detailText(const J::Object&) { return QString(); }
unsigned int RegionBuilder::classType() { return J::Region::classType(); }

Utils::Ref<Visualiser> RegionBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  return Utils::Ref<Visualiser>(new RegionVisualiser(type, &visualisee));
}

// The region is declared outside the inner block so that the BusyMark covers the cast alone and
// has ended before the dialog is built.
JPropsDlg* RegionBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) {
  J::Region region;
  {
    BusyMark busy;
    region = J::Region::cast(object);
  }
  return new RegionPropDlg(region, readOnly, label(), pixmap(), parent, "RegionPropDlg", modal, {});
}

J::Object RegionBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // A valid source wins over the parent: duplicating a region makes a new region even when the
  // parent is a group. Only with no source and a group as parent is an instance made; everything
  // else falls through to createAsset().
  if (const J::Group group = J::Group::cast(parent); !source.valid() && group.valid()) {
    return InstanceBuilder::instance().createInstanceInGroup(group, classType());
  }
  return createAsset(this, kRegionKind, source, parent);
}

// Groups are the one kind of parent accepted, and under a group createObject() makes an instance.
// That is why createPrefix() can return the same words without looking at the parent's class.
bool RegionBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Group::classType(); }
QString RegionBuilder::createPrefix(unsigned int) { return QStringLiteral("instance of "); }
bool RegionBuilder::showPropertiesOnCreate() { return true; }

bool RegionBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyGeom(object, affected, reason);
}

// A drag of one of the region's faces under way ends first, so that the region goes, and comes back on undo, as
// it was before the press.
void RegionBuilder::prepareDestroy(const J::Object& object) {
  const J::Region region = J::Region::cast(object);
  VisManager* marks = getVisManager();
  JData* tool = getJData();
  // Without the visualiser manager or the data tool there are no visualisers to reach, and an
  // object of another class has no region handles, so nothing needs ending.
  if (!region.valid() || !marks || !tool) return;
  Utils::Vector<J::Object> instances;
  tool->geomInstances(instances, region, J::Object(), true);
  for (unsigned int index = 0; index < instances.count(); ++index) {
    // Visualisers are looked up per pair of region and instance, so each instance is asked for
    // separately. The cast gives null both when none is found and when the one found is of another
    // class, and the loop then moves on.
    const Utils::Ref<Visualiser> shown = marks->findVisualiser(region, J::Instance::cast(instances[index]));
    if (auto* handles = dynamic_cast<RegionVisualiser*>(shown.get())) handles->abandonDrag();
  }
}

bool RegionBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  return instanceClassShows(classType(), instanceClassType);
}

J::Object RegionBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return InstanceBuilder::instance().createGroupAndInstance(pick, group, classType());
}

QString RegionBuilder::pickPointPrefix() { return QStringLiteral("instance of "); }

J::Object RegionBuilder::clone(const J::Object& source, const QString& name, const J::Database& database) {
  if (!source.valid()) return J::Object();
  // The UTF-8 bytes are held in a local because constData() points into them and is used down to
  // the last error message.
  const QByteArray wanted = name.toUtf8();
  BusyMark busy;
  if (!J::Region::cast(source).valid()) {
    JEJDATA_ERROR("Can't clone object '%s' - it is not a region.", static_cast<const char*>(source.name()));
    return J::Object();
  }
  // The name is tested before anything is created, so a refusal leaves the database as it was.
  // Only regions are searched for the name here.
  if (J::Region::find(wanted.constData()).valid()) {
    JEJDATA_ERROR("Can't clone region - a region called '%s' already exists", wanted.constData());
    return J::Object();
  }
  const J::Region made = J::Region::create(wanted.constData(), kEmptyBox, database);
  if (!made.valid()) {
    JEJDATA_ERROR("Failed to create clone region '%s'", wanted.constData());
    return J::Object();
  }
  // Until this line the clone has the empty box; the copy gives it the source's box and flags.
  RegionData().copy(source, made);
  return made;
}

}  // namespace JEditor
