/*
 * Walks a zone from its root group down and gathers figures in a ZoneStats shared by the whole
 * walk, while problems go out as report rows. Groups lead to instances, and these to geometries,
 * shaders, textures and bitmaps; the environment with its sky box follows the groups. Objects are
 * entered through countObject as they are met, and for a geometry the answer travels on as repeat,
 * which separates totals per reference from figures taken once. The mesh comparison relies on that
 * order, since it looks only among meshes already entered, and the shader collection reuses the
 * images it read.
 */
#include "analysis/zone_analysis.h"

#include <cmath>
#include <limits>

#include "analysis/za_pref.h"
#include "analysis/za_progress_dlg.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jserver/cluster.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/shader.h"
#include "jserver/skin.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// The depth of J::Group::children that lists a whole subtree.
constexpr unsigned int kWholeSubtree = 32767;
// How far apart two positions, normals or texture coordinates may be and still be the same.
constexpr float kSameWithin = 0.001f;
// The largest texture's texel sum fits; none is smaller.
constexpr uint64_t kNoSmallest = 4294967295u;

// The tolerance is absolute and does not add up: 0 matches 0.0008 and 0.0008 matches 0.0016, yet 0
// does not match 0.0016. A not-a-number value matches nothing, itself included.
bool near(float a, float b) { return std::fabs(a - b) <= kSameWithin; }
bool near(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}
bool near(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b) { return near(a.x, b.x) && near(a.y, b.y); }
bool same(const Maths::Color4b& a, const Maths::Color4b& b) { return a.value() == b.value(); }

// Each property has its own bit: a geometry that is only visible and lightable yields 1 + 32 = 33.
unsigned int flagsOf(const J::Geom& geom) {
  return unsigned(geom.visible()) | unsigned(geom.intersectable()) << 1 | unsigned(geom.collidee()) << 2 |
         unsigned(geom.collider()) << 3 | unsigned(geom.boundsEvent()) << 4 | unsigned(geom.lightable()) << 5;
}

// The key is worked out anew for each lookup, so a mesh whose counts or flags changed during the
// walk would not be found under the shape it was entered with.
MeshShape shapeOf(const J::Mesh& mesh) {
  return {mesh.vertexCount(), mesh.triangleCount(), mesh.wedgeCount(), flagsOf(mesh)};
}

// Fills the image at the first request only, so a mesh compared with ten others is copied once. A
// flag marks this because empty lists could also belong to a mesh without vertices.
void read(MeshImage& image, const J::Object& object) {
  if (image.read) return;
  image.read = true;
  const J::Mesh mesh = J::Mesh::cast(object);
  for (J::VertexIterator at = mesh.vertices(); at.valid(); at.next()) image.vertices.push_back(at.vertex());
  for (J::WedgeIterator at = mesh.wedges(); at.valid(); at.next()) {
    image.wedges.push_back({at.vertex(), at.color(), at.normal(), at.texco()});
  }
  for (J::TriangleIterator at = mesh.triangles(); at.valid(); at.next()) {
    image.triangles.push_back({{at.wedge(0), at.wedge(1), at.wedge(2)}, at.shader()});
  }
}

// Compares elements at the same index, so equal data in another order counts as different. The
// geometry flags are not looked at here: findIdenticalMesh passes two images of one shape, whose
// key already holds them.
bool sameData(const MeshImage& a, const MeshImage& b) {
  if (a.vertices.size() != b.vertices.size() || a.wedges.size() != b.wedges.size() ||
      a.triangles.size() != b.triangles.size()) {
    return false;
  }
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    if (!near(a.vertices[i], b.vertices[i])) return false;
  }
  for (size_t i = 0; i < a.wedges.size(); ++i) {
    const MeshImage::Wedge& x = a.wedges[i];
    const MeshImage::Wedge& y = b.wedges[i];
    if (!same(x.color, y.color) || !near(x.normal, y.normal) || !near(x.texco, y.texco) || x.vertex != y.vertex) {
      return false;
    }
  }
  for (size_t i = 0; i < a.triangles.size(); ++i) {
    const MeshImage::Triangle& x = a.triangles[i];
    const MeshImage::Triangle& y = b.triangles[i];
    if (x.wedges[0] != y.wedges[0] || x.wedges[1] != y.wedges[1] || x.wedges[2] != y.wedges[2] ||
        x.shader != y.shader) {
      return false;
    }
  }
  return true;
}

