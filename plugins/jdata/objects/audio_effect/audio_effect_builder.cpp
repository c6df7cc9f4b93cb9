/*
 * Ties audio effects to the editor: the builder registers itself on construction, and from then on
 * hands out the rows, snapshots and dialogs for objects of this class. New effects and copies go
 * through createAsset(), which gets the engine's part from kAudioEffectKind: one function that
 * makes an effect and one that copies the properties by way of an AudioEffectData snapshot. Before
 * an effect is destroyed, canDestroy() searches five classes for objects that use it.
 */
#include "audio_effect/audio_effect_builder.h"

#include "audio_effect/audio_effect_data.h"
#include "audio_effect/audio_effect_item.h"
#include "audio_effect/audio_effect_prop_dlg.h"
#include "common/class_icon.h"
#include "common/object_creation.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jserver/audio_effect.h"
#include "jserver/environment.h"
#include "jserver/object_iterator.h"
#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"

namespace JEditor {

namespace {

// An audio effect: a wave passing through a box and leaving it changed.
const char* const kAudioEffectXpm[] = {
    "16 16 22 1",
    "  c None",
    ". c #000000",
    "A c #5A4070",
    "B c #684C80",
    "C c #765890",
    "D c #8464A0",
    "E c #9270B0",
    "F c #A07CC0",
    "G c #AE88D0",
    "H c #BC94E0",
    "I c #CAA0F0",
    "J c #D8ACFF",
    "K c #1E8040",
    "L c #26904A",
    "M c #2EA054",
    "N c #36B05E",
    "O c #3EC068",
    "P c #46D072",
    "Q c #E06020",
    "R c #E87030",
    "S c #F08040",
    "T c #F89050",
    "                ",
    "                ",
    "     ........   ",
    "     .ABCDEF.   ",
    "  K  .BCDEFG.  Q",
    " L M .CDEFGH. R ",
    "N   O.DEFGHI.S T",
    "     PEFGHIJ.Q R",
    "     .FGHIJI. S ",
    "     .GHIJIH.T  ",
    "     .HIJIHG.   ",
    "     ........   ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// One icon serves the whole class: the properties dialog and the tree rows both get it through
// pixmap().
ClassIcon theAudioEffectIcon(kAudioEffectXpm);

// Every stored object of the class, in every mounted database, whose effect `effectOf` gives is this one.
template <typename Kind, typename Getter>
void addUsers(Utils::Vector<J::Object>& users, const J::AudioEffect& effect, Getter effectOf) {
  // Each call walks all objects of one class, so the cost grows with the databases and not with
  // the number of users found.
  for (J::ObjectIterator at = J::ObjectIterator::create(Kind::classType(), J::Database()); at.valid(); at.next()) {
    const Kind user = Kind::cast(at.current());
    // The cast is checked first, so that effectOf is never called on an invalid object.
    if (user.valid() && effectOf(user) == effect) users.add(user);
  }
}

// How the engine makes and copies audio effects.
const AssetKind kAudioEffectKind = {
    [](const char* name, const J::Database& database) -> J::Object { return J::AudioEffect::create(name, database); },
    [](const J::Object& source, const J::Object& made) { AudioEffectData().copy(source, made); }};

}  // namespace

// Constructing the object is what registers it, so a second instance would register again.
AudioEffectBuilder::AudioEffectBuilder() { registerWithEditor(this); }
AudioEffectBuilder::~AudioEffectBuilder() = default;

QString AudioEffectBuilder::name() { return QStringLiteral("JtAudioEffect"); }

// A row can start from a concept or, in createConceptItem(), straight from an object; both give
// the same kind of row.
Utils::Ref<TreeItem> AudioEffectBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new AudioEffectItem(concept));
}

Utils::Ref<TreeItem> AudioEffectBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new AudioEffectItem(object));
}

QString AudioEffectBuilder::pluralLabel() { return QStringLiteral("AudioEffects"); }
QString AudioEffectBuilder::label() { return QStringLiteral("AudioEffect"); }
const QPixmap* AudioEffectBuilder::pixmap() { return theAudioEffectIcon.pixmap(); }
bool AudioEffectBuilder::isAsset() { return true; }
// The snapshot starts out empty, with effect number 0, until its read() is called.
Utils::Ref<JObjectData> AudioEffectBuilder::createData() { return Utils::Ref<JObjectData>(new AudioEffectData); }
// No children are reported, in line with the row, which cannot be expanded.
Utils::Vector<J::Concept> AudioEffectBuilder::children(const J::Object&) { return {}; }
QString AudioEffectBuilder::detailText(const J::Object&) { return QString(); }
unsigned int AudioEffectBuilder::classType() { return J::AudioEffect::classType(); }

JPropsDlg* AudioEffectBuilder::createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal,
                                                      bool readOnly) {
  // The dialog gets the object already cast to an audio effect, and borrows the shared icon.
  return new AudioEffectPropDlg(J::AudioEffect::cast(object), readOnly, label(), pixmap(), parent,
                                "AudioEffectPropDlg", modal, {});
}

// The builder passes itself along with the two engine functions; whether this becomes a copy or a
// new effect depends on `source`.
J::Object AudioEffectBuilder::createObject(const J::Object& source, const J::Object& parent) {
  return createAsset(this, kAudioEffectKind, source, parent);
}

// The answer is the same for every parent class: an effect is an asset of its own and is not
// created beneath another object.
bool AudioEffectBuilder::canCreateUnder(unsigned int) { return false; }
bool AudioEffectBuilder::showPropertiesOnCreate() { return true; }

// Adds the users to `affected` and leaves `reason` untouched, as destruction is never refused. An
// effect used by one environment and two sound instances adds three objects, the environment
// first.
bool AudioEffectBuilder::canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString&) {
  const J::AudioEffect effect = J::AudioEffect::cast(object);
  // An object that is no audio effect has no users to look for, so it passes with nothing listed.
  if (!effect.valid()) return true;
  // Five full searches follow, which can take a while in large databases.
  BusyMark busy;
  // Environments and simple sounds hold the effect as their own, while the three classes after
  // them hold it as an override; hence the different getters.
  addUsers<J::Environment>(affected, effect, [](const J::Environment& user) { return user.audioEffect(); });
  addUsers<J::SimpleSound>(affected, effect, [](const J::SimpleSound& user) { return user.audioEffect(); });
  addUsers<J::Sound>(affected, effect, [](const J::Sound& user) { return user.effectOverride(); });
  addUsers<J::SoundInstance>(affected, effect, [](const J::SoundInstance& user) { return user.effectOverride(); });
  addUsers<J::Microphone>(affected, effect, [](const J::Microphone& user) { return user.effectOverride(); });
  return true;
}

// Nothing is prepared here: the users that canDestroy() found are only listed, and neither method
// changes them.
void AudioEffectBuilder::prepareDestroy(const J::Object&) {}

}  // namespace JEditor
