// The grid and snap settings of the open project, project page "Core/Grid and Snap": the grid spacing, which
// moves snap to. It is greater than 0; a bad stored value, or none, reads as the default.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class GridSnapProjPref : public ProjPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr float kDefaultGridSpacing = 1.0f;

  // The plug-in's one instance.
  static GridSnapProjPref& instance();

  GridSnapProjPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  float gridSpacing() const { return gridSpacing_; }
  // A spacing not greater than 0 or past the longest length is refused.
  void setGridSpacing(float spacing);

 private:
  float gridSpacing_ = kDefaultGridSpacing;
  bool loading_ = false;
};

}  // namespace JEditor
