// The user-interface preferences ("Core/User Interface"): child windows on top, the history and log sizes and
// the developer switches. The user-interface, history and log managers and the manager read them here; each
// change but DebugBreak's has its own signal, emitted even while the page reads its bag.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JEMANAGER_API UIPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  // The bounds of the page's fields; sizes read from a bag are held to them.
  static constexpr unsigned int kMinHistorySize = 2;
  static constexpr unsigned int kMaxHistorySize = 9999;
  static constexpr unsigned int kMinMenuHistorySize = 1;
  static constexpr unsigned int kMaxMenuHistorySize = 99;
  static constexpr unsigned int kMinLogSize = 1;
  static constexpr unsigned int kMaxLogSize = 9999;

  static UIPref& instance();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  bool kidsOnTop() const { return kidsOnTop_; }
  unsigned int historySize() const { return historySize_; }
  unsigned int menuHistorySize() const { return menuHistorySize_; }
  unsigned int logSize() const { return logSize_; }
  bool debugBreak() const { return debugBreak_; }
  bool showDebugMessages() const { return showDebugMessages_; }
  bool devMode() const { return devMode_; }

 public slots:
  void setKidsOnTop(bool value);
  void setHistorySize(unsigned int value);
  void setMenuHistorySize(unsigned int value);
  void setLogSize(unsigned int value);
  void setShowDebugMessages(bool value);
  void setDebugBreak(bool value);
  void setDevMode(bool value);

 signals:
  void changedKidsOnTop(bool value);
  void changedHistorySize(unsigned int value);
  void changedMenuHistorySize(unsigned int value);
  void changedLogSize(unsigned int value);
  void changedDevMode(bool value);
  void changedShowDebugMessages(bool value);

 private:
  UIPref();
  void applyDefaults();
  // Outside loading, a change is the page's change too.
  void announce();

  bool kidsOnTop_ = true;
  unsigned int historySize_ = 200;
  unsigned int menuHistorySize_ = 20;
  unsigned int logSize_ = 200;
  bool debugBreak_ = false;
  bool showDebugMessages_ = false;
  bool devMode_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
