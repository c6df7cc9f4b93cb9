/*
 * Makes invisible boxes that rays and bodies hit, and carries per-object flags from a parameter
 * file to exported geometry. A box comes either from the polygons of one mesh or from the bounds
 * of a whole heart. buildCollideRegion records what it placed in exportedInstances, and
 * readGeometrySettings fills exportInfos; applyGeometrySettings joins the two by geometry name, so
 * it has an effect only after both are filled.
 */
#include <string.h>

#include "jbuilder.h"
#include "maya_log.h"
#include "mayaapi/MObjectArray.h"
#include "parameter_file.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;

// The top bit alone marks a failure: 0x80000005 fails, while 5 counts as success.
bool failed(unsigned int result) { return (result & kFailure) != 0; }

MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }

// Invisible, met by rays and bodies.
void makeCollider(J::Region& region) {
  region.setVisible(false);
  region.setIntersectable(true);
  region.setCollideable(true);
}

bool isCommentLine(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '#';
}

}  // namespace

unsigned int JBuilder::buildCollideRegion(const MDagPath& path, const MObject& node, J::Instance& region) {
  const Maths::Vec3<float> scale = localScale(path);
  const MFnMesh mesh(node);
  const MString name = mesh.name();
  MObjectArray sets, components;
  // The final true limits the result to renderable sets, so polygons in no shading group add
  // nothing to the box.
  mesh.getConnectedSetsAndMembers(path.instanceNumber(), sets, components, true);
  if (sets.length() == 0) MAYA_WARNING("No sets for Mesh '%s'. CollideBox will be zero size.", name.asChar());
  Maths::Box3f box;
  for (unsigned int s = 0; s < sets.length(); ++s) {
    for (MItMeshPolygon polygon(path, components[s]); !polygon.isDone(); polygon.next()) {
      for (unsigned int c = 0; c < polygon.polygonVertexCount(); ++c) {
        MPoint point = polygon.point(static_cast<int>(c), MSpace::kObject);
        point.homogenize();
        // Object-space points lack the transform's scale, so it is multiplied in here: a converted
        // x of 0.5 with scale 2 gives 1.0. Rotation and position are left out, as the group that
        // the region is placed in supplies them.
        box.add(Maths::Vec3<float>(toDistanceUnit(point.x) * scale.x, toDistanceUnit(point.y) * scale.y,
                                   toDistanceUnit(point.z) * scale.z));
      }
    }
  }
  // With no polygon the box stays invalid; a zero box lets the region still be created.
  if (!box.valid()) box = Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  const MString transform = nameOf(path.transform());
  const J::Group group = J::Group::find(transform.asChar());
  MAYA_INFO("Creating collide region Instance '%s'", name.asChar());
  J::Region geom;
  // The region takes the transform's name and the instance the mesh's, so parameter-file settings
  // have to name the transform.
  const unsigned int made = createFresh(transform.asChar(), box, geom);
  if (failed(made)) return made;
  makeCollider(geom);
  const unsigned int placed = createFresh(name.asChar(), geom, group, region);
  if (!failed(placed)) exportedInstances.push_back(ExportedInstance{region, geom});
  return placed;
}

