// What the sound tests share: a short mono PCM WAV tone that the test writes itself, imported by the data
// shell into a database file as audio clips, and the sample database opened with those clips in it.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>

#include "scene_tree_support.h"

namespace JDataTest {

// A tenth of a second of a 440 Hz tone, 16-bit mono at 8000 samples a second, as a WAV file's bytes.
QByteArray toneWav();
// Writes the tone as "<name>.wav" in the folder and has the data shell import it into the database file
// there, which files it as the audio clip of the name upper-cased; false, with a failure, when it did not.
bool importTone(const std::string& folder, const char* database, const char* name);
// The tones "TONE" and "CHIME" imported so.
bool importTones(const std::string& folder, const char* database);
// The database of the handler's one open file; an invalid handle unless exactly one is open.
J::Database onlyDatabase(JEditor::JFileHandler& handler);

class SoundScene : public SceneTree {
 protected:
  // The sample database with the audio clips "TONE" and "CHIME" opened in a project; its database, or an
  // invalid handle.
  J::Database openSampleWithTones();
};

}  // namespace JDataTest