// Adds the triangles to the totals of every reference, by the geometry's visibility class; suspicious
// triangles are counted only where the caller says so (skins have no such class).
void addPolys(ZoneStats& stats, uint64_t triangles, bool visible, bool hit, bool countSuspicious) {
  stats.totalPolys += triangles;
  // A geometry that is both visible and intersectable lands in the visible class alone.
  if (visible) {
    stats.visiblePolys += triangles;
  } else if (hit) {
    stats.invisiblePolys += triangles;
  } else if (countSuspicious) {
    stats.suspiciousPolys += triangles;
  }
}

void addUniquePolys(ZoneStats& stats, uint64_t triangles, bool visible, bool hit, bool countSuspicious) {
  stats.uniquePolys += triangles;
  if (visible) {
    stats.uniqueVisiblePolys += triangles;
  } else if (hit) {
    stats.uniqueInvisiblePolys += triangles;
  } else if (countSuspicious) {
    stats.uniqueSuspiciousPolys += triangles;
  }
}

template <typename Iterator>
std::set<J::Shader> shadersOf(Iterator triangles) {
  std::set<J::Shader> shaders;
  for (; triangles.valid(); triangles.next()) shaders.insert(triangles.shader());
  return shaders;
}

// 1 + 4 + 16 + ... + 4^level: the texels of a square chain whose largest level is 2^level on a side.
uint64_t chainTexels(unsigned int level) {
  uint64_t texels = 0;
  // For level 3 this sums 1 + 4 + 16 + 64 = 85. The shifted 1 is 64 bits wide, since 4^16 no
  // longer fits in 32.
  for (unsigned int k = 0; k <= level; ++k) texels += uint64_t(1) << (2 * k);
  return texels;
}

}  // namespace

// Orders by every field that shapeOf fills. Without the flags, meshes that differ only in them
// would share an entry, and sameData would not tell them apart.
bool MeshShape::operator<(const MeshShape& other) const {
  if (vertices != other.vertices) return vertices < other.vertices;
  if (triangles != other.triangles) return triangles < other.triangles;
  if (wedges != other.wedges) return wedges < other.wedges;
  return flags < other.flags;
}

ZoneAnalysis::ZoneAnalysis(JData& tool) : tool_(tool) {}

bool ZoneAnalysis::skipped(const J::Object& object) {
  // The internal objects are kept out by this test alone, as markSeen checks just validity and
  // persistence.
  return !object.valid() || !object.isPersistent() || tool_.isInternal(object);
}

void ZoneAnalysis::problem(const J::Object& object, const QString& text, const QString& detail) {
  addRow(objectLink(object), text, detail, kLeft, kLeft, kLeft);
}

bool ZoneAnalysis::markSeen(ZoneStats& stats, const J::Object& object) {
  if (!object.valid() || !object.isPersistent()) return false;
  std::map<J::Object, unsigned int>& ofType = stats.references[object.type()];
  // An existing entry is left as it is by emplace, so the count starts at 1 and an object met
  // three times ends at 3.
  const auto [entry, added] = ofType.emplace(object, 1u);
  if (!added) {
    ++entry->second;
    return true;
  }
  // A mesh becomes a candidate for comparison at its first meeting, with an image that stays empty
  // until another mesh of the same shape turns up.
  if (object.type() == J::Mesh::classType()) {
    const J::Mesh mesh = J::Mesh::cast(object);
    stats.meshesByShape[shapeOf(mesh)].emplace(object, MeshImage());
  }
  return false;
}

bool ZoneAnalysis::countObject(ZoneStats& stats, const J::Object& object) {
  const bool metBefore = markSeen(stats, object);
  // A false from markSeen can also mean an invalid or transient object, hence the further tests. A
  // texture met five times has five references but adds its sizes once.
  if (!metBefore && object.valid() && object.isPersistent()) {
    stats.totalMemory += object.memorySize();
    stats.totalDisk += object.diskSize();
  }
  return metBefore;
}

unsigned int ZoneAnalysis::polyCount(const J::Object& object) {
  if (const J::Mesh mesh = J::Mesh::cast(object); mesh.valid()) return mesh.triangleCount();
  if (const J::Skin skin = J::Skin::cast(object); skin.valid()) return skin.triangleCount();
  return 0;
}

