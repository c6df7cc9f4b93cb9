/*
 * Exports the skins that were put aside until their hearts were known. exportDeferredSkins first
 * ties each record to its heart and gathers the influence groups, then exports skin by skin, and
 * last joins the levels of detail into holders. exportSkin maps influences to transforms of the
 * heart's converter, reads the weights into a WeightTable, reduces each row, and sets the result
 * on the wedges it builds from the mesh. Influence order is the common key throughout: column l of
 * the table, influence l and joints[l] are the same joint.
 */
#include <algorithm>
#include <map>

#include "jbuilder.h"
#include "lod_levels.h"
#include "maya_log.h"
#include "mesh_limits.h"
#include "mayaapi/MObjectArray.h"
#include "skin_weights.h"

namespace {

// A result counts as a failure only by its top bit; other values that aren't 0 still pass.
constexpr unsigned int kFailure = 0x80000000u;

bool failed(unsigned int result) { return (result & kFailure) != 0; }

MString nameOf(const MObject& node) { return MFnDependencyNode(node).name(); }

// Whether the heart's first markup of the joint's group makes it a control point.
bool isControlPoint(const HeartRecord& heart, const MString& joint) {
  const auto markup = std::find_if(heart.markups.begin(), heart.markups.end(), [&joint](const MarkupEntry& entry) {
    return joint.text() == static_cast<const char*>(entry.groupName);
  });
  // A joint without any markup is not a control point.
  return markup != heart.markups.end() && markup->controlPoint;
}

// The first transform of the heart's cluster, given the geometry.
void addToCluster(const HeartRecord& heart, const J::Geom& geom) {
  J::TransformIterator transforms = heart.cluster.transforms();
  transforms.index(0);
  transforms.add(geom);
}

// For the logical index of every "matrix" element up to the last, its physical index; -1 in the gaps.
std::vector<int> matrixMap(const MPlug& matrix) {
  std::vector<int> map;
  for (unsigned int p = 0; p < matrix.numElements(); ++p) {
    const unsigned int logical = matrix.elementByPhysicalIndex(p).logicalIndex();
    // Logical indices 0, 2 and 5 give the map 0, -1, 1, -1, -1, 2.
    if (map.size() <= logical) map.resize(logical + 1, -1);
    map[logical] = static_cast<int>(p);
  }
  return map;
}

// The weights by their physical elements, each placed in the column of its influence's matrix element.
void readWeightsByMatrixMap(const MFnSkinCluster& cluster, const MString& skinPath, WeightTable& table) {
  const MPlug matrix = cluster.findPlug("matrix");
  MAYA_INFO("numMatrices %u in skin cluster", matrix.numElements());
  const std::vector<int> map = matrixMap(matrix);
  const MPlug weightList = cluster.findPlug("weightList");
  const MObject weights = cluster.attribute("weights");
  for (unsigned int p = 0; p < weightList.numElements(); ++p) {
    const MPlug element = weightList.elementByPhysicalIndex(p);
    if (element.isNull()) {
      MAYA_WARNING("Null weight plug at physical index %u", p);
      continue;
    }
    const MPlug row = element.child(weights);
    if (row.isNull()) {
      MAYA_WARNING("Null wts plug at physical index %u", p);
      continue;
    }
    const unsigned int vertex = element.logicalIndex();
    // Makes the row even if no weight follows, so that the vertex is counted in the joint
    // histogram.
    table.row(vertex);
    for (unsigned int s = 0; s < row.numElements(); ++s) {
      const MPlug weight = row.elementByPhysicalIndex(s);
      const unsigned int logical = weight.logicalIndex();
      // A weight's logical index names a matrix element, and that element's physical position is
      // the column. With matrix elements 0, 2 and 5, a weight at logical index 5 lands in column
      // 2.
      const int column = logical < map.size() ? map[logical] : -1;
      if (column == -1) {
        MAYA_INFO("Joint %u in weights list that isn't a skin cluster dependent", s);
      } else if (static_cast<unsigned int>(column) < table.columns) {
        table.row(vertex)[static_cast<size_t>(column)] = static_cast<float>(weight.asDouble());
      } else {
        MAYA_ERROR("Bad weight joint %u for vertex %u, skin %s", static_cast<unsigned int>(column), p,
                   skinPath.asChar());
      }
    }
  }
}
// The weights as a dense table: row i and column j are the logical elements i and j.
void readWeightsByLogicalIndex(const MFnSkinCluster& cluster, const MString& skinPath, WeightTable& table) {
  const MPlug weightList = cluster.findPlug("weightList");
  const MObject weights = cluster.attribute("weights");
  // Both loops take the number of elements as the bound for logical indices, so this reading
  // expects arrays without gaps.
  for (unsigned int i = 0; i < weightList.numElements(); ++i) {
    const MPlug row = weightList.elementByLogicalIndex(i).child(weights);
    table.row(i);
    for (unsigned int j = 0; j < row.numElements(); ++j) {
      if (j >= table.columns) {
        MAYA_ERROR("Bad weight joint %u for vertex %u, skin %s", j, i, skinPath.asChar());
      } else {
        table.row(i)[j] = static_cast<float>(row.elementByLogicalIndex(j).asDouble());
      }
    }
  }
}
}  // namespace

