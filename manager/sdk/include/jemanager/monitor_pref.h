// The dialog monitor preferences ("Core/User Interface/Multi-Monitor"): the screen, counted from 0, on which
// the user-interface manager places dialogs, and whether it undocks the dock windows it registers. A display
// never set, or one that no longer exists, becomes the primary screen once the event loop runs.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JEMANAGER_API MonitorPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static MonitorPref& instance();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;
  // Follows the user-interface manager's start of the event loop.
  void postStart() override;

  unsigned int dialogDisplay() const { return dialogDisplay_; }
  bool undocked() const { return undocked_; }

 public slots:
  void setDialogDisplay(unsigned int value);
  void setUndocked(bool value);

 private slots:
  void onStartedEventLoop();

 private:
  MonitorPref();

  unsigned int dialogDisplay_ = 0;
  bool undocked_ = false;
  bool unset_ = true;
  bool loading_ = false;
};

}  // namespace JEditor