unsigned int ZoneAnalysis::particleCount(const J::FxSource& source) {
  if (!source.valid()) return 0;
  const J::FxClassSequence sequence = source.fxClassSequence();
  if (!sequence.valid()) return 0;
  // Lives of 1.5 and 0.5 at a rate of 30 give 2 * 30 = 60 particles.
  float lives = 0.0f;
  for (unsigned int position = 0; position < sequence.size(); ++position) {
    const J::FxClassUse use = sequence.at(position);
    if (use.fxClass.valid()) lives += use.life;
  }
  const float particles = lives * source.generationRate();
  // Negative, not-a-number and huge products have no count of their own.
  if (!(particles > 0.0f)) return 0;
  // As a float the limit rounds up to 4294967296, so a product below it fits an unsigned int and
  // the cast is defined.
  constexpr float kMost = float(std::numeric_limits<unsigned int>::max());
  if (particles >= kMost) return std::numeric_limits<unsigned int>::max();
  return static_cast<unsigned int>(particles);
}

// Stops at the first match among the meshes of the same shape. As meshes are entered when met, the
// first of three identical ones finds no partner and the other two are reported. Inside a cluster
// the answer is false at once.
bool ZoneAnalysis::findIdenticalMesh(const J::Mesh& mesh, ZoneStats& stats) {
  if (stats.clusterDepth != 0) return false;
  const auto shape = stats.meshesByShape.find(shapeOf(mesh));
  if (shape == stats.meshesByShape.end()) return false;
  std::map<J::Object, MeshImage>& candidates = shape->second;
  // Takes the image of a mesh that was not entered and goes away on return; a listed mesh keeps
  // its image for later comparisons and for shadersMet.
  MeshImage unlisted;
  const auto listed = candidates.find(mesh);
  MeshImage& own = listed == candidates.end() ? unlisted : listed->second;
  for (auto& [candidate, image] : candidates) {
    if (candidate == mesh) continue;
    read(own, mesh);
    read(image, candidate);
    if (sameData(own, image)) {
      problem(mesh, QStringLiteral("could be instanced"), QStringLiteral("identical to %1").arg(objectLink(candidate)));
      return true;
    }
  }
  return false;
}

void ZoneAnalysis::analyseZone(const J::Zone& zone, ZoneStats& stats, ZAProgressDlgImpl* progress) {
  if (!zone.valid()) return;
  const BusyMark busy;
  const J::Group root = zone.root();
  // The root and each group below it take a step: 9 groups in the subtree give 10 steps, numbered
  // from 0.
  if (progress) progress->setCurrentSteps(1 + root.children(kWholeSubtree).size());
  unsigned int step = 0;
  analyseGroup(root, stats, progress, step);
  analyseEnvironment(zone.environment(), stats);
}

void ZoneAnalysis::analyseGroup(const J::Group& group, ZoneStats& stats, ZAProgressDlgImpl* progress,
                                unsigned int& step) {
  if (skipped(group)) return;
  // The counter is passed by reference, so numbers run on from one branch to the next. A skipped
  // group takes no number and its subtree is not entered, which can leave the last steps
  // unreached.
  if (progress) progress->setCurrentProgress(step++);
  countObject(stats, group);
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) analyseGroup(J::Group::cast(children.at(i)), stats, progress, step);
  const J::List instances = group.instances();
  for (unsigned int i = 0; i < instances.size(); ++i) analyseInstance(J::Instance::cast(instances.at(i)), stats);
}

void ZoneAnalysis::analyseEnvironment(const J::Environment& environment, ZoneStats& stats) {
  if (skipped(environment)) return;
  countObject(stats, environment);
  // The sky box's groups are not in the step total, so they are walked without the progress window
  // and with a counter of their own.
  unsigned int step = 0;
  analyseGroup(environment.skyBox(), stats, nullptr, step);
}

void ZoneAnalysis::analyseInstance(const J::Instance& instance, ZoneStats& stats) {
  if (skipped(instance)) return;
  countObject(stats, instance);
  const J::Geom geom = instance.geom();
  if (!geom.valid() || !geom.isPersistent()) return;
  // The answer has to be taken before the analysis: a 100-triangle mesh with three instances then
  // adds 300 to the total and 100 to the unique triangles.
  const bool repeat = countObject(stats, geom);
  analyseGeom(geom, stats, repeat);
}