unsigned int JBuilder::buildDefaultCollideBox(const HeartRecord& heart) {
  const J::Text heartText = heart.group.name();
  const char* heartName = heartText;
  const std::string regionName = std::string(heartName) + "_collidebox";
  const J::Group group = J::Group::find(heartName);
  if (!group.valid()) {
    MAYA_ERROR("Cannot find Group '%s' to Build default collidebox", heartName);
    return kFailure;
  }
  MAYA_INFO("Building default collidebox for heart '%s", heartName);
  Maths::Box3f box;
  if (heart.cluster.valid()) {
    addClusterBox(heart.cluster, box);
  } else {
    addRegionBoxes(group, group, box);
  }
  const Maths::Vec3<float> size = box.dimensions();
  // Only a box flat on all three axes is refused: 2 x 0 x 3 is kept, 0 x 0 x 0 is not.
  if (!box.valid() || (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f)) {
    MAYA_WARNING("\tIgnoring zero collide box region for heart '%s'", heartName);
    return kFailure;
  }
  MAYA_INFO("Exporting default Collision box '%s' for heart '%s'", regionName.c_str(), heartName);
  J::Region region;
  const unsigned int made = createFresh(regionName.c_str(), box, region);
  if (failed(made)) return made;
  makeCollider(region);
  // A converted heart has its region added at the transform index that the converter gives for the
  // group; otherwise an instance places it in the group.
  if (heart.cluster.valid() && heart.converter) {
    J::TransformIterator transforms = heart.cluster.transforms();
    transforms.index(static_cast<unsigned int>(heart.converter->transformIndex(group)));
    return transforms.add(region);
  }
  J::Instance instance;
  return createFresh(regionName.c_str(), region, group, instance);
}

void JBuilder::readGeometrySettings(const MString& fileName) {
  exportInfos.clear();
  std::istringstream file;
  if (!openParameterFile(file, fileName)) {
    MAYA_WARNING("Could not open '%s' for reading geometry settings", fileName.asChar());
    return;
  }
  MAYA_INFO("Looking for geometry settings in params file '%s'", paramFilePath.asChar());
  bool inBlock = false, flagFound = false;
  std::string object;
  ExportInfo info;
  // A block is stored only if at least one flag in it was understood; a bare heading leaves no
  // entry.
  const auto closeBlock = [&] {
    if (inBlock && flagFound) {
      MAYA_INFO("\tExportinfo found for '%s'", object.c_str());
      exportInfos.emplace(object, info);
    }
    inBlock = false;
  };
  char line[kParameterLineLength];
  while (readParameterLine(file, line, sizeof line)) {
    if (isCommentLine(line)) continue;
    MString key, value;
    splitParameterLine(line, key, value, sizeof line, true);
    bool on = false;
    if (inBlock) {
      if (parseBoolWord(value.asChar(), on) && setExportFlag(info, key.asChar(), on)) {
        flagFound = true;
        continue;
      }
      // The first line that is not a valid flag ends the block and then falls through to be read
      // as a possible heading itself, so blocks need no end mark.
      closeBlock();
    }
    if (keywordIs(kKeyExportInfo, key.asChar())) {
      info = ExportInfo();
      flagFound = false;
      if (value.length() > 0) {
        object = value.text();
        inBlock = true;
      }
    } else if (keywordIs(kKeyDefBBox, key.asChar()) && value.length() > 0) {
      const std::string& word = value.text();
      if (word == "true" || word == "1") buildDefaultCollideBoxes = true;
      if (word == "false" || word == "0") buildDefaultCollideBoxes = false;
      MAYA_INFO("\tBuild default Collision box is set to '%s'", buildDefaultCollideBoxes ? "true" : "false");
    }
  }
  // The last block has no following line to end it.
  closeBlock();
}

void JBuilder::applyGeometrySettings(const HeartRecord&) {
  for (ExportedInstance& exported : exportedInstances) {
    const bool placed = exported.instance.valid();
    const J::Text text = placed ? exported.geom.name() : J::Text();
    const char* name = text;
    const auto found = exportInfos.find(name ? name : "");
    if (found == exportInfos.end()) continue;
    const ExportInfo& info = found->second;
    if (placed) applyExportInfo(info.mask, info.value, exported.instance);
    // For a level-of-detail holder the flags go to the holder and then to each of its levels.
    J::LodHolder holder = J::LodHolder::cast(exported.geom);
    applyExportInfo(info.mask, info.value, exported.geom);
    if (!holder.valid()) continue;
    for (unsigned int level = 0; level < holder.lodCount(); ++level) {
      J::Geom geom = holder.lod(level);
      applyExportInfo(info.mask, info.value, geom);
    }
  }
}
