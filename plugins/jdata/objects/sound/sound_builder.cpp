/*
 * Connects sounds to the editor and also starts the making of sound instances. Creation splits on
 * source and parent: copies and new sounds go through createAsset() with kSoundKind, while a group
 * or a picked point leads to SoundInstanceBuilder. Since such an instance comes back through this
 * builder for its properties, createPropertiesDialog() must recognise both classes. Child concepts
 * are gathered afresh on each call.
 */
#include "sound/sound_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "geom/can_destroy_geom.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jserver/audio_effect.h"
#include "jserver/clip.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "sound/sound_data.h"
#include "sound/sound_item.h"
#include "sound/sound_prop_dlg.h"
#include "sound/sound_visualiser.h"
#include "sound_instance/sound_instance_builder.h"

namespace JEditor {

namespace {

// A sound: a loudspeaker sending waves to the right.
const char* const kSoundXpm[] = {
    "16 16 22 1",
    "  c None",
    ". c #000000",
    "A c #606070",
    "B c #6E6E7E",
    "C c #7C7C8C",
    "D c #8A8A9A",
    "E c #9898A8",
    "F c #A7A7B7",
    "G c #B5B5C5",
    "H c #C3C3D3",
    "I c #D1D1E1",
    "J c #E0E0F0",
    "K c #2060FF",
    "L c #2A6EFF",
    "M c #357CFF",
    "N c #408AFF",
    "O c #4A98FF",
    "P c #55A7FF",
    "Q c #60B5FF",
    "R c #6AC3FF",
    "S c #75D1FF",
    "T c #80E0FF",
    "                ",
    "       .     O  ",
    "      .G.  L  Q ",
    "     .DG. K N  R",
    "  ....DG.  L O R",
    "  .AB.DH. K  O S",
    "  .AB.EH.  M P S",
    "  .AC.EI. K  P S",
    "  .BC.FI.  M P T",
    "  ....FI. L N  T",
    "     .FJ.  M  R ",
    "      .J.    Q  ",
    "       .        ",
    "                ",
    "                ",
    "                ",
};

ClassIcon theSoundIcon(kSoundXpm);

// Leaves out invalid handles and objects that are not persistent, so callers can pass the result
// of a failed lookup without testing it.
void addStored(Utils::Vector<J::Concept>& concepts, const J::Object& object) {
  if (object.valid() && object.isPersistent()) concepts.add(J::Concept(object));
}

// What createAsset() needs to know about sounds: how to make one by name in a database, and how to
// carry the properties of one over to another. The copy goes through a temporary SoundData, so
// what SoundData covers decides what a copied sound keeps.
const AssetKind kSoundKind = {
    [](const char* name, const J::Database& database) -> J::Object { return J::Sound::create(name, database); },
    [](const J::Object& source, const J::Object& made) { SoundData().copy(source, made); }};

}  // namespace

SoundBuilder::SoundBuilder() { registerWithEditor(this); }
SoundBuilder::~SoundBuilder() = default;

QString SoundBuilder::name() { return QStringLiteral("JtSound"); }

Utils::Ref<TreeItem> SoundBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new SoundItem(concept));
}

Utils::Ref<TreeItem> SoundBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new SoundItem(object));
}

QString SoundBuilder::pluralLabel() { return QStringLiteral("Sounds"); }
QString SoundBuilder::label() { return QStringLiteral("Sound"); }
const QPixmap* SoundBuilder::pixmap() { return theSoundIcon.pixmap(); }
bool SoundBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> SoundBuilder::createData() { return Utils::Ref<JObjectData>(new SoundData); }

Utils::Vector<J::Concept> SoundBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  BusyMark busy;
  const J::Sound sound = J::Sound::cast(object);
  // A sound that is not persistent itself shows no children, even if its clips are stored.
  if (!sound.valid() || !sound.isPersistent()) return concepts;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    // Nothing here removes repeats: samples with clips A, B, A add A, B, A, followed by the effect
    // override if that is stored.
    if (sample.valid()) addStored(concepts, J::Clip::find(sample.clipName(), "audio"));
  }
  addStored(concepts, sound.effectOverride());
  return concepts;
}

QString SoundBuilder::detailText(const J::Object&) { return QString(); }
unsigned int SoundBuilder::classType() { return J::Sound::classType(); }

Utils::Ref<Visualiser> SoundBuilder::createVisualiser(VisType type, Visualisee& visualisee) {
  // A new visualiser for each request, given the address of the visualisee rather than a copy.
  return Utils::Ref<Visualiser>(new SoundVisualiser(type, &visualisee));
}

JPropsDlg* SoundBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                bool readOnly) {
  // What the builder makes under a group is a sound instance, which the tool then shows through this
  // builder: it gets its own dialog.
  if (J::SoundInstance::cast(object).valid()) {
    // Without this branch the cast to a sound below would be applied to an object of another
    // class.
    return SoundInstanceBuilder::instance().createPropertiesDialog(object, parent, modal, readOnly);
  }
  return new SoundPropDlg(J::Sound::cast(object), readOnly, label(), pixmap(), parent, "SoundPropDlg", modal, {});
}

J::Object SoundBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // The source is tested first, so a valid source is copied even when the parent is a group. Only
  // a parent whose type is exactly the group class leads to an instance; with neither, a plain new
  // sound is made.
  if (!source.valid() && parent.valid() && parent.type() == J::Group::classType()) {
    // classType() tells the instance builder that the instance is to show a sound.
    return SoundInstanceBuilder::instance().createInstanceInGroup(J::Group::cast(parent), classType());
  }
  return createAsset(this, kSoundKind, source, parent);
}

// Must agree with the group test in createObject(), which is what handles such a parent.
bool SoundBuilder::canCreateUnder(unsigned int parentClassType) { return parentClassType == J::Group::classType(); }
// The parent class is ignored because groups are the only parents that canCreateUnder() accepts.
QString SoundBuilder::createPrefix(unsigned int) { return QStringLiteral("instance of "); }
// After creation under a group the object is a sound instance, which is why the dialog method has
// its own branch for it.
bool SoundBuilder::showPropertiesOnCreate() { return true; }

bool SoundBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  // Uses the rule shared with geometry; `affected` and `reason` are passed through for it to fill.
  return canDestroyGeom(object, affected, reason);
}

// Sounds need no step of their own before they are destroyed.
void SoundBuilder::prepareDestroy(const J::Object&) {}

bool SoundBuilder::canBeInstancedBy(unsigned int instanceClassType) {
  // Sound instances are the only class accepted, which matches what this builder makes in a group
  // or at a picked point.
  return instanceClassType == J::SoundInstance::classType();
}

J::Object SoundBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  // Unlike createObject(), which puts the instance into the given group, this also makes a new
  // group for it at the pick.
  return SoundInstanceBuilder::instance().createGroupAndInstance(pick, group, classType());
}

QString SoundBuilder::pickPointPrefix() { return QStringLiteral("instance of "); }

}  // namespace JEditor