void ZoneAnalysis::analyseGeom(const J::Geom& geom, ZoneStats& stats, bool repeat) {
  if (skipped(geom)) return;
  if (const J::Mesh mesh = J::Mesh::cast(geom); mesh.valid()) return analyseMesh(mesh, stats, repeat);
  if (const J::LodHolder holder = J::LodHolder::cast(geom); holder.valid()) {
    return analyseLodHolder(holder, stats, repeat);
  }
  if (const J::FxSource source = J::FxSource::cast(geom); source.valid()) {
    return analyseFxSource(source, stats, repeat);
  }
  if (const J::Cluster cluster = J::Cluster::cast(geom); cluster.valid()) {
    return analyseCluster(cluster, stats, repeat);
  }
  if (const J::Skin skin = J::Skin::cast(geom); skin.valid()) analyseSkin(skin, stats, repeat);
}

void ZoneAnalysis::analyseMesh(const J::Mesh& mesh, ZoneStats& stats, bool repeat) {
  if (skipped(mesh)) return;
  const uint64_t triangles = mesh.triangleCount();
  const bool visible = mesh.visible();
  const bool hit = mesh.intersectable();
  addPolys(stats, triangles, visible, hit, true);
  if (repeat) return;
  // Suspicious triangles are left out because the block below adds them itself; with true, a
  // suspicious mesh of 200 triangles would count as 400.
  addUniquePolys(stats, triangles, visible, hit, false);
  if (!visible && !hit) {
    problem(mesh, QStringLiteral("suspicious mesh"));
    ++stats.suspiciousMeshes;
    stats.uniqueSuspiciousPolys += triangles;
    stats.suspiciousDisk += mesh.diskSize();
    stats.suspiciousMemory += mesh.memorySize();
  }
  if (findIdenticalMesh(mesh, stats)) {
    ++stats.instanceableMeshes;
    stats.instanceableMemory += mesh.memorySize();
    stats.instanceableDisk += mesh.diskSize();
    stats.instanceablePolys += triangles;
  }
  stats.meshesAndSkins.insert({triangles, mesh});
  analyseShaders(mesh, stats);
}

void ZoneAnalysis::analyseSkin(const J::Skin& skin, ZoneStats& stats, bool repeat) {
  if (skipped(skin)) return;
  const uint64_t triangles = skin.triangleCount();
  addPolys(stats, triangles, skin.visible(), skin.intersectable(), false);
  if (repeat) return;
  addUniquePolys(stats, triangles, skin.visible(), skin.intersectable(), false);
  stats.meshesAndSkins.insert({triangles, skin});
  analyseShaders(skin, stats);
}

void ZoneAnalysis::analyseLodHolder(const J::LodHolder& holder, ZoneStats& stats, bool repeat) {
  if (skipped(holder)) return;
  const unsigned int levels = holder.lodCount();
  const unsigned int threshold = ZAPref::instance()->lodPolyReduction();
  if (levels == 0) problem(holder, QStringLiteral("LODHolder with no Geoms"));
  if (levels == 1) problem(holder, QStringLiteral("LODHolder with a single Geom"));
  unsigned int previous = 0;
  for (unsigned int level = 0; level < levels; ++level) {
    const J::Geom geom = holder.lod(level);
    // A missing level leaves previous as it was, so the next one is compared with the last level
    // measured.
    if (!geom.valid()) continue;
    countObject(stats, geom);
    unsigned int current = 0;
    if (const J::Mesh mesh = J::Mesh::cast(geom); mesh.valid()) {
      current = analyseLodMesh(mesh, stats, repeat, level, levels, holder);
    } else if (const J::Skin skin = J::Skin::cast(geom); skin.valid()) {
      current = analyseLodSkin(skin, stats, repeat, level, levels, holder);
    } else {
      continue;
    }
    if (level > 0) {
      // Growth is handled first, which keeps previous - current from wrapping in the branch below.
      if (current > previous) {
        problem(holder, QStringLiteral("increasing, not decreasing, detail"));
      } else if (previous != 0) {
        // Two empty levels in a row make no reduction to speak of.
        const unsigned int reduction = unsigned((uint64_t(previous - current) * 100) / previous);
        // Going from 1000 to 600 triangles gives 400 * 100 / 1000 = 40, which a threshold of 50
        // reports as levels 1-2 when level is 1. The division rounds down, and the 64-bit product
        // keeps large meshes from overflowing.
        if (reduction < threshold) {
          problem(holder, QStringLiteral("advised to decrease LOD polys by %1% each level").arg(threshold),
                  QStringLiteral("%1% reduction: levels %2-%3").arg(reduction).arg(level).arg(level + 1));
        }
      }
    }
    previous = current;
  }
}

