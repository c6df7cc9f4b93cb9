// The page of the zone analyser's preference: a spin box of the expected reduction, filled from the preference
// when the page is made and copied back to it when the preferences dialog is accepted.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"

namespace Ui {
class ZAPrefWidget;
}

namespace JEditor {

// The form "ZAPrefWidget" with its spin box set from the preference.
class ZAPrefWidgetImpl : public QWidget {
 public:
  explicit ZAPrefWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ZAPrefWidgetImpl() override;

  unsigned int lodPolyReduction() const;

 private:
  Ui::ZAPrefWidget* form_;
};

class ZAPrefPrefsPage : public PrefsPage {
 public:
  ZAPrefPrefsPage();
  QString title() override;
  // The dialog that shows the widget owns it.
  QWidget* widget() override;
  void apply() override;
  QString helpFile() override;

 private:
  ZAPrefWidgetImpl* widget_;
};

}  // namespace JEditor
