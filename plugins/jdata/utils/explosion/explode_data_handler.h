// The project's explosions, block "vesk/core/jdata/explosions": they are read with the project, written when
// it is saved and forgotten when it closes. The handler keeps one non-modal properties dialog per explosion
// and switches Fire off in those dialogs for the length of every project save. One process-wide instance.
#pragma once

#include <map>

#include <QtCore/QPointer>

#include "explosion/explosion.h"
#include "jemanager/project_data_handler.h"
#include "jutils/vector.h"

namespace JEditor {

class ExplosionDlgImpl;

class ExplodeDataHandler : public ProjectDataHandler {
  Q_OBJECT

 public:
  static constexpr const char kBlockName[] = "vesk/core/jdata/explosions";

  static ExplodeDataHandler* instance();

  ExplodeDataHandler();
  ~ExplodeDataHandler() override;

  QString name() override;
  // Follows the project saves: the explosions fired from dialogs stop before and start again after.
  void postStart() override;

  // A new explosion with the default values, added to the project.
  Utils::Ref<Explosion> createExplosion();
  // Nothing for null.
  void addExplosion(const Utils::Ref<Explosion>& explosion);
  // Closes its dialog first.
  void removeExplosion(Explosion* explosion);
  unsigned int count() const { return explosions_.count(); }
  Utils::Ref<Explosion> explosion(unsigned int index) const { return explosions_[index]; }

  // A non-modal dialog already open is raised; a modal one is new each time and deleted after it ran.
  void showProperties(Explosion* explosion, bool readOnly, bool modal);
  void closeProperties(Explosion* explosion);
  void closeAllProperties();
  // The open dialog of the explosion, or null.
  ExplosionDlgImpl* dialogOf(Explosion* explosion) const;

  // Appends the block's explosions to those present.
  void read(const Utils::Ref<PropertyBag>& data) override;
  Utils::Ref<PropertyBag> write() override;
  void clear() override;

 public slots:
  void onExplosionChanged();
  void onExplosionPropsClosed(Explosion* explosion);
  void unplug();
  void replug();

 private:
  struct OpenDialog {
    Utils::Ref<Explosion> explosion;
    QPointer<ExplosionDlgImpl> dialog;
  };

  Utils::Vector<Utils::Ref<Explosion>> explosions_;
  // By the explosion's address.
  std::map<Explosion*, OpenDialog> dialogs_;
};

}  // namespace JEditor
