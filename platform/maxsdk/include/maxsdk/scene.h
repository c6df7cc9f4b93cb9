// The host's scene as a plug-in sees it: the node "Scene Root" over the top-level nodes, in the host's
// frame (Z up, metres, 160 ticks a frame), with the scene's file properties and map directories. The host
// builds it from a scene file; tests build it in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/interface.h"
#include "maxsdk/mesh.h"

namespace MaxHost {

// An object of a class given by its super class and class identifier, with nothing more to tell; empty
// nodes hold a Dummy helper of this kind.
class MAXSDK_API PlainObject : public Object {
 public:
  PlainObject(SClass_ID superClass, Class_ID classId) : superClass_(superClass), classId_(classId) {}
  SClass_ID SuperClassID() override { return superClass_; }
  Class_ID ClassID() override { return classId_; }

 private:
  SClass_ID superClass_;
  Class_ID classId_;
};

// The geometry of a node as the file gives it: polygons of any size over shared vertices, with a normal, a
// texture vertex and a colour per vertex where the file has them. It converts to a triangle object, each
// polygon a fan of triangles from its first corner, whose specified normals are the file's.
class MAXSDK_API PolyMeshObject : public Object {
 public:
  struct Polygon {
    std::vector<DWORD> corners;
    MtlID materialId = 0;
    DWORD smoothingGroups = 0;
  };

  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
  // The class of an editable polygon mesh.
  Class_ID ClassID() override { return Class_ID(0x1BF8338D, 0x192F6098); }
  int CanConvertToType(Class_ID type) override { return type == TRIOBJ_CLASS_ID; }
  // A new TriObject, which the caller deletes with DeleteMe.
  Object* ConvertToType(TimeValue time, Class_ID type) override;

  std::vector<Point3> vertices;
  std::vector<Point3> normals;          // one per vertex, or none
  std::vector<Point3> textureVertices;  // one per vertex, or none
  std::vector<Point3> colours;          // one per vertex, or none
  std::vector<float> alphas;            // one per vertex, or none
  std::vector<Polygon> polygons;
};

// The Dummy helper that stands for an empty node.
MAXSDK_API std::unique_ptr<Object> makeDummy();

class MAXSDK_API SceneNode : public INode {
 public:
  SceneNode(std::string name, SceneNode* parent);
  ~SceneNode() override;

  const char* GetName() override { return name_.c_str(); }
  int IsRootNode() override { return parent_ == nullptr; }
  INode* GetParentNode() override { return parent_; }
  int NumberOfChildren() override { return static_cast<int>(children_.size()); }
  INode* GetChildNode(int i) override;
  Matrix3 GetNodeTM(TimeValue time, Interval* valid = nullptr) override;
  Matrix3 GetObjTMAfterWSM(TimeValue time, Interval* valid = nullptr) override;
  const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) override;
  Object* GetObjectRef() override { return object_.get(); }
  void GetUserPropBuffer(TSTR& buffer) override { buffer = userProperties_; }
  Mtl* GetMtl() override { return material_.get(); }
  // The controller set, or else a position-rotation-scale controller without keys resting at the local
  // transform.
  Control* GetTMController() override;
  INode* GetTarget() override { return target_; }
  Interval GetTimeRange(DWORD flags) override;

  // Building: the transform relative to the parent, the object's offset from the node, the object and the
  // property text.
  void setLocalTransform(const Matrix3& transform) { local_ = transform; }
  const Matrix3& localTransform() const { return local_; }
  // The controller of the transform: once set (null for none), the node's transform relative to its parent
  // at a time is the controller's.
  void setTMController(std::unique_ptr<Control> controller);
  void setTarget(INode* target) { target_ = target; }
  void setObjectOffset(const Matrix3& offset) { objectOffset_ = offset; }
  void setObject(std::unique_ptr<Object> object);
  // An object that other nodes instance too.
  void setSharedObject(std::shared_ptr<Object> object) { object_ = std::move(object); }
  const std::shared_ptr<Object>& sharedObject() const { return object_; }
  void setUserProperties(std::string text) { userProperties_ = std::move(text); }
  void setMaterial(std::unique_ptr<Mtl> material) { material_ = std::move(material); }
  // A material that other nodes use too.
  void setSharedMaterial(std::shared_ptr<Mtl> material) { material_ = std::move(material); }
  // A new child after the others.
  SceneNode& addChild(std::string name);
  // Moves every child of this node under `node`, in order, keeping their world transforms.
  void moveChildrenTo(SceneNode& node);
  SceneNode* parent() const { return parent_; }

 private:
  Matrix3 localAt(TimeValue time);

  std::string name_;
  SceneNode* parent_;
  std::vector<std::unique_ptr<SceneNode>> children_;
  Matrix3 local_;
  std::unique_ptr<Control> controller_;
  bool controllerSet_ = false;
  INode* target_ = nullptr;
  Matrix3 objectOffset_;
  std::shared_ptr<Object> object_;
  ObjectState state_;
  std::string userProperties_;
  std::shared_ptr<Mtl> material_;
};

class MAXSDK_API Scene : public Interface {
 public:
  Scene();
  ~Scene() override;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  SceneNode& root() { return root_; }
  void setFrameRate(int framesPerSecond) { frameRate_ = framesPerSecond; }
  int frameRate() const { return frameRate_; }
  void addMapDirectory(std::string directory);
  // User-defined file properties (PROPSET_USERDEFINED); a property of the same name is replaced.
  void setTextProperty(const std::string& name, const std::string& text);
  void setIntProperty(const std::string& name, int value);
  void setFloatProperty(const std::string& name, double value);
  void setBoolProperty(const std::string& name, bool value);
  // Links the top-level nodes under a new top-level Dummy of that name.
  void linkTopLevelUnder(const std::string& name);
  // The scene whose frame rate GetFrameRate gives: the one last made current that still lives.
  void makeCurrent();
  static Scene* current();

  INode* GetRootNode() override { return &root_; }
  HWND GetMAXHWnd() override;
  TimeValue GetTime() override { return 0; }
  Interval GetAnimRange() override { return animationRange_; }
  void setAnimRange(const Interval& range) { animationRange_ = range; }
  BOOL ProgressStart(const char* title, BOOL showBar, LPTHREAD_START_ROUTINE worker, void* argument) override;
  void ProgressUpdate(int percent, BOOL showPercent = TRUE, const char* title = nullptr) override;
  void ProgressEnd() override;
  BOOL GetCancel() override;
  void SetCancel(BOOL cancel) override;
  // The host counts the calls of each form (MaxHost::hostCalls).
  int GetMapDirCount(int kind) override;
  const char* GetMapDir(int i, int kind) override;
  int GetMapDirCount() override;
  const char* GetMapDir(int i) override;
  int GetNumProperties(int propertySet) override;
  int FindProperty(int propertySet, const PROPSPEC* name) override;
  const PROPVARIANT* GetPropertyVariant(int propertySet, int index) override;
  TSTR& GetCurFileName() override { return fileName_; }
  TSTR& GetCurFilePath() override { return filePath_; }
  // The file the scene was read from; its name is what follows the path's last separator.
  void setFilePath(const std::string& path);

 private:
  struct Property;

  Property& property(const std::string& name);

  SceneNode root_;
  int frameRate_ = 30;
  Interval animationRange_;
  std::vector<std::string> mapDirectories_;
  std::vector<std::unique_ptr<Property>> properties_;
  std::string filePath_;
  std::string fileName_;
};

}  // namespace MaxHost
