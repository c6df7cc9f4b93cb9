// The scene builder: the settings of one export, and the export pass over the open Maya scene that makes the
// zone, groups, meshes, shaders, textures, cameras and lights, and the hearts' animations; with the builder's
// conversions of Maya transforms into engine positions, rotations, scales and matrices, its questions about
// the scene's nodes and names, and its readers of the hearts' parameter files.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jmaths/box.h"
#include "jserver/animation.h"
#include "jserver/camera.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/region.h"
#include "jserver/shader.h"
#include "jserver/skin.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "heart_record.h"
#include "jserverhelpers/anim_eps.h"
#include "jserverhelpers/cluster_converter.h"
#include "jserverhelpers/texture_creator.h"
#include "mayaapi/MFnCamera.h"
#include "mayaapi/MFnLight.h"
#include "mayaapi/MFnMesh.h"
#include "mayaapi/MItMeshPolygon.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MDistance.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MFnIkHandle.h"
#include "mayaapi/MFnSkinCluster.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MStringArray.h"
#include "mayaapi/MTime.h"
#include "mayaapi/MTransformationMatrix.h"

namespace HostCommon {
class ProgressBar;
}

// The group's first child group (a control point's group), invalid when it has none.
J::Group firstChildGroup(const J::Group& group);

// The property of the two names (concepts found or made) with the value, found or made through jgamedev.
class JBuilder;
void setFloatProperty(JBuilder& builder, const char* propertyName, const char* objectName, float value);
void setStringProperty(JBuilder& builder, const char* propertyName, const char* objectName, const char* value);

// The log level of the category "exporter" when the program started, up to which transform dumps print.
int transformDumpThreshold();
void readTransformDumpThreshold();

class JBuilder : public JServerHelpers::TextureCreatorListener {
 public:
  // What a level-of-detail name is: a mesh level, a skin level or neither.
  enum LodKind { kLodMesh = 0, kLodSkin = 1, kLodNone = 2 };

  // An instance that the pass made and the geometry it shows.
  struct ExportedInstance {
    J::Instance instance;
    J::Geom geom;
    bool operator==(const ExportedInstance& other) const {
      return instance == other.instance && geom == other.geom;
    }
  };
  // A mesh that is one level of a level-of-detail holder, built after the walk.
  struct DeferredLodMesh {
    MDagPath path;
    MObject mesh;
    MString holder;
    int level = -1;
  };

  using HeartRecord = ::HeartRecord;
  // A transform's matrices at the times it was evaluated at, for one transform's keys.
  using MatrixCache = std::map<MTime, MTransformationMatrix>;
  // A skinned mesh whose skin is built after the walk, once its heart is known: the skin, and its holder and
  // level when it is a level of detail (level -1 otherwise).
  struct DeferredSkin {
    MDagPath path;
    MObject mesh;
    MString holder;
    int level = -1;
    J::Skin skin;
    HeartRecord* heart = nullptr;
  };

  // The settings' defaults; a texture creator that tells the builder of each texture it makes.
  JBuilder();
  ~JBuilder() override;
  JBuilder(const JBuilder&) = delete;
  JBuilder& operator=(const JBuilder&) = delete;

  // The database the export fills, where the texture creator makes textures.
  void setDatabase(const J::Database& database);

  // Keeps the name and splits it into the scene's folder (with its separator) and base name.
  void setMayaFile(const MString& name);
  // Pushes the tolerances of the quality (0 to 4) and the frame-sampling flag onto the sampling stack: 0, or
  // a failure with the error "Problem setting Animation Quality".
  unsigned int setAnimationQuality(int quality, bool frameSampling);
  // Each folder, made absolute against the working directory, becomes a folder of the texture creator.
  void setTextureDirectories(const MStringArray& directories);

  // The export pass: success, or failure (1).
  MStatus exportScene();
  unsigned int exportTransform(const J::Zone& zone, const MDagPath& path, const MObject& node, J::Group& group);
  unsigned int exportJoint(const J::Zone& zone, const MDagPath& path, const MObject& node, J::Group& group);

