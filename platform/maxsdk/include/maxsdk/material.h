// Materials of the host's scene: a standard material with its colours, shininess, opacity, sidedness and
// map file names, and the Multi/Sub-Object material whose sub-materials faces pick by their material id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/max_types.h"

class MAXSDK_API Mtl {
 public:
  virtual ~Mtl();
  virtual Class_ID ClassID() = 0;
  virtual const char* GetName() = 0;
  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int /*i*/) { return nullptr; }
};

class MAXSDK_API StdMat : public Mtl {
 public:
  Class_ID ClassID() override { return DMTL_CLASS_ID; }
  const char* GetName() override { return name.c_str(); }
  Point3 GetAmbient(TimeValue) const { return ambient; }
  Point3 GetDiffuse(TimeValue) const { return diffuse; }
  Point3 GetSpecular(TimeValue) const { return specular; }
  Point3 GetSelfIllumColor(TimeValue) const { return selfIllumination; }
  float GetShininess(TimeValue) const { return shininess; }
  float GetOpacity(TimeValue) const { return opacity; }
  BOOL GetTwoSided() const { return twoSided ? TRUE : FALSE; }

  std::string name;
  Point3 ambient, diffuse, specular, selfIllumination;
  float shininess = 0.0f;
  float opacity = 1.0f;
  bool twoSided = false;
  // The file names of the diffuse and specular maps; empty for none.
  std::string diffuseMap;
  std::string specularMap;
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
