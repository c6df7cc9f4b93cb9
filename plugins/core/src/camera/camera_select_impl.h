// The camera selection tool: the reference camera the user chose, the active camera the screen shows (the
// reference itself when locked, else a temporary copy at its place, or a temporary camera in a zone), the
// scope kept round the active camera, undoable changes, stepping in zone-then-name order, and the choice kept
// with the project. Its controls (tool bar, popups, combo boxes, status label, dialog, properties, duplicate),
// the camera light and the camera paths are in camera_select_controls.cpp.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <map>
#include <memory>

#include "camera/camera_light.h"
#include "camera/camera_order.h"
#include "camera/camera_path.h"
#include "jeplugcore/camera_select.h"
#include "jserver/scope.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;

namespace JEditor {

class CamSelDataHandler;
class CameraChangeData;
class Screen;

class CameraSelectImpl : public CameraSelect {
  Q_OBJECT

 public:
  static Utils::Ref<Tool> create(ToolInfo& info);

  explicit CameraSelectImpl(ToolInfo& info);
  ~CameraSelectImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

  J::Camera activeCamera() override;
  J::Camera referenceCamera() override;
  bool locked() override;
  bool cameraLight() override;
  J::Zone lastZone() override;
  void restoreFromProject() override;
  unsigned int scopeRadius() override;
  void attachCamera(const J::Group& parent) override;
  void step(bool next, bool inZone) override;

  // What the tool keeps, for the editor's checks of it.
  const CameraOrder& cameraOrder() const { return order_; }
  const J::Scope& scope() const { return scope_; }
  const CameraLight& light() const { return light_; }
  // The path recorded for the camera of that name; null when it has none.
  const CameraPath* path(const QString& cameraName) const;
  QToolBar* toolBar() const;
  QMenu* zonesPopup() const;
  QMenu* camerasPopup() const;
  QLabel* statusLabel() const;

 public slots:
  void setCamera(const J::Camera& camera, bool lock, bool history) override;
  void setCamera(const J::Camera& camera, bool history) override;
  void setCamera(const QString& name, bool lock);
  void setZone(const J::Zone& zone, bool history) override;
  void setZone(const QString& name);
  void displayDialogue() override;
  void clear() override;
  void onFileOpenCompleted();
  void setCameraLight(bool on) override;
  void setLastZone();

 private slots:
  void onViewCameraSelect() override;
  void onComboZoneActivated(const QString& name);
  void onComboCameraActivated(const QString& name);
  void onSelectDlgClicked();
  void onLockToggled(bool on);
  void onPropsClicked();
  void onDuplicateClicked();
  void onAboutToShowCameras();
  void onAboutToShowZones();
  void onMenuZoneSelected(QAction* entry);
  void onMenuCameraSelected(QAction* entry);
  void onObjectLifetime(const J::Object& object, bool created);
  void onCamLightToggled(bool on);
  void unplug();
  void replug();
  void onCamPathClicked();
  void onChangedLight();
  void onChangedScopeRadius(unsigned int radius);
  void onCameraNext();
  void onCameraPrev();
  void onCameraNextZone();
  void onCameraPrevZone();
  void onListObjectOtherUsers(const J::Object& object, QStringList& users);

 private:
  // Sets the flag while it lives.
  class Guard {
   public:
    explicit Guard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Guard() { flag_ = was_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    bool& flag_;
    bool was_;
  };

  // The model (camera_select_impl.cpp).
  void connectToEditor();
  bool temporaryActive() const;
  void fallBackFrom(const J::Object& object);
  void makeTemporaryCopy();
  void dropTemporary();
  // The lock action checked as given, without acting on the toggle.
  void showLock(bool lock);
  void updateScope();
  Utils::Ref<CameraChangeData> snapshot();
  void recordChange(const Utils::Ref<CameraChangeData>& before);
  void refreshLists();
  QStringList namesOf(unsigned int classType) const;
  void rebuildPaths();
  void store();
  // The stored zone or camera applied again; false, with a warning, when it is gone.
  bool restoreChoice(const CamSelDataHandler& handler);
  void restorePlace(const CamSelDataHandler& handler);
  Screen* screenTool() const;

  // The controls (camera_select_controls.cpp).
  void buildControls();
  void addCombos(QMenu& popup);
  void addActiveCameraActions(QMenu& popup);
  void addSteppingActions(QMenu& popup);
  void addStatusLabel();
  void updateControls();
  void updateStatusLabel();
  bool canDuplicate() const;
  static bool cameraHasProperties();
  void addLight();
  void removeLight();
  static void selectInCombo(QComboBox* combo, const QString& text);

  ToolInfo& info_;
  QTimer zoneTimer_;
  J::Camera active_;
  J::Camera reference_;
  J::Zone lastZone_;
  J::Scope scope_;
  // While the project saves: the parent the temporary camera's group had and a scope keeping it loaded.
  J::Group unpluggedParent_;
  J::Scope unpluggedScope_;
  CameraLight light_;
  std::map<QString, std::unique_ptr<CameraPath>> paths_;
  CameraOrder order_;
  QStringList zoneNames_;
  QStringList cameraNames_;
  bool listsBuilt_ = false;
  bool guard_ = false;
  bool restoring_ = false;

  QPointer<QToolBar> toolBar_;
  QPointer<QMenu> zonesPopup_;
  QPointer<QMenu> camerasPopup_;
  QPointer<QComboBox> comboZone_;
  QPointer<QComboBox> comboCamera_;
  QPointer<QAction> quickSelect_;
  QPointer<QAction> acLock_;
  QPointer<QAction> properties_;
  QPointer<QAction> duplicate_;
  QPointer<QAction> acCamLight_;
  QPointer<QAction> playPath_;
  QPointer<QAction> previous_;
  QPointer<QAction> next_;
  QPointer<QAction> previousInZone_;
  QPointer<QAction> nextInZone_;
  QPointer<QLabel> cameraName_;
};

}  // namespace JEditor
