// The scene-data tool's edits of engine objects: deletion, duplication and relocation, visibility with the
// table of overridden instance flags, load-through, the instances of each geometry, the zones' environments
// with the background override, and the choice or creation of an instance. What the editor keeps in the
// engine only for its own display goes out of the way of every save and comes back after it.
#pragma once

#include <QtCore/QObject>

#include "edit/deletion.h"
#include "edit/environments.h"
#include "edit/geom_instances.h"
#include "edit/instance_overrides.h"
#include "edit/relocations.h"
#include "jserver/camera.h"

namespace JEditor {

class JData;

class JDataEdits : public QObject {
  Q_OBJECT

 public:
  // Bit 0 of deleteObject's flags: ask first.
  static constexpr int kAskFirst = Deletion::kAsk;
  // The flag indices of setInstancesFlag.
  enum Flag { kVisible, kIntersectable, kCollidee, kCollider, kBoundsEvent, kLightable, kDisabled };

  explicit JDataEdits(JData& tool);
  ~JDataEdits() override;
  // The edits of the running scene-data tool, or null.
  static JDataEdits* current();

  // Connects to the file manager's project and save signals and to the tool's own.
  void connectToProject();

  Deletion& deletion() { return deletion_; }
  Relocations& relocations() { return relocations_; }
  InstanceOverrides& overrides() { return overrides_; }
  GeomInstances& geomInstances() { return geomInstances_; }
  Environments& environments() { return environments_; }

  // A copy of the object made by its builder beside it, announced with undo.
  J::Object duplicate(const J::Object& object);
  // The database of the object, a pending move's target first.
  J::Database database(const J::Object& object) const;

  // Shows or hides the object (a group's instances, with flag bit 0 its whole subtree), with an undo step.
  void setVisibility(const J::Object& object, bool visible, unsigned int flags);
  // The same without undo step.
  void applyVisibility(const std::vector<J::Object>& objects, bool visible);
  void setInstancesFlag(const J::Geom& geom, int flag, bool on);
  void resetInstanceBoxes(const J::Geom& geom);

  void setBackgroundOverride(bool on);
  // The override's fog follows the active camera.
  void onObjectChanged(const J::Object& object);

 private slots:
  void onFileOpened();
  void onCloseClearData();
  void onUnplug();
  void onReplug();
  void onObjectLifetime(const J::Object& object, bool created);

 private:
  JData& tool_;
  Deletion deletion_;
  Relocations relocations_;
  InstanceOverrides overrides_;
  GeomInstances geomInstances_;
  Environments environments_;
};

}  // namespace JEditor
