// The export object: what the host asks a scene exporter, and DoExport, the whole export of one scene into
// one engine database. A run chooses the base database (from the batch parameters, beside the output, from
// the configuration or by asking), copies it into a temporary file beside the output, opens that as the
// database, logs to JExport.log beside the output, validates and walks the scene, saves, and only then puts
// the database in the output's place.
#pragma once

#include "anim/anim_mgr.h"
#include "geom_config.h"
#include "host_release.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/portal.h"
#include "jserver/cluster_instance.h"
#include "jserver/zone.h"
#include "jmaths/box.h"
#include "jmaths/quat4f.h"
#include "jserverhelpers/texture_creator.h"
#include "jutils/string.h"
#include "jutils/vector.h"
#include "maxsdk/scene_export.h"
#include "meshes/mesh_mgr.h"
#include "user_props.h"
#include "validation/validator.h"
#if JEXPORT_IK_CHAINS
#include "anim/ik_registry.h"
#endif
#if JEXPORT_SKINS
#include "skins/skin_mgr.h"
#endif

class Object;
class Point3;

namespace HostCommon {
class TemporaryOutput;
}

class JExport : public SceneExport, public JServerHelpers::TextureCreatorListener {
 public:
  JExport();
  ~JExport() override;

  int ExtCount() override { return 1; }
  const char* Ext(int) override { return "j"; }
  const char* LongDesc() override { return "J server database file"; }
  const char* ShortDesc() override { return "J file"; }
  const char* AuthorName() override { return "VeskSoft"; }
  const char* CopyrightMessage() override { return "Copyright (c) VeskSoft"; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 100; }
  void ShowAbout(HWND) override {}
  int DoExport(const char* name, ExpInterface* exportInterface, Interface* host, BOOL suppressPrompts = FALSE,
               DWORD options = 0) override;
  BOOL SupportsOptions(int, DWORD) override { return 0; }

  // Tags the objects that the texture creator makes.
  void objectCreated(const J::Object& object) override;

  // 0 for an interactive run, 1 for a batch run whose base file was found, -1 for a batch run that cannot go
  // on. `baseFile` holds 1024 bytes.
  int readBatchParameters(Interface* host, char* baseFile);
  // False when the user cancelled or no base file could be chosen.
  bool chooseBaseFileAndOptions(bool promptsSuppressed, char* baseFile, Interface* host);
  void setupLog();
  void logFilePath(Utils::String& path) const;
  void beginRun();
  void endRun();
  // The creator tag of the run, and the tagging of one object with it.
  void createDesignAttributes();
  void tagCreated(const J::Object& object);
  // The scene walk from a node (none: the root) under a parent group; true when the subtree was done.
  bool exportNode(INode* node, const J::Group& parent);
  // The builder of a node that is not a zone: the group that parents its children, or an empty object when
  // it made nothing. `descend` is cleared when the children are not to be walked.
  J::Object exportNodeObject(INode* node, const J::Group& parent, bool& descend);
  // The builders' general rule: meshes, level-of-detail groups and plain groups.
  J::Object generalBuilder(INode* node, const J::Group& parent, bool& descend);
  // A plain group, added to the current heart's groups.
  J::Object exportHeartGroup(INode* node, const J::Group& parent);
  void finishHeart(const Utils::Ref<HeartInfo>& heart);

  // The check of the whole scene before anything is written; true when it may be exported.
  bool validateScene(INode* root);
  // The validator filed under the kind and name by the last validation, or null.
  Utils::Ref<Validator> findValidator(int kind, const char* name) const;

  // Names, placements and the objects every builder makes.
  Utils::String engineName(INode* node);
  // The node's placement relative to its parent group at the time.
  void nodeTransform(INode* node, Maths::Vec3<float>& position, Maths::Quat4f& orientation,
                     Maths::Vec3<float>& scale, TimeValue time);
  void convertPoint(const Point3& point, Maths::Vec3<float>& converted) const;
  J::Group createGroup(INode* node, const J::Group& parent);
  J::Instance createInstance(const char* name, const J::Geom& geom, const J::Group& parent);
  void applyLodInfo(INode* node, J::LodHolder& holder);

