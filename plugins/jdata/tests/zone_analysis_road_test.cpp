// The zone analyser's road through the editor, offscreen, over a project of the demo's sample database and the
// package's duck as the 3ds Max exporter's host exports it: the expected reduction set to 25 through the
// preferences dialog reads 25 once the stored preferences are read again, as at the next start; the walk of
// every zone totals the memory and disk sizes of the distinct objects a plain walk of the zone reaches, and
// the triangles of each reference; and neither file changes a byte.
#include <QtWidgets/QDialog>
#include <QtWidgets/QSpinBox>

#include <set>

#include "analysis/za_pref.h"
#include "analysis/zone_analysis.h"
#include "duck_road.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_manager.h"
#include "jml_io_support.h"
#include "jserver/environment.h"
#include "jserver/lodholder.h"
#include "jserver/object_iterator.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "prefs_pages.h"

namespace JDataTest {
namespace {

const char kZAPage[] = "Core/Analysis/Zone Analysis";

// What a plain walk of a zone reaches: its groups and their instances, the instances' geometries with the
// levels of level-of-detail holders, the meshes' shaders with their maps and the maps' bitmaps, and the
// environment with its sky box; and the triangles of every reference.
class PlainWalk {
 public:
  explicit PlainWalk(JEditor::JData& tool) : tool_(tool) {}

  void zone(const J::Zone& zone) {
    group(zone.root());
    const J::Environment environment = zone.environment();
    if (kept(environment)) {
      reach(environment);
      group(environment.skyBox());
    }
  }
  uint64_t memory() const { return memory_; }
  uint64_t disk() const { return disk_; }
  uint64_t triangles() const { return triangles_; }

 private:
  bool kept(const J::Object& object) const {
    return object.valid() && object.isPersistent() && !tool_.isInternal(object);
  }
  void reach(const J::Object& object) {
    if (!object.valid() || !object.isPersistent() || !reached_.insert(object).second) return;
    memory_ += object.memorySize();
    disk_ += object.diskSize();
  }
  void group(const J::Group& group) {
    if (!kept(group)) return;
    reach(group);
    const J::List children = group.children(0);
    for (unsigned int i = 0; i < children.size(); ++i) this->group(J::Group::cast(children.at(i)));
    const J::List instances = group.instances();
    for (unsigned int i = 0; i < instances.size(); ++i) instance(J::Instance::cast(instances.at(i)));
  }
  void instance(const J::Instance& instance) {
    if (!kept(instance)) return;
    reach(instance);
    const J::Geom geom = instance.geom();
    reach(geom);
    if (!kept(geom)) return;
    if (const J::LodHolder holder = J::LodHolder::cast(geom); holder.valid()) {
      for (unsigned int level = 0; level < holder.lodCount(); ++level) {
        reach(holder.lod(level));
        mesh(J::Mesh::cast(holder.lod(level)), level + 1 == holder.lodCount());
      }
    }
    mesh(J::Mesh::cast(geom), true);
  }
  void mesh(const J::Mesh& mesh, bool drawn) {
    if (!kept(mesh)) return;
    if (drawn) triangles_ += mesh.triangleCount();
    for (J::TriangleIterator at = mesh.triangles(); at.valid(); at.next()) shader(at.shader());
  }
  void shader(const J::Shader& shader) {
    if (!kept(shader)) return;
    reach(shader);
    map(shader.diffuseMap());
    map(shader.specularMap());
  }
  void map(const J::TextureEffect& map) {
    if (!kept(map)) return;
    reach(map);
    if (const J::FrameTexture frame = J::FrameTexture::cast(map); frame.valid()) this->map(frame.texture());
    if (const J::Texture texture = J::Texture::cast(map); texture.valid()) {
      for (unsigned int level = 0; level < texture.levels(); ++level) reach(texture.level(level));
    }
  }

  JEditor::JData& tool_;
  std::set<J::Object> reached_;
  uint64_t memory_ = 0;
  uint64_t disk_ = 0;
  uint64_t triangles_ = 0;
};

class ZoneAnalysisRoad : public DuckRoad {};

TEST_F(ZoneAnalysisRoad, ThePreferenceOutlivesARestartAndEachZonesTotalsAreThoseOfItsObjects) {
  QByteArray sampleBytes = bytesOf(path("sample.j"));
  prompter_->answerForm([](QDialog& dialog) {
    auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("spinLODPoly_"));
    EXPECT_NE(spin, nullptr) << "the dialog shows the page";
    if (!spin) return int(QDialog::Rejected);
    EXPECT_EQ(spin->value(), 40);
    spin->setValue(25);
    return int(QDialog::Accepted);
  });
  JEditor::Manager::instance()->prefsManager()->showPrefs(false, kZAPage);
  auto* pref = appPrefsPage<JEditor::ZAPref>(kZAPage);
  ASSERT_TRUE(pref);
  EXPECT_EQ(pref->lodPolyReduction(), 25u);
  const Utils::Ref<JEditor::PropertyBag> stored = storedAppPrefs(kZAPage);
  ASSERT_TRUE(stored) << "the change is stored";
  pref->setDefaults();
  pref->read(stored);
  EXPECT_EQ(pref->lodPolyReduction(), 25u) << "as at the next start";

  QStringList zones;
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType()); at.valid(); at.next()) {
    const J::Zone zone = J::Zone::cast(at.current());
    const QString name = nameOf(zone);
    zones.append(name);
    JEditor::ZoneAnalysis analysis(*tool());
    JEditor::ZoneStats stats;
    analysis.analyseZone(zone, stats, nullptr);
    PlainWalk plain(*tool());
    plain.zone(zone);
    EXPECT_EQ(stats.totalMemory, plain.memory()) << name;
    EXPECT_EQ(stats.totalDisk, plain.disk()) << name;
    EXPECT_EQ(stats.totalPolys, plain.triangles()) << name;
    if (name != "garden") {
      EXPECT_GT(stats.totalPolys, 0u) << name << " holds meshes";
    }
  }
  zones.sort();
  EXPECT_EQ(zones, (QStringList{"ZONE_Duck", "garden", "hall"}));
  expectDuckUnchanged();
  EXPECT_EQ(bytesOf(path("sample.j")), sampleBytes) << "the walk writes nothing";
}

}  // namespace
}  // namespace JDataTest
