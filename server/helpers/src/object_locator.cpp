/*
 * Translates between three ways of naming an engine class, its numeric class type, its kernel
 * class name and its type name, and finds named objects by any of them. One record per class is
 * shared by three trees, one for each key, filled once in the constructor. Searches by class type
 * or type name are first turned into a kernel class name, and the object is then reached through
 * the concept whose label is built from that name and the object's name.
 */
#include "jserverhelpers/object_locator.h"

#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/font.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jutils/avl_tree.h"
#include "concept_label.h"

namespace JServerHelpers {

namespace {

bool hasText(const char* text) { return text && *text; }

// Null is treated as empty text, so lookups by type name may be passed null.
Utils::String lowerCase(const char* text) {
  Utils::String lowered(text ? text : "");
  lowered.toLower();
  return lowered;
}

}  // namespace

// The record copies nothing back to the tables: all three trees refer to it, so one lookup by any
// key yields the other two names.
TypeRecord::TypeRecord(uint32_t type, const char* kernel, const char* name)
    : classType(type), kernelClass(kernel), typeName(name) {}

TypeRecord::~TypeRecord() = default;

// Lookups that find no record give an empty string or 0 rather than an error, and the searches
// turn that into an invalid object.
class ObjectLocatorImpl : public ObjectLocator {
 public:
  ObjectLocatorImpl();
  ~ObjectLocatorImpl() override;

  // The kernel name is a temporary string that lives until the whole call has returned. For
  // example "shader" becomes "JtSurface", and the search goes on with that; an unknown type name
  // becomes empty text, which findByKernelClass rejects.
  J::Object findByTypeName(const char* typeName, const char* objectName) override {
    return findByKernelClass(kernelClassOfTypeName(typeName), objectName);
  }
  J::Object findByClassType(unsigned int classType, const char* objectName) override {
    return findByKernelClass(kernelClassOfClassType(classType), objectName);
  }
  J::Object findByKernelClass(const char* kernelClass, const char* objectName) override;
  Utils::String typeNameOfClassType(unsigned int classType) override {
    const Record* found = byClassType_.find(classType);
    return found ? (*found)->typeName : Utils::String();
  }
  Utils::String kernelClassOfClassType(unsigned int classType) override {
    const Record* found = byClassType_.find(classType);
    return found ? (*found)->kernelClass : Utils::String();
  }
  // 0 stands for an unknown class, so no row should have 0 as its class type.
  unsigned int classTypeOfKernelClass(const char* kernelClass) override {
    const Record* found = byKernelClass(kernelClass);
    return found ? (*found)->classType : 0;
  }
  Utils::String typeNameOfKernelClass(const char* kernelClass) override {
    const Record* found = byKernelClass(kernelClass);
    return found ? (*found)->typeName : Utils::String();
  }
  // Type names are matched without regard to case: "TEXTURE" and "Texture" both lead to
  // "JtTexture".
  Utils::String kernelClassOfTypeName(const char* typeName) override {
    const Record* found = byTypeName_.find(lowerCase(typeName));
    return found ? (*found)->kernelClass : Utils::String();
  }
  unsigned int classTypeOfTypeName(const char* typeName) override {
    const Record* found = byTypeName_.find(lowerCase(typeName));
    return found ? (*found)->classType : 0;
  }

 private:
  using Record = Utils::Ref<TypeRecord>;

  void add(uint32_t classType, const char* kernelClass, const char* typeName);
  // Unlike type names, the kernel name is looked up as spelled, without lowering. The pointer
  // refers into the tree, not to a copy.
  const Record* byKernelClass(const char* kernelClass) const {
    return byKernelClass_.find(Utils::String(kernelClass ? kernelClass : ""));
  }