  // Engine objects, each made by this exporter tagged as such.
  J::Concept findOrCreateConcept(const char* name);
  MStatus setUpCreatorConcepts();
  void tagCreator(const J::Object& object);
  void objectCreated(const J::Object& object) override;
  // A new object of the name, replacing one of that name: 0, or 0x80000000 when the engine makes none.
  unsigned int createFresh(const char* name, J::Mesh& mesh);
  unsigned int createFresh(const char* name, J::LodHolder& holder);
  unsigned int createFresh(const char* name, J::Animation& animation);
  unsigned int createFresh(const char* name, J::AnimationBundle& bundle);
  unsigned int createFresh(const char* name, J::Light& light);
  unsigned int createFresh(const char* name, const Maths::Box3f& box, J::Region& region);
  unsigned int createFresh(const char* name, const J::Group& parent, J::Camera& camera);
  unsigned int createFresh(const char* name, const J::Geom& geom, const J::Group& group, J::Instance& instance);
  // A group of a name no group has yet, placed as the node is below its parent.
  unsigned int createGroup(const char* name, const J::Group& parent, const MDagPath& path, J::Group& group);
  unsigned int createRodMesh(const char* name, const Maths::Vec3<float>& from, const Maths::Vec3<float>& to,
                             J::Mesh& mesh);
  unsigned int createBoxMesh(const char* name, J::Mesh& mesh);
  unsigned int createCubeInstance(const char* name, const J::Group& group, J::Instance& instance);
  unsigned int createRodInstance(const char* name, const J::Group& group, const Maths::Vec3<float>& from,
                                 const Maths::Vec3<float>& to, J::Instance& instance);
  // The instance of the heart's cluster, found by the cluster's name or made; none without a cluster.
  unsigned int createClusterInstance(const HeartRecord& heart, J::ClusterInstance& instance);
  // Gives the object to the heart's cluster as an asset, else to the heart's group.
  void addHeartAsset(const HeartRecord& heart, const J::Object& asset);
  // The converter over the heart's group with the heart's groups, and the cluster named after the heart.
  void createHeartCluster(HeartRecord& heart);
  // Grows the box by the visible instances' boxes of the group and the groups below it, seen from the reference.
  void addRegionBoxes(const J::Group& reference, const J::Group& group, Maths::Box3f& box);
  void addClusterBox(const J::Cluster& cluster, Maths::Box3f& box);
  // Warns of levels whose box misses the holder's origin or is off its centre by a tenth of the range.
  void checkLodPlacement(const J::LodHolder& holder);

  // Meshes.
  unsigned int exportMeshNode(const MDagPath& path, const MFnMesh& mesh, const MObject& node, J::Mesh& out);
  unsigned int buildMeshFromSets(const MDagPath& path, const MFnMesh& mesh, const J::Group& parent, J::Mesh& out);
  unsigned int addWedge(J::VertexIterator& vertices, J::WedgeIterator& wedges, const Maths::Vec3<float>& scale,
                        const MItMeshPolygon& polygon, int index, const Maths::Matrix4f& position,
                        const Maths::Matrix4f& normal);
  unsigned int exportDeferredLodMeshes();

  // Collide regions: a collide-box mesh as a region with the box of its points, instanced in its transform's
  // group; a heart's default region around its visible geometry; the flags of a heart's "exportinfo" blocks,
  // applied to every instance and geometry the pass made.
  unsigned int buildCollideRegion(const MDagPath& path, const MObject& node, J::Instance& region);
  unsigned int buildDefaultCollideBox(const HeartRecord& heart);
  void readGeometrySettings(const MString& fileName);
  void applyGeometrySettings(const HeartRecord& heart);

  // Skins: each deferred skin matched to its heart, built in the heart's cluster with its weights reduced to
  // the most important joints of each vertex; levels of a skin holder gathered into the holder.
  unsigned int exportDeferredSkins();
  unsigned int exportSkin(DeferredSkin& record);
  int heartIndexFor(const MString& name) const;
  void collectInfluenceGroups(const DeferredSkin& record);
  void setSkinLevel(DeferredSkin& record) const;
  unsigned int createFresh(const char* name, J::Skin& skin);

  // A connector locator of the connector plug-in written as the properties of its transform's name: 0 for a
  // node written or of another plug-in type, 0x80000000 when it cannot be read.
  unsigned int exportConnectorNode(const MDagPath& path, const MObject& node);

