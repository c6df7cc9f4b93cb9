// What the sound dialogs' tests share: the sample database with the sound fixture imported into it (the sound
// "buzz" playing the tones "BEEP" and "BOOP" from falloff 2 to range 40 with fades 0.5 and 1, its instance
// "buzzer" at -6.5 dB on the group "stand" in the hall, the unused tone "BELL" and the effect "echo"), WAV
// clips a test adds, a float slider's field typed into as the user types, and the sample list's rows.
#pragma once

#include <QtCore/QStringList>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "jserver/clip.h"
#include "jserver/sound.h"

class FloatScaledSlider;
class QTreeWidget;

namespace JDataTest {

// A PCM WAV file's bytes: that many frames of a saw.
QByteArray pcmWav(unsigned int rate, unsigned int depth, unsigned int channels, unsigned int frames);
// A new clip of the database holding the bytes.
J::Clip clipWithBytes(const char* name, const char* mimeType, const QByteArray& bytes, const J::Database& database);
// The clip names at the sound's positions, "" for an emptied one.
std::vector<std::string> positionsOf(const J::Sound& sound);
// The text typed into the slider's field and committed with Return, as the user does.
void typeInto(FloatScaledSlider& slider, const QString& text);
// The column's texts of the list's rows from the top.
QStringList columnTexts(const QTreeWidget& list, int column);
// Selects the list's row whose column 0 reads that index; false when there is none.
bool selectIndex(QTreeWidget& list, unsigned int index);

class SoundDialogScene : public DialogTest {
 protected:
  std::vector<std::string> addedScenes() const override { return {SOUND_SCENE}; }
  // The sample with the fixture opened with that access; false, with a failure, when it did not open.
  bool openSoundScene(const char* access = "read-modify-create");

  static J::Sound buzz() { return J::Sound::find("buzz"); }
  // Whether the file of the sound is marked as changed.
  bool fileMarked();

  J::Database database_;
};

}  // namespace JDataTest