std::vector<float>& WeightTable::row(unsigned int vertex) {
  // New rows take their width from columns, which must therefore be set before the first call.
  // Growing the table can invalidate references returned earlier.
  if (rows.size() <= vertex) rows.resize(vertex + 1, std::vector<float>(columns, 0.0f));
  return rows[vertex];
}

float WeightTable::at(unsigned int vertex, unsigned int column) const {
  return vertex < rows.size() && column < columns ? rows[vertex][column] : 0.0f;
}

unsigned int JointUse::keptCount() const { return static_cast<unsigned int>(std::count(kept.begin(), kept.end(), true)); }

void reduceWeightRow(std::vector<float>& row, unsigned int jointsPerVertex, JointUse& use) {
  // Holds the columns of the largest weights so far, in falling order, with -1 in the free places
  // at the end. With a limit of 0 it is empty and the whole row is cleared.
  std::vector<int> list(jointsPerVertex, -1);
  for (size_t j = 0; j < row.size(); ++j) {
    const float w = row[j];
    // Written as a negation so that NaN is dropped along with zero and negative weights.
    if (!(w > 0.0f)) continue;
    for (size_t place = 0; place < list.size(); ++place) {
      if (list[place] == -1) {
        list[place] = static_cast<int>(j);
        break;
      }
      // The strict comparison leaves an equal weight behind the earlier column. With a limit of 2,
      // the weights 0.2, 0.5, 0.3 give the lists 0, then 1 0, then 1 2; the sum is 0.8 and the row
      // becomes 0, 0.625, 0.375.
      if (row[static_cast<size_t>(list[place])] < w) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), static_cast<int>(j));
        list.pop_back();
        break;
      }
    }
  }
  const size_t count = static_cast<size_t>(std::find(list.begin(), list.end(), -1) - list.begin());
  float sum = 0.0f;
  for (size_t k = 0; k < count; ++k) sum += row[static_cast<size_t>(list[k])];
  std::vector<float> reduced(row.size(), 0.0f);
  for (size_t k = 0; k < count; ++k) {
    const size_t column = static_cast<size_t>(list[k]);
    // Only positive weights were listed, so the sum is above 0 whenever this loop runs.
    reduced[column] = row[column] / sum;
    use.kept[column] = true;
  }
  row = reduced;
  // The count is at most jointsPerVertex, and the histogram has one entry more than that.
  ++use.histogram[count];
}

// A skin or holder that fails is left out and doesn't stop the others.
unsigned int JBuilder::exportDeferredSkins() {
  for (auto& [name, record] : deferredSkins) {
    const int heart = heartIndexFor(MString(name));
    if (heart < 0) {
      MAYA_ERROR("Heart not found for deferred skin '%s'", name.c_str());
      continue;
    }
    // Points into the hearts vector, so no heart may be added while the records are in use.
    record.heart = &hearts[static_cast<size_t>(heart)];
    // The groups of all skins are gathered before the loop below creates the first cluster, so a
    // heart shared by several skins has the influences of each by then.
    collectInfluenceGroups(record);
    setSkinLevel(record);
  }
  std::map<std::string, std::vector<const DeferredSkin*>> holders;
  for (auto& [name, record] : deferredSkins) {
    // Skips the skins for which no heart was found above.
    if (!record.heart) continue;
    HeartRecord& heart = *record.heart;
    // Skins can share a heart; one that already has its converter isn't given a cluster again.
    if (!heart.converter) {
      createHeartCluster(heart);
      if (heart.cluster.valid()) tagCreator(heart.cluster);
    }
    exportSkin(record);
    // exportSkin assigns record.skin only as its last step, so the handle shows whether the skin
    // was finished.
    if (!record.skin.valid()) continue;
    if (record.level < 0) {
      addToCluster(heart, record.skin);
      continue;
    }
    placeLevel(holders, record);
  }
  for (const auto& [holderName, levels] : holders) {
    // A result of 0 means that no level is missing. With a gap the whole holder is dropped, not
    // just the level.
    if (const unsigned int missing = missingLevel(levels)) {
      MAYA_ERROR("Skin LodHolder '%s' is missing level %u", holderName.c_str(), missing);
      continue;
    }
    J::LodHolder holder;
    if (failed(createFresh(holderName.c_str(), holder))) continue;
    for (size_t level = 0; level < levels.size(); ++level) holder.addLod(static_cast<unsigned int>(level), levels[level]->skin);
    applyLodInfo(MString(holderName), holder);
    checkLodPlacement(holder);
    // The holder goes into the cluster of the heart that its level 0 belongs to.
    addToCluster(*levels[0]->heart, holder);
  }
  return 0;
}