  // Parameter files: found beside the scene, in the current folder, or named after the scene; the path that
  // opened stays in paramFilePath.
  bool openParameterFile(std::istringstream& stream, const MString& name);
  // The key and value of the line, the line cut to length - 1 characters; false for a line without key.
  bool splitParameterLine(char* line, MString& key, MString& value, size_t length, bool blankSeparates) const;
  // Whether the key is none of the reserved words of the keyword table.
  bool isSegmentName(const char* key) const;
  // False for a keyword that is no export flag.
  bool setExportFlag(ExportInfo& info, const char* keyword, bool on) const;
  void applyExportInfo(uint32_t mask, uint32_t value, J::Geom& geom) const;
  void applyExportInfo(uint32_t mask, uint32_t value, J::Instance& instance) const;
  // Appends the file's "lodinfo" lines to lodInfos: whether it read one.
  bool readLodInfo(const MString& fileName);
  // The holder's range and transition time from the entry of its base name, else the first entry (an error),
  // else zero (an error).
  void applyLodInfo(const MString& holderName, J::LodHolder& holder);
  void readMarkups(const MString& fileName, HeartRecord& heart);
  // The markups given to the heart's animation target, once the target exists.
  void createMarkups(HeartRecord& heart);

  // Hearts: the walk opens them and adds their animated transforms; after it, each heart's animation, bundle,
  // target, separate animation, segments and keys.
  unsigned int collectAnimation(const J::Group& group, const MDagPath& path, const MString& name);
  unsigned int addSampledTransform(const J::Group& group, const MString& name, const MDagPath& path, int relative,
                                   std::vector<SampledTransform>& transforms);
  unsigned int exportHeartAnimation(const MString& fileName, HeartRecord& heart);
  bool readAnimationSegments(const MString& fileName, HeartRecord& heart);
  // Pushes the tolerances that the file's sampling keys change: whether it pushed a set.
  bool readSamplingSettings(const MString& fileName);
  // The parameter file of the heart: its group's name and ".txt".
  MString parameterFileName(const HeartRecord& heart) const;