  // Zones, groups, markers, boxes and portals.
  J::Zone findOrCreateZone(const char* name);
  void applyZoneEnvironment(const J::Zone& zone, INode* node);
  J::Environment zoneEnvironment(const J::Zone& zone);
  J::Object exportGroup(INode* node, const J::Group& parent);
  J::Object exportMarker(INode* node, const J::Group& parent);
  J::Object exportBox(INode* node, const J::Group& parent, bool collide);
  J::Object exportPortal(INode* node, const J::Group& parent);
  void applyPortalFlags(INode* node, J::PortalInstance& instance);
  void checkPortalNeighbours();
  void exportDefaultBox(INode* node, const J::Group& group);
  bool readDefBBox(INode* node, bool& intersectable, bool& collidee, bool& collider, bool& boundsEvent);
  void createDefaultBox(INode* node, const J::Group& group, bool intersectable, bool collidee, bool collider,
                        bool boundsEvent);
  void addVisibleInstanceBoxes(const J::Group& top, const J::Group& group, Maths::Box3f& box);
  void addClusterBox(const J::Cluster& cluster, Maths::Box3f& box);
  J::ClusterInstance createClusterInstance(const Utils::Ref<HeartInfo>& heart);

  // Builders of cameras, lights, connectors and meshes, and the property entries that builders end with.
  J::Object exportCamera(INode* node, const J::Group& parent);
  J::Object exportLight(INode* node, const J::Group& parent);
  J::Object exportConnector(INode* node, const J::Group& parent);
  J::Object exportMeshNode(INode* node, const J::Group& parent);
  // The node's "property" entries, attached to the group and to the node's instance or camera (`object`, which
  // may be empty).
  void applyPropertyEntries(INode* node, const J::Group& group, const J::Object& object);
  // The node's configured switches set on a geometry made for it.
  void applyGeomConfig(INode* node, const J::Geom& geometry);
  // False when intersection meshes are disabled for the run, else the node's configuration decides.
  bool wantsIntersectionMesh(INode* node);

  J::Concept creatorRelation;
  J::Concept creatorValue;
  Utils::Ref<JServerHelpers::TextureCreator> textureCreator;
  Utils::Ref<GeomConfigMgr> geomConfigMgr;
  Utils::Ref<UserPropMgr> userPropMgr;
  Utils::Ref<AnimMgr> animMgr;
#if JEXPORT_IK_CHAINS
  Utils::Ref<IKRegistry> ikRegistry;
#endif
#if JEXPORT_SKINS
  Utils::Ref<SkinMgr> skinMgr;
#endif
  Utils::Ref<MeshMgr> meshMgr;
  uint32_t nodesDone = 0;
  uint32_t nodesTotal = 0;
  Utils::Vector<Utils::String> bitmapPathPrefixes;
  Utils::Vector<Utils::String> bitmapPathSuffixes;
  J::Database database;
  Utils::String outputName;
  Interface* host = nullptr;
  char outputFile[256] = {};
  bool oldShaderNaming = false;
  bool defaultMissingMap = false;
  bool newCoordinateConversion = true;
  bool disableIntersectionMeshes = false;
  ValidatorRegistry validators;

 private:
  // Steps 1 to 18 of the run; the output is written through `output`.
  int run(const char* name, Interface* host, bool promptsSuppressed, HostCommon::TemporaryOutput& output);
  // Makes the temporary copy of the base file and opens it as the database; false after the error.
  bool openOutput(const char* baseFile, HostCommon::TemporaryOutput& output);
  // Saves, closes and puts the database in the output's place; false after the error.
  bool saveOutput(HostCommon::TemporaryOutput& output);
  void readConfigurationKeys();
  void readOptionParameters(Interface* host);
  // Logs the counts of errors and warnings with `info`; an interactive run asks `question` with them in a box,
  // whose Yes opens the log with the shell.
  void reportCounts(const char* info, const char* question, const char* caption, UINT icon, bool batch);
  HWND owner_ = nullptr;
  // The portal node of the run that set the polygon of each zone's portal, by the zone's name.
  Utils::AVLTree<Utils::String, Utils::String> portalNodes_;
};

// The live export object.
extern JExport* theExporter;