// The record's heart must be set. Joints, weights and the joint limit are settled before the
// engine skin is created, so a skin refused for one of these leaves no engine object behind.
unsigned int JBuilder::exportSkin(DeferredSkin& record) {
  const HeartRecord& heart = *record.heart;
  const MFnMesh mesh(record.mesh);
  const MFnSkinCluster cluster = findSkinCluster(record.mesh);
  const MString skinPath = record.path.fullPathName();
  MAYA_INFO("Exporting deferred skin '%s'", skinPath.asChar());
  const MString skinName = nameOf(record.path.transform());
  const J::Text heartText = heart.group.name();
  MAYA_INFO("Exporting Skin '%s', Heart ='%s'", skinName.asChar(), static_cast<const char*>(heartText));
  Maths::Matrix4f normalMatrix, positionMatrix;
  skinTransforms(record.path, heart.path, normalMatrix, positionMatrix);

  MDagPathArray influences;
  cluster.influenceObjects(influences);
  std::vector<unsigned int> joints;
  for (unsigned int i = 0; i < influences.length(); ++i) {
    const MString joint = nameOf(influences[i].node());
    J::Group group = J::Group::find(joint.asChar());
    // For a control point the weights go to the first child group in place of the joint's own
    // group.
    if (group.valid() && isControlPoint(heart, joint)) group = firstChildGroup(group);
    if (!group.valid()) {
      MAYA_ERROR("Can't export Skin '%s', can't locate Group for joint '%s'", skinName.asChar(), joint.asChar());
      return kFailure;
    }
    // A heart without a converter is handled like a joint outside the hierarchy: the skin is
    // refused.
    const int index = heart.converter ? heart.converter->transformIndex(group) : -1;
    if (index == -1) {
      MAYA_ERROR("Can't export Skin '%s', Group for joint  '%s' is not in heart hierarchy", skinName.asChar(),
                 joint.asChar());
      return kFailure;
    }
    // Every influence adds exactly one entry or ends the export; skipping one would shift the
    // later joints against the table's columns.
    joints.push_back(static_cast<unsigned int>(index));
  }

  WeightTable table;
  table.columns = influences.length();
  if (weightsByLogicalIndex) {
    readWeightsByLogicalIndex(cluster, skinPath, table);
  } else {
    readWeightsByMatrixMap(cluster, skinPath, table);
  }
  MAYA_INFO("Exporting weights with a joint limit of %d", jointsPerVertex);
  // A negative limit is taken as 0, since the cast would turn it into a huge count.
  const unsigned int perVertex = static_cast<unsigned int>(std::max(jointsPerVertex, 0));
  JointUse use(perVertex, table.columns);
  for (std::vector<float>& row : table.rows) reduceWeightRow(row, perVertex, use);
  // Counts the joints that still have a weight after the reduction, so an influence that lost all
  // its weights doesn't use up the limit. A limit of 0 or less switches the test off.
  if (jointsPerSkin > 0) {
    const int count = static_cast<int>(use.keptCount());
    MAYA_INFO("Skin '%s' has %d joints with weights.", skinPath.asChar(), count);
    if (count > jointsPerSkin) {
      MAYA_ERROR("Skin '%s' has %d joints and the limit is %d.", skinPath.asChar(), count, jointsPerSkin);
      return kFailure;
    }
  }
  MAYA_INFO("Joint Histogram ...");
  MAYA_INFO("Max joints per vertex = %d", jointsPerVertex);
  MAYA_INFO("Num vertices = %u", cluster.findPlug("weightList").numElements());
  MAYA_INFO("Num joints = %u", influences.length());
  for (unsigned int c = 0; c <= perVertex; ++c) {
    MAYA_INFO("%d vertexes have \t -> %u joint influences", static_cast<int>(use.histogram[c]), c);
  }

  MObjectArray sets, components;
  mesh.getConnectedSetsAndMembers(record.path.instanceNumber(), sets, components, true);
  if (sets.length() == 0) MAYA_WARNING("No sets for Skin '%s'. Skin object will have no polys.", skinName.asChar());
  const Maths::Vec3<float> scale = localScale(record.path);
  // An odd number of negative scales mirrors the mesh: one does, two cancel out. With converted
  // coordinates localScale negates z, so an unscaled mesh counts as mirrored.
  const bool mirrored = ((scale.x < 0.0f) + (scale.y < 0.0f) + (scale.z < 0.0f)) % 2 == 1;
  J::Skin skin;
  const unsigned int made = createFresh(skinName.asChar(), skin);
  if (failed(made)) return made;
  skin.setVisible(true);
  skin.setIntersectable(false);
  skin.setCollideable(false);
  J::VertexIterator vertices = skin.vertices();
  J::WedgeIterator wedges = skin.wedges();
  J::TriangleIterator triangles = skin.triangles();
  unsigned int refused = 0;
  for (unsigned int s = 0; s < sets.length(); ++s) {
    const MObject surface = sourceNode(MFnDependencyNode(sets[s]), "surfaceShader");
    // A set without a surface shader gives no triangles.
    if (surface.isNull()) continue;
    J::Shader shader;
    const unsigned int shaded = createShader(surface, shader);
    if (failed(shaded)) return shaded;
    bool stop = false;
    for (MItMeshPolygon polygon(record.path, components[s]); !polygon.isDone() && !stop; polygon.next()) {
      // Cuts the polygon into a fan around corner 0: five corners give 0 1 2, 0 2 3 and 0 3 4.
      for (unsigned int j = 2; j < polygon.polygonVertexCount() && !stop; ++j) {
        // A limit already reached skips the corners and the triangle and goes straight to the
        // error. The text doubles as the message's format, with the skin's name as argument.
        const char* limit = MeshLimits::limitPassed(skin.wedgeCount(), skin.vertexCount(), skin.triangleCount());
        const int local[3] = {0, static_cast<int>(j - 1), static_cast<int>(j)};
        unsigned int wedge[3] = {J::MeshIterator::kRefused, J::MeshIterator::kRefused, J::MeshIterator::kRefused};
        for (int c = 0; c < 3 && !limit; ++c) {
          wedge[c] = addWedge(vertices, wedges, scale, polygon, local[c], positionMatrix, normalMatrix);
          if (wedge[c] == J::MeshIterator::kRefused) {
            // Once limit is set, the loop's condition ends the corners, so the triangle is never
            // added with a refused wedge.
            limit = vertexRefused_ ? MeshLimits::kTooManyVertices : MeshLimits::kTooManyWedges;
            continue;
          }
          const unsigned int vertex = static_cast<unsigned int>(polygon.vertexIndex(local[c]));
          // Sets every joint of the skin on the wedge, with 0 for those the reduction cleared and
          // for vertices without a row.
          for (unsigned int l = 0; l < joints.size(); ++l) {
            if (skin.setWeight(wedge[c], joints[l], table.at(vertex, l)) != 0) {
              MAYA_ERROR("Skin '%s': weight of joint %u on wedge %u refused", skinName.asChar(), joints[l], wedge[c]);
            }
          }
        }
        if (!limit) {
          // Swapping two corners turns the winding back, which the mirroring reversed.
          if (mirrored) std::swap(wedge[1], wedge[2]);
          if (triangles.add(wedge[0], wedge[1], wedge[2], shader) != J::MeshIterator::kRefused) continue;
          // Two corners welded into one wedge: the triangle is left out alone.
          if (skin.triangleCount() < MeshLimits::kEngineMostTriangles) {
            ++refused;
            continue;
          }
          // With the triangle count at its maximum the refusal is put down to the limit, and the
          // export of this set stops.
          limit = MeshLimits::kTooManyTriangles;
        }
        if (limit) {
          MAYA_ERROR(limit, skinName.asChar());
          stop = true;
        }
      }
    }
  }
  if (refused) MAYA_WARNING("%u triangles of skin '%s' refused by the engine - left out", refused, skinName.asChar());
  record.skin = skin;
  return 0;
}
