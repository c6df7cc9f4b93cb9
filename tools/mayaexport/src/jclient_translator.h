// The exporter's file translator: the settings of one export, and the export run that copies a base database
// into a temporary file beside the output, opens it, hands the open Maya scene to the builder, saves it and
// renames it over the output. Registered with Maya as "jclient"; inside Maya its read and write do nothing.
#pragma once

#include "mayaapi/MDistance.h"
#include "mayaapi/MPxFileTranslator.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MStringArray.h"

namespace HostCommon {
class ProgressBar;
}

class jclientTranslator : public MPxFileTranslator {
 public:
  jclientTranslator() = default;
  ~jclientTranslator() override;

  MStatus reader(const MFileObject& file, const MString& optionsString, FileAccessMode mode) override;
  MStatus writer(const MFileObject& file, const MString& optionsString, FileAccessMode mode) override;
  bool haveReadMethod() const override;
  bool haveWriteMethod() const override;
  MString defaultExtension() const override;
  bool canBeOpened() const override;
  MFileKind identifyFile(const MFileObject& file, const char* buffer, short size) const override;

  // Success, or failure (1) when the output is refused, no base database could be put in place, or the
  // database could not be opened or saved; else the builder's status.
  MStatus exportFile(const MString& workingDirectory, const MString& mayaFile, const MString& outputFile,
                     const MString& options, FileAccessMode mode);

  // A new translator with its defaults, for the registration.
  static MPxFileTranslator* creator();

  void convertCoordinates(bool value) { convertCoordinates_ = value; }
  bool convertCoordinates() const { return convertCoordinates_; }
  void buildJointBones(bool value) { buildJointBones_ = value; }
  bool buildJointBones() const { return buildJointBones_; }
  void jointsPerVertex(int value) { jointsPerVertex_ = value; }
  int jointsPerVertex() const { return jointsPerVertex_; }
  void distanceUnit(MDistance::Unit value) { distanceUnit_ = value; }
  MDistance::Unit distanceUnit() const { return distanceUnit_; }
  // Also records that the name came from the user.
  void baseFileName(const MString& value) {
    baseFileName_ = value;
    baseFileGiven_ = true;
  }
  MString baseFileName() const { return baseFileName_; }
  void baseFileGiven(bool value) { baseFileGiven_ = value; }
  bool baseFileGiven() const { return baseFileGiven_; }
  void frameSampling(bool value) { frameSampling_ = value; }
  bool frameSampling() const { return frameSampling_; }
  void animationQuality(int value) { animationQuality_ = value; }
  int animationQuality() const { return animationQuality_; }
  void textureDirectories(const MStringArray& value) { textureDirectories_ = value; }
  MStringArray textureDirectories() const { return textureDirectories_; }
  void zoneName(const MString& value) { zoneName_ = value; }
  MString zoneName() const { return zoneName_; }
  void exportCameras(bool value) { exportCameras_ = value; }
  bool exportCameras() const { return exportCameras_; }
  void exportLights(bool value) { exportLights_ = value; }
  bool exportLights() const { return exportLights_; }
  void exportTextures(bool value) { exportTextures_ = value; }
  bool exportTextures() const { return exportTextures_; }
  void jointsPerSkin(int value) { jointsPerSkin_ = value; }
  int jointsPerSkin() const { return jointsPerSkin_; }
  // The bar that shows the walk's progress, or null for none; the caller's.
  void progressBar(HostCommon::ProgressBar* bar) { progressBar_ = bar; }

  // The folders where textures are looked for: the given ones, then each of the workspace's root folders with
  // each of its file rules and ".", and last "..".
  MStringArray textureSearchDirectories() const;

 private:
  // Puts the base database into the file: the user's, else the configured one; false when neither copies.
  bool copyBaseFile(const char* file);

  bool convertCoordinates_ = true;
  bool buildJointBones_ = false;
  int jointsPerVertex_ = 4;
  MDistance::Unit distanceUnit_ = MDistance::kMeters;
  MString baseFileName_ = "class.j";
  bool baseFileGiven_ = false;
  bool frameSampling_ = false;
  int animationQuality_ = 2;
  MStringArray textureDirectories_;
  MString zoneName_ = "tempZone";
  bool exportCameras_ = true;
  bool exportLights_ = true;
  bool exportTextures_ = true;
  int jointsPerSkin_ = -1;
  HostCommon::ProgressBar* progressBar_ = nullptr;
};
