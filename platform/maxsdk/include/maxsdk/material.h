// Materials of the host's scene: the generic material interface, a standard material with its colours,
// shininess, opacity, self-illumination, sidedness and bitmap maps (sub-maps 1, diffuse, and 2, specular), and
// the Multi/Sub-Object material whose sub-materials faces pick by their material id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/max_types.h"

#define BMTEX_CLASS_ID Class_ID(0x240, 0)

// The texture-coordinate generator of a map: the transform of its coordinates at the time last updated to.
class MAXSDK_API UVGen {
 public:
  virtual ~UVGen();
  virtual void Update(TimeValue time, Interval& valid) = 0;
  virtual void GetUVTransform(Matrix3& transform) = 0;
  virtual Interval GetTimeRange(DWORD flags) = 0;
  virtual BOOL IsAnimated() = 0;
};

class MAXSDK_API Texmap {
 public:
  virtual ~Texmap();
  virtual Class_ID ClassID() = 0;
  // Whether the map's coordinates change over time.
  virtual BOOL IsAnimated() { return FALSE; }
  virtual UVGen* GetTheUVGen() { return nullptr; }
};

class MAXSDK_API BitmapTex : public Texmap {
 public:
  explicit BitmapTex(std::string file) : mapName(std::move(file)) {}
  Class_ID ClassID() override { return BMTEX_CLASS_ID; }
  const char* GetMapName() { return mapName.c_str(); }
  BOOL IsAnimated() override { return uvGen && uvGen->IsAnimated() ? TRUE : FALSE; }
  UVGen* GetTheUVGen() override { return uvGen.get(); }

  std::string mapName;
  std::unique_ptr<UVGen> uvGen;
};

class MAXSDK_API Mtl {
 public:
  virtual ~Mtl();
  virtual Class_ID ClassID() = 0;
  virtual const char* GetName() = 0;
  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int /*i*/) { return nullptr; }
  // The generic reads, for a sub-material number and side.
  virtual Point3 GetAmbient(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Point3(); }
  virtual Point3 GetDiffuse(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Point3(); }
  virtual Point3 GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Point3(); }
  virtual float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.0f; }
  virtual float GetSelfIllum(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.0f; }
  virtual BOOL GetSelfIllumColorOn(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return FALSE; }
  virtual Point3 GetSelfIllumColor(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Point3(); }
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int /*i*/) { return nullptr; }
};

class MAXSDK_API StdMat : public Mtl {
 public:
  Class_ID ClassID() override { return DMTL_CLASS_ID; }
  const char* GetName() override { return name.c_str(); }
  Point3 GetAmbient(int, BOOL) override { return ambient; }
  Point3 GetDiffuse(int, BOOL) override { return diffuse; }
  Point3 GetSpecular(int, BOOL) override { return specular; }
  float GetShininess(int, BOOL) override { return shininess; }
  float GetSelfIllum(int, BOOL) override { return selfIllumAmount; }
  BOOL GetSelfIllumColorOn(int, BOOL) override { return selfIllumColorOn ? TRUE : FALSE; }
  Point3 GetSelfIllumColor(int, BOOL) override { return selfIllumination; }
  Point3 GetAmbient(TimeValue) const { return ambient; }
  Point3 GetDiffuse(TimeValue) const { return diffuse; }
  Point3 GetSpecular(TimeValue) const { return specular; }
  Point3 GetSelfIllumColor(TimeValue) const { return selfIllumination; }
  float GetShininess(TimeValue) const { return shininess; }
  float GetOpacity(TimeValue) const { return opacity; }
  BOOL GetTwoSided() const { return twoSided ? TRUE : FALSE; }
  // Slot 0 ambient, 1 diffuse, 2 specular, as the host numbers a standard material's maps.
  int NumSubTexmaps() override { return 12; }
  Texmap* GetSubTexmap(int i) override;

  std::string name;
  Point3 ambient, diffuse, specular, selfIllumination;
  float shininess = 0.0f;
  float opacity = 1.0f;
  float selfIllumAmount = 0.0f;
  bool selfIllumColorOn = false;
  bool twoSided = false;
  std::unique_ptr<Texmap> diffuseMap;
  std::unique_ptr<Texmap> specularMap;
};

class MAXSDK_API MultiMtl : public Mtl {
 public:
  Class_ID ClassID() override { return MULTI_CLASS_ID; }
  const char* GetName() override { return name.c_str(); }
  int NumSubMtls() override { return static_cast<int>(subMaterials.size()); }
  Mtl* GetSubMtl(int i) override;

  std::string name;
  std::vector<std::unique_ptr<Mtl>> subMaterials;
};
