// The object-item builders as the plug-in files them, one row of the table per engine class: the name key,
// the labels, the asset flag, the class type, the optional interfaces the builder adds, and the type label and
// object name of its properties dialog; each found by its name key, its class type and an object of its
// class, with one icon that its rows show too.
#include <QtGui/QPixmap>

#include <functional>

#include "geometry_fixtures.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/tree_item.h"
#include "jserver/animation.h"
#include "jserver/audio_effect.h"
#include "jserver/bitmap.h"
#include "jserver/camera.h"
#include "jserver/clip.h"
#include "jserver/cluster_instance.h"
#include "jserver/environment.h"
#include "jserver/font.h"
#include "jserver/fx_class.h"
#include "jserver/fx_instance.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "jserver/playback.h"
#include "jserver/portal.h"
#include "jserver/region.h"
#include "jserver/shader.h"
#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "jserver/texture.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// One expected builder. The members are filled in order by aggregate initialisation, so a new
// member in the middle shifts the values of every row, whereas one at the end with a default, like
// snapshot, leaves existing rows as they are.
struct BuilderRow {
  // The key may differ from the label, as with JtMover for Group and JtSurface for Shader, so
  // neither can be derived from the other.
  const char* nameKey;
  const char* label;
  const char* pluralLabel;
  bool asset;
  // A pointer to the function and not its result: the table is built during static initialisation,
  // and the class type is asked for only when the test reaches the row.
  unsigned int (*classType)();
  // The optional interfaces, in the order mixinsOf lists them.
  QStringList mixins;
  // The dialog's type label (its caption's start) and object name; empty for a class without a dialog.
  const char* dialogType;
  const char* dialogName;
  // An object of the class in the sample database.
  std::function<J::Object()> sample;
  // Whether the class has a property snapshot.
  bool snapshot = true;
};

// Looks the database up through the plinth group on each call, so the sample must be open before a
// row's sample function runs.
J::Database sampleDatabase() { return J::Database::find(J::Group::find("plinth")); }

// The sample database's clip of that name, made once.
J::Clip rowClip(const char* name) {
  // Looking for the clip first lets a row ask for the same name again without making a second
  // clip.
  const J::Clip found = J::Clip::find(name, nullptr);
  return found.valid() ? found : J::Clip::create(name, "image/png", sampleDatabase());
}

// The interfaces are separate base classes that a builder may add, so each is probed with a
// dynamic_cast on the builder pointer. The result is compared with a row as an ordered list: a row
// must name its interfaces in the order of these tests, for example Geom before CloneAsset as in
// the light's row, or the comparison fails even with the right set.
QStringList mixinsOf(JEditor::JObjectItemBuilder* builder) {
  QStringList found;
  if (dynamic_cast<JEditor::JOIBProperties*>(builder)) found.append("Properties");
  if (dynamic_cast<JEditor::JOIBCreateObject*>(builder)) found.append("CreateObject");
  if (dynamic_cast<JEditor::JOIBMaxScript*>(builder)) found.append("MaxScript");
  if (dynamic_cast<JEditor::JOIBCreateAtPickPoint*>(builder)) found.append("CreateAtPickPoint");
  if (dynamic_cast<JEditor::JOIBGeom*>(builder)) found.append("Geom");
  if (dynamic_cast<JEditor::JOIBCustomWarehouse*>(builder)) found.append("CustomWarehouse");
  if (dynamic_cast<JEditor::JOIBCloneAsset*>(builder)) found.append("CloneAsset");
  return found;
}

// A cluster and a cluster instance of it in the sample's plinth, made on first use.
J::Cluster sampleCluster() {
  // The cluster row and the cluster instance row both come through here. Whichever runs first
  // creates frame, and the other finds it.
  const J::Cluster found = J::Cluster::find("frame");
  return found.valid() ? found : J::Cluster::create("frame", J::Group::find("plinth").database());
}

// Ties the instance to the shared cluster from sampleCluster and places it in plinth, in plinth's
// own database. It needs the sample open, since plinth is used without a check.
J::ClusterInstance sampleClusterInstance() {
  const J::ClusterInstance found = J::ClusterInstance::find("rig");
  const J::Group plinth = J::Group::find("plinth");
  return found.valid() ? found : J::ClusterInstance::create("rig", sampleCluster(), plinth, plinth.database());
}