unsigned int ZoneAnalysis::analyseLodMesh(const J::Mesh& mesh, ZoneStats& stats, bool repeat, unsigned int level,
                                          unsigned int levels, const J::LodHolder& holder) {
  if (skipped(mesh)) return 0;
  const unsigned int triangles = mesh.triangleCount();
  const bool visible = mesh.visible();
  const bool hit = mesh.intersectable();
  bool instanceable = false;
  if (!repeat) {
    if (!visible && !hit) {
      problem(mesh, QStringLiteral("invisible non-intersectable mesh"));
      ++stats.suspiciousMeshes;
      stats.suspiciousDisk += mesh.diskSize();
      stats.suspiciousMemory += mesh.memorySize();
    }
    if (findIdenticalMesh(mesh, stats)) {
      instanceable = true;
      ++stats.instanceableMeshes;
      stats.instanceableMemory += mesh.memorySize();
      stats.instanceableDisk += mesh.diskSize();
    }
    stats.meshesAndSkins.insert({triangles, mesh});
    analyseShaders(mesh, stats);
  }
  // Only the last level enters the triangle totals. Levels of 1000, 400 and 100 triangles add 100
  // to totalPolys, and the first adds 1000 - 100 = 900 to additionalHighLodPolys.
  if (level == levels - 1) {
    addPolys(stats, triangles, visible, hit, true);
    if (!repeat) {
      // Suspicious triangles are counted here, unlike in analyseMesh, because the block above
      // leaves them out.
      addUniquePolys(stats, triangles, visible, hit, true);
      if (instanceable) stats.instanceablePolys += triangles;
    }
  } else if (level == 0 && levels >= 2) {
    stats.additionalHighLodPolys += triangles;
    stats.additionalHighLodPolys -= J::Mesh::cast(holder.lod(levels - 1)).triangleCount();
  }
  return triangles;
}

unsigned int ZoneAnalysis::analyseLodSkin(const J::Skin& skin, ZoneStats& stats, bool repeat, unsigned int level,
                                          unsigned int levels, const J::LodHolder& holder) {
  if (skipped(skin)) return 0;
  const unsigned int triangles = skin.triangleCount();
  if (!repeat) {
    stats.meshesAndSkins.insert({triangles, skin});
    analyseShaders(skin, stats);
  }
  // The last level stands for the holder in the totals, as with meshes; a skin that is neither
  // visible nor intersectable raises only the overall figures.
  if (level == levels - 1) {
    addPolys(stats, triangles, skin.visible(), skin.intersectable(), false);
    if (!repeat) addUniquePolys(stats, triangles, skin.visible(), skin.intersectable(), false);
  } else if (level == 0 && levels >= 2) {
    stats.additionalHighLodPolys += triangles;
    stats.additionalHighLodPolys -= J::Skin::cast(holder.lod(levels - 1)).triangleCount();
  }
  return triangles;
}

void ZoneAnalysis::analyseCluster(const J::Cluster& cluster, ZoneStats& stats, bool repeat) {
  if (skipped(cluster)) return;
  // A cluster that holds itself through its transforms is counted where it is met, and walked once.
  if (!stats.clusterPath.insert(cluster).second) return;
  // While this is above zero findIdenticalMesh reports nothing. It is a count because leaving an
  // inner cluster must not end the state of the outer one.
  ++stats.clusterDepth;
  const unsigned int transforms = cluster.transformCount();
  stats.totalClusterTransforms += transforms;
  if (!repeat) stats.uniqueClusterTransforms += transforms;
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next()) {
    const J::List geoms = at.geoms();
    for (unsigned int i = 0; i < geoms.size(); ++i) {
      const J::Geom geom = J::Geom::cast(geoms.at(i));
      if (!geom.valid()) continue;
      // On a repeat the geometries were entered by the first walk; they are walked again only for
      // the totals that go by reference.
      if (!repeat) countObject(stats, geom);
      analyseGeom(geom, stats, repeat);
    }
  }
  --stats.clusterDepth;
  // The path holds just the clusters now open, so the same cluster can be walked again when met
  // beside itself rather than within itself.
  stats.clusterPath.erase(cluster);
}

