// The File Export entry "J XML": a wizard chooses object types, databases, a creator package and the output
// file, and the chosen objects of every open scene-data file go into one JML document. Each step packs one
// group of types; whether the packer also packs what an object refers to carries over from step to step.
#pragma once

#include "jemanager/file_exporter.h"

namespace JServerHelpers {
class JXmlPacker;
}

namespace J {
class Instance;
}

namespace JEditor {

class JXmlEWImpl;

class JXmlExporter : public FileExporter {
  Q_OBJECT

 public:
  // The plug-in's one instance, filed with the editor when it is made.
  static JXmlExporter* instance();

  JXmlExporter();

  QString name() override;
  QString title() override;
  void doExport() override;

  // Packs the types the wizard ticked, in the fixed order of the steps.
  static void packChosen(JServerHelpers::JXmlPacker& packer, const JXmlEWImpl& wizard);
  static void packEnvironments(JServerHelpers::JXmlPacker& packer);
  static void packShaders(JServerHelpers::JXmlPacker& packer);
  static void packFxAssets(JServerHelpers::JXmlPacker& packer);
  static void packFxPlacements(JServerHelpers::JXmlPacker& packer);
  static void packLightAssets(JServerHelpers::JXmlPacker& packer);
  static void packLightPlacements(JServerHelpers::JXmlPacker& packer);
  // The audio effects with the flag as it stands, then the simple sounds and sounds packing their clips or not.
  static void packSoundAssets(JServerHelpers::JXmlPacker& packer, bool withClips);
  static void packSoundPlacements(JServerHelpers::JXmlPacker& packer);
  static void packCameraPlacements(JServerHelpers::JXmlPacker& packer);
  static void packOtherPlacements(JServerHelpers::JXmlPacker& packer);

  // Every object of the class in the open databases, by concept name; nothing for a class without a handler.
  static void packAllOfType(JServerHelpers::JXmlPacker& packer, unsigned int classType);
  // The instances of the class whose geometry is exactly of the geometry class, each after its zone and
  // groups, without what they refer to.
  static void packPlacements(JServerHelpers::JXmlPacker& packer, unsigned int instanceType, unsigned int geomType);
  // The same for every instance of the class, whatever its geometry.
  static void packInstancesOfType(JServerHelpers::JXmlPacker& packer, unsigned int classType);
  // The instance's zone, then its groups from the one below the zone's root down to its own, alone.
  static void packZoneAndGroups(JServerHelpers::JXmlPacker& packer, const J::Instance& instance);
};

}  // namespace JEditor