// The database the sample's objects are in, for the rows of classes the sample lacks.
J::Database sample() { return J::Database::find(J::Group::find("plinth")); }

// The table is the whole expectation, so a builder that gains an interface, a dialog or a snapshot
// needs its row changed too. The lambdas capture nothing and run only inside the test, after the
// sample is open; some find an object the sample already has, others create one for their row.
const BuilderRow kRows[] = {
    {"JtMover", "Group", "Groups", false, &J::Group::classType,
     {"Properties", "CreateObject", "MaxScript", "CreateAtPickPoint"}, "Group", "GroupPropDlg",
     [] { return J::Object(J::Group::find("plinth")); }},
    {"JtCameraInstance", "Camera", "Cameras", false, &J::Camera::classType,
     {"Properties", "CreateObject", "MaxScript", "CreateAtPickPoint"}, "Camera", "CameraPropDlg",
     [] { return J::Object(J::Camera::find("camera")); }},
    {"JtRegion", "Region", "Regions", true, &J::Region::classType,
     {"Properties", "CreateObject", "CreateAtPickPoint", "Geom", "CloneAsset"}, "Region", "RegionPropDlg",
     [] {
       // Found again by name if it exists, otherwise made as a box from 0 to 1 on each axis in the
       // sample's database.
       const J::Region made = J::Region::find("row region");
       if (made.valid()) return J::Object(made);
       return J::Object(J::Region::create("row region", Maths::Box3f(0, 0, 0, 1, 1, 1),
                                          J::Database::find(J::Group::find("plinth"))));
     }},
    {"JtLight", "Light", "Lights", true, &J::Light::classType,
     {"Properties", "CreateObject", "MaxScript", "CreateAtPickPoint", "Geom", "CloneAsset"}, "Light", "LightPropDlg",
     [] { return J::Object(J::Light::find("lamp")); }},
    {"JtEnvironment", "Environment", "Environments", true, &J::Environment::classType,
     {"Properties", "CreateObject"}, "Environment", "EnvPropDlg",
     [] { return J::Object(J::Environment::find("hall air")); }},
    {"JtSound", "Sound", "Sounds", true, &J::Sound::classType,
     {"Properties", "CreateObject", "CreateAtPickPoint", "Geom"}, "Sound", "SoundPropDlg",
     [] { return J::Object(J::Sound::create("row sound")); }},
    {"JtSoundInstance", "SoundInstance", "SoundInstances", false, &J::SoundInstance::classType,
     {"Properties", "CreateObject"}, "SoundInstance", "SoundInstancePropDlg",
     [] { return J::Object(J::SoundInstance::create("row sound instance", J::Sound::create("row instance sound"),
                                                    J::Group::find("plinth"))); }},
    {"JtCluster", "Cluster", "Clusters", true, &J::Cluster::classType, {"Properties", "Geom"}, "Cluster",
     "ClusterPropDlg", [] { return J::Object(sampleCluster()); }},
    {"JtClusterInstance", "ClusterInstance", "ClusterInstances", false, &J::ClusterInstance::classType,
     {"Properties", "CreateObject", "CreateAtPickPoint"}, "ClusterInstance", "ClusterInstancePropDlg",
     [] { return J::Object(sampleClusterInstance()); }},
    {"JtPortalInstance", "PortalInstance", "PortalInstances", false, &J::PortalInstance::classType, {"Properties"},
     "PortalInstance", "PortalInstancePropDlg", [] { return J::Object(J::PortalInstance::find("hall door")); }},
    {"JtPortal", "Portal", "Portals", true, &J::Portal::classType, {"Properties", "Geom"}, "Portal", "PortalPropDlg",
     [] { return J::Object(J::Portal::find("door")); }},
    {"JtTransition", "Transition", "Transitions", true, &J::Transition::classType, {"Properties", "Geom"},
     "Transition", "TransitionPropDlg",
     [] { return J::Object(transitionOfOneMesh(sample(), "row transition", "row transition level", 1)); }},
    {"JtSkin", "Skin", "Skins", true, &J::Skin::classType, {"Properties", "Geom"}, "Skin", "SkinPropDlg",
     [] { return J::Object(skinOfShaders(sample(), "row skin", {})); }},
    {"JtLodHolder", "LodHolder", "LodHolders", true, &J::LodHolder::classType, {"Properties", "Geom"}, "LodHolder",
     "LodPropDlg", [] { return J::Object(J::LodHolder::create("row holder", sample())); }},
    {"JtMesh", "Mesh", "Meshes", true, &J::Mesh::classType, {"Properties", "Geom"}, "Mesh", "MeshPropDlg",
     [] { return J::Object(J::Mesh::find("CRATE")); }},
    {"JtIntersectionMesh", "IntersectionMesh", "IntersectionMeshes", true, &J::IntersectionMesh::classType,
     {"Properties", "Geom"}, "IntersectionMesh", "IMeshPropDlg",
     [] { return J::Object(J::IntersectionMesh::create("hull", J::Database::find(J::Mesh::find("CRATE")))); }},
    {"JtSurface", "Shader", "Shaders", true, &J::Shader::classType, {"Properties"}, "Shader", "ShaderPropDlg",
     [] { return J::Object(J::Shader::find("CRATE")); }},
    {"JtFrameTexture", "FrameTexture", "FrameTextures", true, &J::FrameTexture::classType, {"Properties"},
     "FrameTexture", "FrameTexturePropDlg", [] {
       // The frame texture is built on a texture the sample already has and is put in the same
       // database as that texture.
       const J::Texture planks = J::Texture::find("PLANKS");
       return J::Object(J::FrameTexture::create("FLAMES", planks, 2, 2, J::Database::find(planks)));
     }},
    {"JtFxSourceCuboid", "FxSourceCuboid", "FxSourceCuboids", true, &J::FxSourceCuboid::classType,
     {"Properties", "CreateObject", "CreateAtPickPoint", "Geom"}, "FxSourceCuboid", "FXSCPropDlg",
     [] { return J::Object(J::FxSourceCuboid::create("spray")); }},
    {"JtFxInstance", "FxInstance", "FxInstances", false, &J::FxInstance::classType, {"Properties", "CreateObject"},
     "FxInstance", "FXInstancePropDlg",
     [] {
       // An instance needs a source to show. This one has its own name, apart from the spray
       // source that the FxSourceCuboid row creates.
       const J::FxSourceCuboid shown = J::FxSourceCuboid::create("jet source");
       return J::Object(J::FxInstance::create("jet", shown, J::Group::find("plinth")));
     }},
    {"JtClip", "Clip", "Clips", true, &J::Clip::classType, {"CustomWarehouse"}, "", "",
     [] { return J::Object(rowClip("row clip")); }, false},
    {"JtTexture", "Texture", "Textures", true, &J::Texture::classType, {"CustomWarehouse"}, "", "",
     [] { return J::Object(J::Texture::create("row texture", 1, sampleDatabase())); }, false},
    {"JtAnimationBundle", "AnimationBundle", "AnimationBundles", true, &J::AnimationBundle::classType, {}, "", "",
     [] { return J::Object(J::AnimationBundle::create("row bundle", sampleDatabase())); }, false},
    {"JtFont", "Font", "Fonts", true, &J::Font::classType, {}, "", "",
     [] { return J::Object(J::Font::create("row font", sampleDatabase())); }, false},
    {"JtBitmap", "Bitmap", "Bitmaps", true, &J::Bitmap::classType, {}, "", "",
     [] { return J::Object(J::Bitmap::create("row bitmap", rowClip("row bitmap clip"), sampleDatabase())); }, false},
    {"JtAnimation", "Animation", "Animations", true, &J::Animation::classType, {"Properties", "CustomWarehouse"},
     "Animation", "AnimationPropDlg",
     [] { return J::Object(J::Animation::create("row animation", J::Database::find(J::Group::find("plinth")))); },
     false},
    {"JtSimpleSound", "SimpleSound", "SimpleSounds", true, &J::SimpleSound::classType, {"Properties", "CreateObject"},
     "SimpleSound", "SimpleSoundPropDlg", [] { return J::Object(J::SimpleSound::create("row simple sound")); }},
    {"JtMicrophone", "Microphone", "Microphones", false, &J::Microphone::classType,
     {"Properties", "CreateObject", "CreateAtPickPoint"}, "Microphone", "MicrophonePropDlg",
     [] { return J::Object(J::Microphone::create("row microphone", J::Group::find("plinth"))); }},
    {"JtAudioEffect", "AudioEffect", "AudioEffects", true, &J::AudioEffect::classType, {"Properties", "CreateObject"},
     "AudioEffect", "AudioEffectPropDlg", [] { return J::Object(J::AudioEffect::create("row audio effect")); }},
    {"JtFxClassSequence", "FxClassSequence", "FxClassSequences", true, &J::FxClassSequence::classType,
     {"Properties", "CreateObject"}, "FxClassSequence", "FXCSeqPropDlg",
     [] { return J::Object(J::FxClassSequence::create("row sequence", sample())); }},
    {"JtFxClassParticle", "FxClassParticle", "FxClassParticles", true, &J::FxClassParticle::classType,
     {"Properties", "CreateObject"}, "FxClassParticle", "FXCPPropDlg",
     [] { return J::Object(J::FxClassParticle::create("row particle", sample())); }},
};

