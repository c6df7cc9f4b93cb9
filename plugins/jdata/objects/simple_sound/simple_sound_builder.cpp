/*
 * Connects simple sounds to the editor's tree, snapshots, dialog and creation through a builder
 * that registers itself when constructed. The rows below a sound come from its sample and its
 * effect. New sounds and copies both go through createAsset, which is given two small functions,
 * and the copying one relies on the snapshot class. Before a destruction, canDestroy walks the
 * environments and reports those that use the sound, without forbidding anything.
 */
#include "simple_sound/simple_sound_builder.h"

#include "common/class_icon.h"
#include "common/object_creation.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jserver/clip.h"
#include "jserver/environment.h"
#include "jserver/object_iterator.h"
#include "jserver/simple_sound.h"
#include "simple_sound/simple_sound_data.h"
#include "simple_sound/simple_sound_item.h"
#include "simple_sound/simple_sound_prop_dlg.h"

namespace JEditor {

namespace {

// A simple sound: a note with a short wave beside it.
const char* const kSimpleSoundXpm[] = {
    "16 16 22 1",
    "  c None",
    ". c #000000",
    "A c #403020",
    "B c #503C28",
    "C c #604830",
    "D c #705438",
    "E c #806040",
    "F c #906C48",
    "G c #A07850",
    "H c #B08458",
    "I c #C09060",
    "J c #D09C68",
    "K c #2070C0",
    "L c #2A7ECC",
    "M c #348CD8",
    "N c #3E9AE4",
    "O c #48A8F0",
    "P c #52B6FC",
    "Q c #60C0FF",
    "R c #70C8FF",
    "S c #80D0FF",
    "T c #90D8FF",
    "                ",
    "      ..        ",
    "      .IJ.      ",
    "      .HIJ.   K ",
    "      .G .J. L M",
    "      .F  .  N  ",
    "      .E    O  P",
    "      .D     Q  ",
    "      .C    R  S",
    "   ....B     T  ",
    "  .ABCDE.       ",
    "  .BCDEF.       ",
    "  .CDEFG.       ",
    "   .....        ",
    "                ",
    "                ",
};

ClassIcon theSimpleSoundIcon(kSimpleSoundXpm);

// Passes over an invalid handle or an object that is not persistent, so a missing clip or effect
// simply gives no row.
void addStored(Utils::Vector<J::Concept>& concepts, const J::Object& object) {
  if (object.valid() && object.isPersistent()) concepts.add(J::Concept(object));
}

// How the engine makes and copies simple sounds.
const AssetKind kSimpleSoundKind = {
    [](const char* name, const J::Database& database) -> J::Object { return J::SimpleSound::create(name, database); },
    [](const J::Object& source, const J::Object& made) { SimpleSoundData().copy(source, made); }};

}  // namespace

// Hands this object's address to the editor, so constructing a second builder would register
// "JtSimpleSound" again.
SimpleSoundBuilder::SimpleSoundBuilder() { registerWithEditor(this); }
SimpleSoundBuilder::~SimpleSoundBuilder() = default;

QString SimpleSoundBuilder::name() { return QStringLiteral("JtSimpleSound"); }

Utils::Ref<TreeItem> SimpleSoundBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new SimpleSoundItem(concept));
}

Utils::Ref<TreeItem> SimpleSoundBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new SimpleSoundItem(object));
}

QString SimpleSoundBuilder::pluralLabel() { return QStringLiteral("SimpleSounds"); }
QString SimpleSoundBuilder::label() { return QStringLiteral("SimpleSound"); }
const QPixmap* SimpleSoundBuilder::pixmap() { return theSimpleSoundIcon.pixmap(); }
bool SimpleSoundBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> SimpleSoundBuilder::createData() { return Utils::Ref<JObjectData>(new SimpleSoundData); }

Utils::Vector<J::Concept> SimpleSoundBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> concepts;
  // A local made before the lookups, so it lasts over them until the function returns by whichever
  // path.
  BusyMark busy;
  const J::SimpleSound sound = J::SimpleSound::cast(object);
  if (!sound.valid() || !sound.isPersistent()) return concepts;
  const J::Sample sample = sound.sample();
  // The sample only carries the clip's name, so the clip has to be looked up. Asking for "audio"
  // leaves out clips of another major type, whereas the snapshot's clipOf accepts any type.
  if (sample.valid()) addStored(concepts, J::Clip::find(sample.clipName(), "audio"));
  // Does not depend on the sample: a sound without one still shows its effect, then as the only
  // child.
  addStored(concepts, sound.audioEffect());
  return concepts;
}

QString SimpleSoundBuilder::detailText(const J::Object&) { return QString(); }
unsigned int SimpleSoundBuilder::classType() { return J::SimpleSound::classType(); }

JPropsDlg* SimpleSoundBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                      bool readOnly) {
  return new SimpleSoundPropDlg(J::SimpleSound::cast(object), readOnly, label(), pixmap(), parent,
                                "SimpleSoundPropDlg", modal, {});
}

// Leaves the work to createAsset; kSimpleSoundKind supplies the engine call that makes a sound by
// name and the copy of a source's properties through a temporary SimpleSoundData.
J::Object SimpleSoundBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createAsset(this, kSimpleSoundKind, source, parent);
}

// The class passed in is ignored: no kind of parent is accepted.
bool SimpleSoundBuilder::canCreateUnder(unsigned int) { return false; }
bool SimpleSoundBuilder::showPropertiesOnCreate() { return true; }

// Appends to `affected` without clearing it and leaves the reason untouched, since it never
// refuses. If three environments exist and two have this sound as their ambient sound, those two
// are added and the result is still true.
bool SimpleSoundBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const J::SimpleSound sound = J::SimpleSound::cast(object);
  // An object that is no simple sound can't be an ambient sound, so the walk over the environments
  // is spared.
  if (!sound.valid()) return true;
  BusyMark busy;
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Environment::classType(), J::Database()); at.valid();
       at.next()) {
    const J::Environment environment = J::Environment::cast(at.current());
    if (environment.valid() && environment.ambientSound() == sound) affected.add(environment);
  }
  return true;
}

// Nothing is done here, not even to the environments that canDestroy listed.
void SimpleSoundBuilder::prepareDestroy(const J::Object&) {}

}  // namespace JEditor
