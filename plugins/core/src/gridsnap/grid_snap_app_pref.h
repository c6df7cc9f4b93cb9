// The grid and snap settings of the user, application page "Core/Grid and Snap": how the grid looks (style,
// colour, smart grid), whether moves snap to the grid, the surface snap's length and spacing, and whether and
// by how many degrees turns snap. Lengths and the angle are greater than 0; bad stored values read as the
// defaults.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/prefs_page.h"
#include "jmaths/color.h"

namespace JEditor {

class GridSnapAppPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  enum GridStyle { kGridNone = 0, kGridLines = 1, kGridDots = 2 };
  enum MoveSnap { kMoveSnapOff = 0, kMoveSnapGrid = 1 };
  static constexpr unsigned int kDefaultGridColour = 0xFF808080u;
  static constexpr float kDefaultSurfSnapDist = 0.5f;
  static constexpr float kDefaultSurfSnapSpacing = 0.1f;
  static constexpr float kDefaultSnapAngle = 15.0f;
  static constexpr float kMostLength = 1.0e6f;
  static constexpr float kMostAngle = 360.0f;

  // The plug-in's one instance.
  static GridSnapAppPref& instance();
  // The entries of the page's combo boxes, in the order of the enumerations.
  static QStringList gridStyleTexts();
  static QStringList moveSnapTexts();

  GridSnapAppPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  GridStyle gridStyle() const { return gridStyle_; }
  Maths::Color4b gridColour() const { return gridColour_; }
  bool smartGrid() const { return smartGrid_; }
  MoveSnap moveSnap() const { return moveSnap_; }
  float surfSnapDist() const { return surfSnapDist_; }
  float surfSnapSpacing() const { return surfSnapSpacing_; }
  bool rotateSnap() const { return rotateSnap_; }
  // Degrees.
  float snapAngle() const { return snapAngle_; }

  // A style or mode outside its enumeration, a length or angle not greater than 0 or past its most, is refused.
  void setGridStyle(int style);
  void setGridColour(Maths::Color4b colour);
  void setSmartGrid(bool on);
  void setMoveSnap(int mode);
  void setSurfSnapDist(float length);
  void setSurfSnapSpacing(float length);
  void setRotateSnap(bool on);
  void setSnapAngle(float degrees);

 private:
  // Sets the field to the value when it differs and marks the change.
  template <class Value>
  void update(Value& field, Value value);
  void markChanged();

  GridStyle gridStyle_ = kGridLines;
  Maths::Color4b gridColour_ = Maths::Color4b(kDefaultGridColour);
  bool smartGrid_ = true;
  MoveSnap moveSnap_ = kMoveSnapOff;
  float surfSnapDist_ = kDefaultSurfSnapDist;
  float surfSnapSpacing_ = kDefaultSurfSnapSpacing;
  bool rotateSnap_ = false;
  float snapAngle_ = kDefaultSnapAngle;
  bool loading_ = false;
};

}  // namespace JEditor