using ObjectBuilders = SceneTree;

// Walks the table once, checking the builder alone first, then with an object of its class, then
// its dialog. The ASSERT checks guard pointers and objects used afterwards and end the whole test,
// so later rows are not looked at; a failed EXPECT is reported and the loop goes on.
TEST_F(ObjectBuilders, EachBuilderAnswersItsRowAndIsFoundByNameClassAndObject) {
  ASSERT_TRUE(openSample().valid());
  for (const BuilderRow& row : kRows) {
    // Adds the name key to each failure message, since all rows share the same checks.
    SCOPED_TRACE(row.nameKey);
    // The pointer found by name is the reference for the row: the lookups by class type and by
    // object must give this same builder, not just an equal one.
    JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QString::fromUtf8(row.nameKey));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->type(), "vesk/core/jdata/jobjectitem");
    EXPECT_EQ(builder->name(), row.nameKey);
    EXPECT_EQ(builder->label(), row.label);
    EXPECT_EQ(builder->pluralLabel(), row.pluralLabel);
    EXPECT_EQ(builder->isAsset(), row.asset);
    EXPECT_EQ(builder->classType(), row.classType());
    // Catches an interface that is extra as well as one that is missing. The shader row, for
    // instance, allows Properties and nothing else.
    EXPECT_EQ(mixinsOf(builder), row.mixins);
    EXPECT_EQ(JEditor::findObjectItemBuilder(row.classType()), builder);

    // Called once per row, because several of these functions create a new object on every call.
    const J::Object object = row.sample();
    ASSERT_TRUE(object.valid());
    EXPECT_EQ(JEditor::findObjectItemBuilder(object), builder);
    // Independent of the dialog: the animation row has a properties dialog but expects no
    // snapshot.
    EXPECT_EQ(bool(builder->createData()), row.snapshot) << "a snapshot for undo";

    const QPixmap* icon = builder->pixmap();
    ASSERT_NE(icon, nullptr);
    // The icon's size is checked in pixels, 16 by 16.
    EXPECT_EQ(icon->size(), QSize(16, 16));
    // Compares addresses, so a builder that made a new pixmap on each call would fail even if the
    // picture were the same. The row item below is held to the same pointer.
    EXPECT_EQ(builder->pixmap(), icon) << "built once";
    const Utils::Ref<JEditor::TreeItem> item = builder->createConceptItem(object);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->pixmap(), icon) << "the rows show the builder's icon";
    // The type text of a tree row is the builder's singular label, so the row for JtSurface reads
    // Shader.
    EXPECT_EQ(item->typeText(), row.label);

    auto* properties = dynamic_cast<JEditor::JOIBProperties*>(builder);
    // Rows without the Properties interface, such as clips, textures and fonts, leave their two
    // dialog strings empty and end here. The interface list was already compared above, so a
    // builder that lost its dialog does not slip through by being skipped.
    if (!properties) continue;
    // The dialog is created but not shown, and its object and read-only state are read back below.
    JEditor::JPropsDlg* dialog = properties->createPropertiesDialog(object, nullptr, false, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), row.dialogName);
    // Only the start of the caption is compared, so whatever follows the type label does not
    // matter; on failure the full title is printed.
    EXPECT_TRUE(dialog->windowTitle().startsWith(QString::fromUtf8(row.dialogType))) << dialog->windowTitle();
    EXPECT_TRUE(dialog->readOnly());
    EXPECT_EQ(dialog->object(), object);
    // The test deletes the dialog itself, so none is left over when the next row creates its own.
    delete dialog;
  }
}

}  // namespace
}  // namespace JDataTest
