/*
 * Connects sound instances to the editor: the constructor registers the builder, and the factory
 * methods then hand out tree rows, the property snapshot, the visualiser and the properties
 * dialog. Creation takes one of two paths. A valid source is copied here, with its sound and group
 * passed to the engine and the other recorded properties carried over by a snapshot. Without a
 * source, and for a pick in the 3-D screen, shared instance helpers do the work, given a list of
 * builders for the sound classes on offer and makeSoundInstance as the function that calls the
 * engine.
 */
#include "sound_instance/sound_instance_builder.h"

#include "common/class_icon.h"
#include "instance/instance_creation.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jemanager/plugin_tool.h"
#include "jserver/sound_instance.h"
#include "sound_instance/sound_instance_data.h"
#include "sound_instance/sound_instance_item.h"
#include "sound_instance/sound_instance_prop_dlg.h"

namespace JEditor {

namespace {

// A sound instance: a loudspeaker on its group's stand, sending waves to the right.
const char* const kSoundInstanceXpm[] = {
    "16 16 51 1",
    "  c None",
    ". c #000000",
    "A c #606070",
    "B c #656575",
    "C c #6B6B7B",
    "D c #707080",
    "E c #767686",
    "F c #7B7B8B",
    "G c #818191",
    "H c #868696",
    "I c #8C8C9C",
    "J c #9292A2",
    "K c #9797A7",
    "L c #9D9DAD",
    "M c #A2A2B2",
    "N c #A8A8B8",
    "O c #ADADBD",
    "P c #B3B3C3",
    "Q c #B9B9C9",
    "R c #BEBECE",
    "S c #C4C4D4",
    "T c #C9C9D9",
    "U c #CFCFDF",
    "V c #D4D4E4",
    "W c #DADAEA",
    "X c #E0E0F0",
    "Y c #2060FF",
    "Z c #2465FF",
    "a c #286AFF",
    "b c #2C70FF",
    "c c #3075FF",
    "d c #347AFF",
    "e c #3880FF",
    "f c #3C85FF",
    "g c #408AFF",
    "h c #4490FF",
    "i c #4895FF",
    "j c #4C9AFF",
    "k c #50A0FF",
    "l c #54A5FF",
    "m c #58AAFF",
    "n c #5CB0FF",
    "o c #60B5FF",
    "p c #64BAFF",
    "q c #68C0FF",
    "r c #6CC5FF",
    "s c #70CAFF",
    "t c #74D0FF",
    "u c #78D5FF",
    "v c #7CDAFF",
    "w c #80E0FF",
    "       .     j  ",
    "      .N.  b  o ",
    "     .GO. Y f  q",
    "  ....GO.  b k r",
    "  .AC.HP. Y  l s",
    "  .AC.IQ.  c m t",
    "  .BD.IQ. Z  m t",
    "  ....JR. a f  u",
    "     .KS.  d  p ",
    "      .S.   g   ",
    "       .   e  p ",
    "     .KT.   h   ",
    "     .LU.   i  v",
    "   ..EMUW..  n  ",
    "   .EFMVWX. i  w",
    "   ........     ",
};

// Kept at file scope so that the pointer pixmap() returns outlives the call; the tree rows use the
// same icon through the builder.
ClassIcon theSoundInstanceIcon(kSoundInstanceXpm);

// The array is returned by value, so constData() of the result holds only until the end of the
// full expression that calls this. Passing it straight into a create call is fine, storing the
// pointer is not.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

// The engine's sound instance of the chosen sound.
J::Instance makeSoundInstance(const char* name, const J::Geom& geom, const J::Group& group,
                              const J::Database& database) {
  // The signature is the one the shared creation helpers take, hence the general geometry
  // parameter, which is cast to a sound here.
  return J::SoundInstance::create(name, J::Sound::cast(geom), group, database);
}

}  // namespace

SoundInstanceBuilder::SoundInstanceBuilder() { registerWithEditor(this); }
SoundInstanceBuilder::~SoundInstanceBuilder() = default;

QString SoundInstanceBuilder::name() { return QStringLiteral("JtSoundInstance"); }

Utils::Ref<TreeItem> SoundInstanceBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new SoundInstanceItem(concept));
}

Utils::Ref<TreeItem> SoundInstanceBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new SoundInstanceItem(object));
}

