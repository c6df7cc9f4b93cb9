/*
 * Answers the editor's questions about microphones: rows, snapshots, dialogs, markers, children
 * and new objects. Creation and destruction go to the functions shared with other instances, and
 * kMicrophoneKind hands the creation functions the steps peculiar to microphones. What the builder
 * works out itself is the extra child for the effect override and the page set of the dialog. Both
 * cast the incoming handle first and have an answer ready for an object that is not a microphone.
 */
#include "microphone/microphone_builder.h"

#include "common/class_icon.h"
#include "instance/instance_creation.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"
#include "microphone/microphone_data.h"
#include "microphone/microphone_item.h"
#include "microphone/microphone_prop_dlg.h"
#include "microphone/mike_visualiser.h"

namespace JEditor {

namespace {

// A microphone: a grille head on a stand over a crossed foot.
const char* const kMicrophoneXpm[] = {
    "16 16 36 1",
    "  c None",
    ". c #101018",
    "a c #202030",
    "b c #2C2C40",
    "c c #383850",
    "d c #444460",
    "e c #505070",
    "f c #5C5C80",
    "g c #686890",
    "h c #7474A0",
    "i c #8080B0",
    "j c #8C8CC0",
    "k c #9898D0",
    "l c #A4A4E0",
    "m c #B0B0F0",
    "n c #BCBCFF",
    "o c #C8C8FF",
    "p c #D4D4FF",
    "q c #404040",
    "r c #4C4C4C",
    "s c #585858",
    "t c #646464",
    "u c #707070",
    "v c #7C7C7C",
    "w c #888888",
    "x c #949494",
    "y c #A0A0A0",
    "z c #ACACAC",
    "A c #B8B8B8",
    "B c #C4C4C4",
    "C c #D0D0D0",
    "D c #302010",
    "E c #403018",
    "F c #504020",
    "G c #605028",
    "H c #706030",
    "      ....      ",
    "     .lmno.     ",
    "    .jkpolm.    ",
    "    .hijklk.    ",
    "    .fghijh.    ",
    "    .defghf.    ",
    "     .bcde.     ",
    "      .ab.      ",
    "       wx       ",
    "       vy       ",
    "       uz       ",
    "       tA       ",
    "       sB       ",
    "  DE   rC   GH  ",
    "    FGqrsEF     ",
    "  HG  tuv  ED   ",
};

// Used by pixmap(), which also supplies the icon of the properties dialog.
ClassIcon theMicrophoneIcon(kMicrophoneXpm);

// How the engine makes, finds and copies microphones.
const GeomlessKind kMicrophoneKind = {
    [](const char* name, const J::Group& group, const J::Database& database) -> J::Instance {
      // The stated return type converts the microphone handle to the general instance handle that
      // the shared creation code works with.
      return J::Microphone::create(name, group, database);
    },
    [](const J::Object& object) -> J::Instance { return J::Microphone::cast(object); },
    [](const J::Object& source, const J::Object& made) { MicrophoneData().copy(source, made); }};

}  // namespace

MicrophoneBuilder::MicrophoneBuilder() { registerWithEditor(this); }
MicrophoneBuilder::~MicrophoneBuilder() = default;

QString MicrophoneBuilder::name() { return QStringLiteral("JtMicrophone"); }

Utils::Ref<TreeItem> MicrophoneBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new MicrophoneItem(concept));
}

Utils::Ref<TreeItem> MicrophoneBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new MicrophoneItem(object));
}

QString MicrophoneBuilder::pluralLabel() { return QStringLiteral("Microphones"); }
QString MicrophoneBuilder::label() { return QStringLiteral("Microphone"); }
const QPixmap* MicrophoneBuilder::pixmap() { return theMicrophoneIcon.pixmap(); }
bool MicrophoneBuilder::isAsset() { return false; }
Utils::Ref<JObjectData> MicrophoneBuilder::createData() { return Utils::Ref<JObjectData>(new MicrophoneData); }

// The base's list comes first and the override is appended, so the effect is the last child.
// MicrophoneData::write emits childrenChanged when the override changes, because this list then
// changes too.
Utils::Vector<J::Concept> MicrophoneBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts = InstanceBuilderBase::children(object);
  BusyMark busy;
  const J::Microphone microphone = J::Microphone::cast(object);
  // An object that is not a microphone yields an invalid effect here, which leaves the base's list
  // as it is.
  const J::AudioEffect effect = microphone.valid() ? microphone.effectOverride() : J::AudioEffect();
  // A temporary effect gets no row; a valid effect must also be persistent to be listed.
  if (effect.valid() && effect.isPersistent()) concepts.add(J::Concept(effect));
  return concepts;
}

// Microphones show no detail text, whatever the object.
QString MicrophoneBuilder::detailText(const J::Object&) { return QString(); }
unsigned int MicrophoneBuilder::classType() { return J::Microphone::classType(); }

Utils::Ref<Visualiser> MicrophoneBuilder::createVisualiser(VisType type, InstanceVisualisee* visualisee) {
  return Utils::Ref<Visualiser>(new MikeVisualiser(type, visualisee));
}

// The result goes to the dialog as its page set. A valid, persistent microphone gives
// kStoredMicrophonePages, 3; a temporary one, or an object of another class, gives
// kNewMicrophonePages, 1.
int MicrophoneBuilder::pageSet(const J::Object& object) {
  BusyMark busy;
  const J::Microphone microphone = J::Microphone::cast(object);
  // Validity is tested before persistence, so an invalid handle is never asked whether it is
  // stored.
  return microphone.valid() && microphone.isPersistent() ? kStoredMicrophonePages : kNewMicrophonePages;
}

JPropsDlg* MicrophoneBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                     bool readOnly) {
  // Declared outside the block because the dialog needs the handle after the busy mark has ended.
  // The mark covers the cast alone, and pageSet() takes a mark of its own that is gone before the
  // dialog's constructor runs.
  J::Microphone microphone;
  {
    BusyMark busy;
    microphone = J::Microphone::cast(object);
  }
  // A microphone has no geometry; only a stored one may move to another group.
  return new MicrophonePropDlg(microphone, Utils::Vector<JObjectItemBuilder*>(), unsigned(pageSet(microphone)),
                               readOnly, label(), pixmap(), parent, "MicrophonePropDlg", modal, {});
}

// The shared function tells a copy from a new microphone by the source. For a copy, the third
// function of kMicrophoneKind carries the properties over by way of a MicrophoneData snapshot, so
// a property missing from that snapshot is missing from copies as well.
J::Object MicrophoneBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createGeomlessInstance(this, kMicrophoneKind, source, parent);
}

// Only group classes qualify, in line with createObject, which takes the parent as the group of
// the new microphone.
bool MicrophoneBuilder::canCreateUnder(unsigned int parentClassType) { return isGroupClass(parentClassType); }
bool MicrophoneBuilder::showPropertiesOnCreate() { return true; }

bool MicrophoneBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  return canDestroyInstance(object, affected, reason);
}

void MicrophoneBuilder::prepareDestroy(const J::Object& object) { prepareDestroyInstance(object); }

// Uses the same kind table as createObject, so both ways of creating a microphone call the same
// engine function. The text names the step for the user.
J::Object MicrophoneBuilder::createAtPickPoint(const J::RayInfo& pick, const J::Group& group) {
  return createGeomlessInstanceAtPick(this, kMicrophoneKind, pick, group, "Create Microphone");
}

}  // namespace JEditor
