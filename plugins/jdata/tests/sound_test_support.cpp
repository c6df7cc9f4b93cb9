/*
 * Builds a WAV tone in memory, writes it to the test's folder and has the data shell import it
 * under two names, then opens a project on that database. A failed import comes back as false or
 * as an invalid database handle, for the caller to check.
 */
#include "sound_test_support.h"

#include <QtCore/QtEndian>

#include <cmath>

#include "jejwidgets/j_file_item.h"

namespace JDataTest {

namespace {

void append16(QByteArray& bytes, quint16 value) {
  const quint16 little = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&little), 2);
}

void append32(QByteArray& bytes, quint32 value) {
  const quint32 little = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&little), 4);
}

}  // namespace

QByteArray toneWav() {
  constexpr quint32 kRate = 8000;
  constexpr int kCount = 800;
  QByteArray samples;
  for (int index = 0; index < kCount; ++index) {
    const double phase = 2.0 * M_PI * 440.0 * index / kRate;
    // The sine goes through a signed 16-bit value first, as converting a negative double straight
    // to unsigned is undefined: -8000 becomes 57536, the same bits.
    append16(samples, static_cast<quint16>(static_cast<qint16>(8000.0 * std::sin(phase))));
  }
  QByteArray wav("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 of header less 8, plus 800 samples of 2
  // bytes, gives 1636.
  append32(wav, 36 + static_cast<quint32>(samples.size()));
  wav.append("WAVEfmt ");
  append32(wav, 16);
  append16(wav, 1);  // PCM
  append16(wav, 1);  // mono
  append32(wav, kRate);
  append32(wav, kRate * 2);
  append16(wav, 2);
  append16(wav, 16);
  wav.append("data");
  append32(wav, static_cast<quint32>(samples.size()));
  return wav + samples;
}

bool importTone(const std::string& folder, const char* database, const char* name) {
  const std::string file = std::string(name) + ".wav";
  writeBytes(QString::fromStdString(folder + "/" + file), toneWav());
  const JkitTesting::CommandOutcome imported =
      runJds(folder, std::string("rwc ") + database + " -c 'import " + file + "'");
  EXPECT_EQ(imported.status, 0) << imported.output;
  return imported.status == 0;
}

bool importTones(const std::string& folder, const char* database) {
  return importTone(folder, database, "tone") && importTone(folder, database, "chime");
}

J::Database onlyDatabase(JEditor::JFileHandler& handler) {
  if (handler.itemCount() != 1) return J::Database();
  auto* item = dynamic_cast<JEditor::JFileItem*>(handler.item(0).get());
  return item ? item->database() : J::Database();
}

J::Database SoundScene::openSampleWithTones() {
  const QString sample = sampleDatabase();
  // Imported before the project opens, so that the editor reads a database already holding both
  // clips.
  if (!importTones(folder_.path(), "sample.j")) return J::Database();
  openProject(writeProject("level.jep", {sample}));
  return onlyDatabase(handler());
}

}  // namespace JDataTest
