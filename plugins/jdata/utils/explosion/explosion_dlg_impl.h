// The properties dialog of one explosion: its name, the zone and group it goes off in, the cuboid effect
// source, the waveform and its times, and the Fire toggle that runs it in the 3-D view. Every edit goes to
// the explosion at once. Closing the dialog, however it closes, stops a firing explosion.
#pragma once

#include "explosion/explosion.h"
#include "explosion/explosion_dlg.h"
#include "jserver/fx_source.h"
#include "jserver/zone.h"

namespace JEditor {

class ExplosionDlgImpl : public ExplosionDlg {
  Q_OBJECT

 public:
  // A null explosion closes the dialog at once. A non-modal dialog deletes itself when closed.
  ExplosionDlgImpl(Explosion* explosion, bool readOnly, QWidget* parent, const char* name, bool modal,
                   Qt::WindowFlags flags = {});
  ~ExplosionDlgImpl() override;

  const Utils::Ref<Explosion>& explosion() const { return explosion_; }
  bool readOnly() const { return readOnly_; }
  // Switches Fire off for a while, remembering that it was on.
  void unplug();
  // Fires again the explosion that unplug stopped.
  void replug();

 signals:
  void dialogClosed(Explosion* explosion);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private slots:
  void onBtnClose();
  void onNameLostFocus();
  void onTypeActivated(const QString& text);
  void onFireToggled(bool on);
  void onZoneActivated();
  void onGroupActivated();
  void onFxSourceActivated();
  void onLocateClicked();
  void onFxSourcePropsClicked();
  void onEmitTimeChanged(float value);
  void onPeakRateChanged(float value);
  void onRepeatTimeChanged(float value);
  void onRepeatToggled(bool on);
  void onExplosionStopped();

 private:
  void initHelp();
  void initControls();
  void loadExplosion();
  void updateCaption();
  void updateEnabled();
  void fillZones();
  void fillGroups();
  void fillFxSources();
  void fillTypes();
  void fillCombo(QComboBox& combo, QStringList entries);
  J::Zone selectedZone() const;
  J::Group selectedGroup() const;
  J::FxSourceCuboid selectedFxSource() const;
  Explosion::WaveformType selectedType() const;
  void showGroup(const J::Group& group);
  void showFxSource(const J::FxSource& fxSource);
  void showType(Explosion::WaveformType type);
  void stopFiring();
  bool canFire() const;

  Utils::Ref<Explosion> explosion_;
  bool updating_ = false;
  bool readOnly_;
  bool wasFiring_ = false;
};

}  // namespace JEditor