QString SoundInstanceBuilder::pluralLabel() { return QStringLiteral("SoundInstances"); }
QString SoundInstanceBuilder::label() { return QStringLiteral("SoundInstance"); }
const QPixmap* SoundInstanceBuilder::pixmap() { return theSoundInstanceIcon.pixmap(); }
bool SoundInstanceBuilder::isAsset() { return false; }

Utils::Ref<JObjectData> SoundInstanceBuilder::createData() {
  return Utils::Ref<JObjectData>(new SoundInstanceData);
}

QString SoundInstanceBuilder::detailText(const J::Object&) { return QString(); }
unsigned int SoundInstanceBuilder::classType() { return J::SoundInstance::classType(); }

Utils::Ref<Visualiser> SoundInstanceBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new InstanceVisualiser(type, visualisee));
}

JPropsDlg* SoundInstanceBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                        bool readOnly) {
  // Class 0 gives the dialog the builders of every class a sound instance can show, not just the
  // class of the present sound.
  return new SoundInstancePropDlg(J::SoundInstance::cast(object), allowedGeomBuilders(0),
                                  InstanceHierPPImpl::kGroupChangeable, readOnly, label(), pixmap(), parent,
                                  "SoundInstancePropDlg", modal, {});
}

J::Object SoundInstanceBuilder::createObject(const J::Object& source, const J::Object& parent) {
  // With no source to copy, the parent is taken as the group, and class 0 leaves the choice of
  // sound open.
  if (!source.valid()) return createInstanceInGroup(J::Group::cast(parent), 0);
  QString name = QString::fromUtf8(static_cast<const char*>(source.name()));
  J::Database database;
  // The source's name is the starting value for the prerequisites. When they are not met, creation
  // ends here with an invalid object and nothing has been made.
  if (!GetObjectPreRequisites(this, parent, name, database)) return J::Object();
  // Declared outside the block so that the result outlives the busy mark, which ends before the
  // tool is told of the change.
  J::SoundInstance made;
  {
    BusyMark busy;
    const J::SoundInstance original = J::SoundInstance::cast(source);
    // The copy goes into the source's own group; the parent argument serves the prerequisites
    // alone.
    made = J::SoundInstance::create(utf8(name).constData(), original.sound(), original.group(), database);
    // Sound and group were already given to create; the snapshot brings over the rest. It needs a
    // valid target, so a refused creation skips it.
    if (made.valid()) SoundInstanceData().copy(source, made);
  }
  if (!made.valid()) return J::Object();
  // The group is announced, not the copy, because it is the group that gained a child. Without a
  // tool the copy is still returned, just unannounced.
  if (JData* tool = getJData()) tool->onObjectChanged(made.group());
  return made;
}

// The answer is no for every parent class, although createObject does accept a group as its
// parent.
bool SoundInstanceBuilder::canCreateUnder(unsigned int) { return false; }
bool SoundInstanceBuilder::showPropertiesOnCreate() { return false; }

bool SoundInstanceBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected,
                                      QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

void SoundInstanceBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

Utils::Vector<JObjectItemBuilder*> SoundInstanceBuilder::allowedGeomBuilders(unsigned int geomClassType) {
  // Zero stands for no particular class and yields the full list. Any other class yields a list of
  // one builder, or an empty list when no builder is found for it; it does not fall back to the
  // full list.
  if (geomClassType == 0) return geomBuildersFor(J::SoundInstance::classType());
  Utils::Vector<JObjectItemBuilder*> one;
  if (JObjectItemBuilder* builder = findObjectItemBuilder(geomClassType)) one.add(builder);
  return one;
}

J::Object SoundInstanceBuilder::createInstanceInGroup(const J::Group& group, unsigned int geomClassType) {
  // The namespace must be spelled out: inside this method the plain name finds the member of the
  // same name, which hides the shared helper and takes different arguments.
  return JEditor::createInstanceInGroup(this, allowedGeomBuilders(geomClassType), group, makeSoundInstance);
}

J::Object SoundInstanceBuilder::createGroupAndInstance(const J::RayInfo& pick, const J::Group& group,
                                                       unsigned int geomClassType) {
  return JEditor::createGroupAndInstance(this, allowedGeomBuilders(geomClassType), pick, group, makeSoundInstance,
                                         "Create SoundInstance");
}

}  // namespace JEditor
