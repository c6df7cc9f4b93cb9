// The zone analyser's walk of one zone: its groups, instances and their geometries (meshes, skins, the levels
// of level-of-detail holders, the geometries of clusters, effect sources), their shaders, textures and effect
// classes, and the environment with its sky box. It fills the zone's statistics and writes the problems it
// finds as rows of the report's detail table, which is open while it walks.
#pragma once

#include "analysis/zone_report.h"
#include "analysis/zone_stats.h"
#include "jserver/fx_class.h"
#include "jserver/fx_source.h"
#include "jserver/shader.h"
#include "jserver/zone.h"

namespace J {
class Cluster;
class Environment;
class Geom;
class Group;
class Instance;
class LodHolder;
class Skin;
class TextureEffect;
}  // namespace J

namespace JEditor {

class JData;
class ZAProgressDlgImpl;

class ZoneAnalysis : public ZoneReport {
 public:
  explicit ZoneAnalysis(JData& tool);

  // Walks the zone while the editor is busy; the progress window, when given, counts its groups.
  void analyseZone(const J::Zone& zone, ZoneStats& stats, ZAProgressDlgImpl* progress);
  // Enters the object in the reference map: true when it was met before in this zone. Invalid and transient
  // objects answer false and are not entered.
  bool markSeen(ZoneStats& stats, const J::Object& object);
  // As markSeen, adding the object's sizes on its first meeting.
  bool countObject(ZoneStats& stats, const J::Object& object);
  // The triangles of a mesh or a skin, else 0.
  static unsigned int polyCount(const J::Object& object);
  // The source's live particles: its generation rate times the lives of its sequence's classes.
  static unsigned int particleCount(const J::FxSource& source);
  // Reports the mesh when a mesh met before in the zone (outside clusters) has the same flags and data.
  bool findIdenticalMesh(const J::Mesh& mesh, ZoneStats& stats);

 private:
  // Invalid, transient and the editor's internal objects are left out of the walk.
  bool skipped(const J::Object& object);
  void problem(const J::Object& object, const QString& text, const QString& detail = QString());
  void analyseGroup(const J::Group& group, ZoneStats& stats, ZAProgressDlgImpl* progress, unsigned int& step);
  void analyseEnvironment(const J::Environment& environment, ZoneStats& stats);
  void analyseInstance(const J::Instance& instance, ZoneStats& stats);
  void analyseGeom(const J::Geom& geom, ZoneStats& stats, bool repeat);
  void analyseMesh(const J::Mesh& mesh, ZoneStats& stats, bool repeat);
  void analyseSkin(const J::Skin& skin, ZoneStats& stats, bool repeat);
  void analyseLodHolder(const J::LodHolder& holder, ZoneStats& stats, bool repeat);
  unsigned int analyseLodMesh(const J::Mesh& mesh, ZoneStats& stats, bool repeat, unsigned int level,
                              unsigned int levels, const J::LodHolder& holder);
  unsigned int analyseLodSkin(const J::Skin& skin, ZoneStats& stats, bool repeat, unsigned int level,
                              unsigned int levels, const J::LodHolder& holder);
  void analyseCluster(const J::Cluster& cluster, ZoneStats& stats, bool repeat);
  void analyseFxSource(const J::FxSource& source, ZoneStats& stats, bool repeat);
  void analyseFxClassSequence(const J::FxClassSequence& sequence, ZoneStats& stats);
  void analyseFxClass(const J::FxClass& fxClass, ZoneStats& stats);
  void analyseShaders(const J::Object& meshOrSkin, ZoneStats& stats);
  // The distinct shaders of a mesh's or a skin's triangles, in handle order.
  std::set<J::Shader> shadersMet(const J::Object& meshOrSkin, ZoneStats& stats);
  void analyseShader(const J::Shader& shader, ZoneStats& stats);
  void analyseTexture(const J::TextureEffect& texture, ZoneStats& stats, bool texelsOnly);

  JData& tool_;
};

}  // namespace JEditor