void ZoneAnalysis::analyseFxSource(const J::FxSource& source, ZoneStats& stats, bool repeat) {
  if (!source.valid()) return;
  const unsigned int particles = particleCount(source);
  // Each particle counts as two triangles. The sum is widened first, as at particleCount's upper
  // limit it reaches 8589934590.
  stats.totalPolys += 2 * uint64_t(particles);
  stats.particles += particles;
  if (repeat) return;
  stats.fxSources.insert({particles, source});
  analyseFxClassSequence(source.fxClassSequence(), stats);
}

void ZoneAnalysis::analyseFxClassSequence(const J::FxClassSequence& sequence, ZoneStats& stats) {
  // The counting call is also the guard: a second source with this sequence adds a reference and
  // goes no further.
  if (skipped(sequence) || countObject(stats, sequence)) return;
  for (unsigned int position = 0; position < sequence.size(); ++position) {
    analyseFxClass(sequence.at(position).fxClass, stats);
  }
}

void ZoneAnalysis::analyseFxClass(const J::FxClass& fxClass, ZoneStats& stats) {
  if (skipped(fxClass) || countObject(stats, fxClass)) return;
  analyseTexture(fxClass.texture(), stats, false);
}

void ZoneAnalysis::analyseShaders(const J::Object& meshOrSkin, ZoneStats& stats) {
  const std::set<J::Shader> shaders = shadersMet(meshOrSkin, stats);
  for (const J::Shader& shader : shaders) analyseShader(shader, stats);
}

std::set<J::Shader> ZoneAnalysis::shadersMet(const J::Object& meshOrSkin, ZoneStats& stats) {
  const J::Mesh mesh = J::Mesh::cast(meshOrSkin);
  if (!mesh.valid()) return shadersOf(J::Skin::cast(meshOrSkin).triangles());
  // A mesh compared with another was read whole already.
  const auto shape = stats.meshesByShape.find(shapeOf(mesh));
  if (shape != stats.meshesByShape.end()) {
    const auto listed = shape->second.find(mesh);
    // Without the test of read, a mesh that was compared with no other would seem to have no
    // shaders, its image being empty.
    if (listed != shape->second.end() && listed->second.read) {
      std::set<J::Shader> shaders;
      for (const MeshImage::Triangle& triangle : listed->second.triangles) shaders.insert(triangle.shader);
      return shaders;
    }
  }
  return shadersOf(mesh.triangles());
}

void ZoneAnalysis::analyseShader(const J::Shader& shader, ZoneStats& stats) {
  if (skipped(shader) || countObject(stats, shader)) return;
  // The diffuse map goes first, so a new texture that serves as both maps is measured with its
  // depth; the second call finds it counted and returns.
  analyseTexture(shader.diffuseMap(), stats, false);
  analyseTexture(shader.specularMap(), stats, true);
}

void ZoneAnalysis::analyseTexture(const J::TextureEffect& texture, ZoneStats& stats, bool texelsOnly) {
  if (skipped(texture) || countObject(stats, texture)) return;
  if (const J::FrameTexture frame = J::FrameTexture::cast(texture); frame.valid()) {
    return analyseTexture(frame.texture(), stats, false);
  }
  const J::Texture levels = J::Texture::cast(texture);
  if (!levels.valid()) return;
  uint64_t largest = 0;
  uint64_t smallest = kNoSmallest;
  for (unsigned int level = 0; level < levels.levels(); ++level) {
    const J::Bitmap bitmap = levels.level(level);
    if (!bitmap.valid() || countObject(stats, bitmap)) continue;
    const J::Text clipName = bitmap.clipName();
    if (clipName.size() == 0) continue;
    const J::Clip clip = J::Clip::find(clipName, nullptr);
    if (!clip.valid() || !(clip.majorType() == "image")) continue;
    // The clip gets a reference through markSeen, but its own sizes stay out of the memory and
    // disk totals.
    markSeen(stats, clip);
    uint64_t size = chainTexels(level);
    // With four levels of 32 bits a texel, level 0 gives 1 * 4 = 4 bytes and level 3 gives 85 * 4
    // = 340; these are the smallest and largest added below.
    if (!texelsOnly) size *= bitmap.depth() / 8;
    largest = std::max(largest, size);
    smallest = std::min(smallest, size);
  }
  // When no level was measured, both start values are still in place, and without its test the
  // minimum would grow by 4294967295.
  if (largest != 0) stats.maxTextureMemory += largest;
  if (smallest != kNoSmallest) stats.minTextureMemory += smallest;
}

}  // namespace JEditor