  Utils::AVLTree<unsigned int, Record> byClassType_;
  Utils::AVLTree<Utils::String, Record> byKernelClass_;
  Utils::AVLTree<Utils::String, Record> byTypeName_;
};

// The kernel name cannot be derived from the type name by adding "Jt": Zone is "JtCell", Instance
// is "JtBody", Group is "JtMover" and Camera is "JtCameraInstance". A new class needs its own row
// here to be found by class type or type name.
ObjectLocatorImpl::ObjectLocatorImpl() {
  const struct {
    unsigned int classType;
    const char* kernelClass;
    const char* typeName;
  } rows[] = {
      {J::Concept::classType(), "JtConcept", "Concept"},
      {J::Font::classType(), "JtFont", "Font"},
      {J::FxClassSequence::classType(), "JtFxClassSequence", "FxClassSequence"},
      {J::FxClassParticle::classType(), "JtFxClassParticle", "FxClassParticle"},
      {J::Clip::classType(), "JtClip", "Clip"},
      {J::Bitmap::classType(), "JtBitmap", "Bitmap"},
      {J::Environment::classType(), "JtEnvironment", "Environment"},
      {J::Zone::classType(), "JtCell", "Zone"},
      {J::LodHolder::classType(), "JtLodHolder", "LodHolder"},
      {J::Transition::classType(), "JtTransition", "Transition"},
      {J::Mesh::classType(), "JtMesh", "Mesh"},
      {J::Skin::classType(), "JtSkin", "Skin"},
      {J::Sound::classType(), "JtSound", "Sound"},
      {J::Cluster::classType(), "JtCluster", "Cluster"},
      {J::Texture::classType(), "JtTexture", "Texture"},
      {J::FrameTexture::classType(), "JtFrameTexture", "FrameTexture"},
      {J::CameraTexture::classType(), "JtCameraTexture", "CameraTexture"},
      {J::Shader::classType(), "JtSurface", "Shader"},
      {J::Instance::classType(), "JtBody", "Instance"},
      {J::Group::classType(), "JtMover", "Group"},
      {J::FxSourceCuboid::classType(), "JtFxSourceCuboid", "FxSourceCuboid"},
      {J::FxInstance::classType(), "JtFxInstance", "FxInstance"},
      {J::Camera::classType(), "JtCameraInstance", "Camera"},
      {J::Microphone::classType(), "JtMicrophone", "Microphone"},
      {J::Light::classType(), "JtLight", "Light"},
      {J::ClusterInstance::classType(), "JtClusterInstance", "ClusterInstance"},
      {J::TransitionInstance::classType(), "JtTransitionInstance", "TransitionInstance"},
      {J::SoundInstance::classType(), "JtSoundInstance", "SoundInstance"},
      {J::Portal::classType(), "JtPortal", "Portal"},
      {J::PortalInstance::classType(), "JtPortalInstance", "PortalInstance"},
      {J::Region::classType(), "JtRegion", "Region"},
      {J::Animation::classType(), "JtAnimation", "Animation"},
      {J::AnimationBundle::classType(), "JtAnimationBundle", "AnimationBundle"},
      {J::SimpleSound::classType(), "JtSimpleSound", "SimpleSound"},
      {J::AudioEffect::classType(), "JtAudioEffect", "AudioEffect"},
      {J::IntersectionMesh::classType(), "JtIntersectionMesh", "IntersectionMesh"},
  };
  for (const auto& row : rows) add(row.classType, row.kernelClass, row.typeName);
}

ObjectLocatorImpl::~ObjectLocatorImpl() {
  byTypeName_.clear();
  byKernelClass_.clear();
  byClassType_.clear();
}

// Files one record under its three keys; the type name's key is lowered to agree with the lookups,
// while the record keeps the original spelling for callers.
void ObjectLocatorImpl::add(uint32_t classType, const char* kernelClass, const char* typeName) {
  const Record record(new TypeRecord(classType, kernelClass, typeName));
  byClassType_.insert(classType, record);
  byKernelClass_.insert(record->kernelClass, record);
  byTypeName_.insert(lowerCase(typeName), record);
}

// The kernel name is not checked against the table, so a class without a row can still be searched
// for here. Empty or null names and a label without a concept all give an invalid object.
J::Object ObjectLocatorImpl::findByKernelClass(const char* kernelClass, const char* objectName) {
  if (!hasText(kernelClass) || !hasText(objectName)) return J::Object();
  const J::Concept concept = J::Concept::find(objectConceptLabel(kernelClass, objectName));
  return concept.valid() ? concept.object() : J::Object();
}

// Built on the first call, with initialisation that the language guards against concurrent first
// calls, and never deleted, so the pointer stays good until the process ends.
ObjectLocator* ObjectLocator::instance() {
  static ObjectLocator* const theLocator = new ObjectLocatorImpl;
  return theLocator;
}

}  // namespace JServerHelpers
