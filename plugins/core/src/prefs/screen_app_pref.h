// The screen's preferences, page "Core/User Interface/Screen": the display driver and colour depth the engine
// screen is made with, its virtual extent, and the frame round the 3-D view (its width and its colours
// without and with the keyboard focus). Bad stored values read as the defaults.
#pragma once

#include <QtCore/QString>

#include "jemanager/prefs_page.h"
#include "jmaths/color.h"

namespace JEditor {

enum ScreenFocusColor { SFCInactive = 0, SFCActive = 1 };

class ScreenAppPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kDefaultVirtualWidth = 1280;
  static constexpr unsigned int kDefaultVirtualHeight = 1024;
  static constexpr unsigned int kDefaultDepth = 32;
  static constexpr unsigned int kDefaultBorderWidth = 2;
  static constexpr unsigned int kDefaultInactive = 0xFF808080u;
  static constexpr unsigned int kDefaultActive = 0xFFFFFFFFu;

  static ScreenAppPref& instance();

  ScreenAppPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  const QString& displayDriver() const { return displayDriver_; }
  unsigned int virtualWidth() const { return virtualWidth_; }
  unsigned int virtualHeight() const { return virtualHeight_; }
  unsigned int depth() const { return depth_; }
  unsigned int borderWidth() const { return borderWidth_; }
  Maths::Color4b sfcColor(ScreenFocusColor which) const { return colours_[which == SFCActive ? 1 : 0]; }

 public slots:
  void setDisplayDriver(const QString& driver);
  void setVirtualWidth(unsigned int width);
  void setVirtualHeight(unsigned int height);
  // 16 or 32; any other depth is refused.
  void setDepth(unsigned int depth);
  void setBorderWidth(unsigned int width);
  void setSfcColor(ScreenFocusColor which, Maths::Color4b colour);

 signals:
  void changedDisplayDriver(const QString& driver);
  void changedVirtualWidth(unsigned int width);
  void changedVirtualHeight(unsigned int height);
  void changedDepth(unsigned int depth);
  void changedBorderWidth(unsigned int width);
  void sfcColorChanged(ScreenFocusColor which);

 private:
  void markChanged();

  QString displayDriver_ = QStringLiteral("DX8");
  unsigned int virtualWidth_ = kDefaultVirtualWidth;
  unsigned int virtualHeight_ = kDefaultVirtualHeight;
  unsigned int depth_ = kDefaultDepth;
  unsigned int borderWidth_ = kDefaultBorderWidth;
  Maths::Color4b colours_[2] = {Maths::Color4b(kDefaultInactive), Maths::Color4b(kDefaultActive)};
  bool loading_ = false;
};

}  // namespace JEditor

Q_DECLARE_METATYPE(JEditor::ScreenFocusColor)