  // Sampling: every transform of the heart sampled at its key times (or every frame between them) and its
  // samples reduced to keys within the tolerances; 0, or 0x80000000 without tolerances.
  unsigned int sampleHeartAnimation(HeartRecord& heart);
  void gatherRawSamples(const JServerHelpers::AnimEps& tolerances, std::vector<SampledTransform>& transforms);
  void addPositionKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                       const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                       MatrixCache& cache);
  void addRotationKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                       const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                       MatrixCache& cache);
  void addScaleKeys(SampledTransform& sampled, J::Animation& animation, unsigned int track,
                    const JServerHelpers::AnimEps& tolerances, const std::map<MTime, float>& segmentTimes,
                    MatrixCache& cache);

  // Materials, textures, cameras and lights.
  J::TextureEffect textureForFile(const MString& file, bool useDefault);
  J::TextureEffect specularTextureFor(const MString& diffuseFile);
  void readColourChannels(const MFnDependencyNode& node, const MString& plug, Maths::Vec4<float>& colour);
  unsigned int readFileTextureName(const MFnDependencyNode& node, MString& file);
  unsigned int readBlender(const MFnDependencyNode& node, MString& file, Maths::Vec4<float>& colour);
  unsigned int readShaderChannel(const MFnDependencyNode& material, const MString& channel, MString& file,
                                 Maths::Vec4<float>& colour);
  unsigned int createShader(const MObject& material, J::Shader& shader);
  unsigned int exportCamera(const MDagPath& path, const MFnCamera& camera, J::Camera& out);
  unsigned int exportLight(const MDagPath& path, const MFnLight& light, J::Light& out);

  // Transforms.
  MTransformationMatrix worldTransform(const MDagPath& path, bool keepScale, bool convert) const;
  MDagPath parentTransformPath(const MDagPath& path) const;
  bool isTopLevel(const MDagPath& path) const;
  MTransformationMatrix localTransform(const MDagPath& path) const;
  Maths::Vec3<float> localPosition(const MDagPath& path) const;
  Maths::Quat4f localRotation(const MDagPath& path) const;
  Maths::Vec3<float> localScale(const MDagPath& path) const;
  Maths::Vec3<float> transformPosition(const MTransformationMatrix& transform) const;
  Maths::Quat4f transformRotation(const MTransformationMatrix& transform) const;
  Maths::Vec3<float> transformScale(const MTransformationMatrix& transform) const;
  MTransformationMatrix skinTransforms(const MDagPath& skin, const MDagPath& reference, Maths::Matrix4f& normal,
                                       Maths::Matrix4f& vertex) const;
  void groupMatrices(const J::Group& group, const J::Group& reference, Maths::Matrix4f& rotation,
                     Maths::Matrix4f& full) const;
  void dumpMatrix(int level, const char* title, const Maths::Matrix4f& matrix, bool rows) const;

  // Scene queries.
  bool isVisible(const MDagPath& path) const;
  MPlugArray sourcePlugs(const MFnDependencyNode& node, const MString& plug) const;
  MObject sourceNode(const MFnDependencyNode& node, const MString& plug) const;
  // The skin cluster that deforms the mesh; without object when there is none.
  MFnSkinCluster findSkinCluster(const MObject& mesh) const;
  LodKind parseLodName(const MString& name, MString& holder, int& level, bool& shape) const;
  bool isLodShape(const MString& name, LodKind kind, MString& holder, int& level) const;
  bool isCollideBoxName(const MString& name) const;
  // Whether a translate or rotate channel of the path's transform is driven, or an IK handle moves it.
  bool isAnimated(const MDagPath& path) const;
  bool isIkControlled(const MDagPath& path) const;
  // An IK handle whose chain holds a path, and the transform on the path (the path up to it) that feeds the
  // handle's "message".
  struct IkDriver {
    MDagPath level;
    MObject handle;
  };
  std::vector<IkDriver> ikDrivers(const MDagPath& path) const;
  bool isInIkChain(const MFnIkHandle& handle, const MDagPath& path) const;
  // The key times of the animation curves that drive the translate or rotate channels.
  void collectTranslateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const;
  void collectRotateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const;
  // Keeps the times ascending and unique; negative times are left out.
  void insertKeyTime(const MTime& time, std::vector<MTime>& times) const;
  bool findHeartText(const MString& name, int& position) const;
  bool isHeartName(const MString& name, bool& relative) const;

  bool convertCoordinates = true;
  bool buildJointBones = false;
  int jointsPerVertex = 4;
  MDistance::Unit distanceUnit = MDistance::kMeters;
  MString mayaFile;
  MString outputFile;
  MString workingDirectory;
  MString sceneDirectory;
  MString sceneBaseName;
  MString zoneName;
  bool exportCameras = true;
  bool exportLights = true;
  bool noTextures = false;
  int jointsPerSkin = -1;
  // The build's: skin weights as a dense table by logical index, without the matrix map.
  bool weightsByLogicalIndex = false;
  int animationQuality = 2;
  bool frameSampling = false;
  MStringArray textureDirectories;
  std::vector<HeartRecord> hearts;
  int currentHeart = -1;
  MString paramFilePath;
  std::vector<LodInfo> lodInfos;
  bool buildDefaultCollideBoxes = true;
  // The flags of each object's first "exportinfo" block of the last parameter file read.
  std::map<std::string, ExportInfo> exportInfos;
  Utils::Ref<JServerHelpers::AnimEpsStack> samplingStack;
  unsigned int positionSamples = 0, rotationSamples = 0, scaleSamples = 0;
  unsigned int positionKeys = 0, rotationKeys = 0, scaleKeys = 0;
  // Shows the walk's progress when set; the caller's.
  HostCommon::ProgressBar* progressBar = nullptr;
  std::vector<ExportedInstance> exportedInstances;
  std::map<std::string, DeferredLodMesh> deferredLodMeshes;
  std::map<std::string, DeferredSkin> deferredSkins;
  J::Concept creatorPackageConcept;
  J::Concept exporterConcept;
  Utils::Ref<JServerHelpers::TextureCreator> textureCreator;

 private:
  // Walks the DAG, handing each visible node to its handler.
  void exportNodes(const J::Zone& zone);
  // Each heart's level-of-detail information and markups, read before the deferred objects.
  void readHeartParameters();
  // Each heart's animation, geometry settings, default collide box and cluster instance, after the deferred
  // objects.
  void finishHearts();
  // The transform's local matrix at the time, evaluated once for the cache.
  const MTransformationMatrix& matrixAt(const MDagPath& path, const MTime& time, MatrixCache& cache);
  unsigned int exportNode(const J::Zone& zone, const MDagPath& path);
  J::Zone createOrFindZone();
  // The shader "nip" of the bone markers, found or made.
  J::Shader nipShader();

  // Whether the last addWedge was refused its vertex.
  bool vertexRefused_ = false;
  float toDistanceUnit(double centimetres) const;
  // Negates z of the translation and z and w of the rotation.
  void convert(MTransformationMatrix& transform) const;
  bool anyDriven(const MFnDependencyNode& transform, const char* const channels[3]) const;
  void collectKeyTimes(const MFnDependencyNode& transform, const char* const channels[3],
                       std::vector<MTime>& times) const;
};
