// The editor's roads over a project of two writable files: the package's duck as the 3ds Max exporter's host
// exports it ("duck_max.j", its zone ZONE_Duck) and the demo's sample database, with the screen and the sample's
// "before.jml" of the road scene; the duck's bytes as exported, so that a road shows a save leaves them alone.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include "road_scene.h"

namespace JDataTest {

// The camera selection a duck road's project stores: the camera's name, or none for no selection at all.
struct DuckProjectView {
  const char* camera = nullptr;
  bool cameraLight = false;
  bool lockedToReference = false;
};

class DuckRoad : public RoadScene {
 protected:
  // Skipped where the package's duck is not installed.
  void SetUp() override;
  J::Database openRoadSample() override;
  // The project's own camera where it stores one, else the sample's.
  void chooseRoadCamera() override;
  virtual DuckProjectView projectView() const { return {}; }

  // The duck's file as the exporter wrote it.
  void expectDuckUnchanged();
  // The data shell's export of the saved sample, as "after.jml", and the one the road began with.
  QStringList savedElements();
  QStringList elementsBefore();

  QByteArray duckBytes_;

 private:
  void exportDuck();
  QString writeDuckProject();
};

}  // namespace JDataTest
