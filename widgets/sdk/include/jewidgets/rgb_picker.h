// The colour editor of the property pages: three rows of a slider and a spin box for the components of a
// colour, a style button whose menu switches the rows between red/green/blue and hue/saturation/value (for this
// picker or for every picker of the process), and a swatch that shows the colour and opens the colour dialog.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>

#include "jewidgets/export.h"
#include "jewidgets/maths_metatypes.h"
#include "jewidgets/rgb_display_style.h"

class QAction;
class QMenu;

namespace Ui {
class RGBAPicker;
}

class JEWIDGETS_API RGBPicker : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit RGBPicker(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                     bool alphaRow = false);
  ~RGBPicker() override;

  // The colour of the rows, opaque.
  virtual Maths::Color4b value() const;

  RGBDisplayStyle style() const { return style_; }
  QString title() const;
  void setTitle(const QString& title);
  QObject* qObject() { return this; }

 public slots:
  // Shows the colour and emits valueChanged, unless it is the colour shown already.
  virtual void setValue(Maths::Color4b value);
  // The rows and the swatch; the style button stays usable.
  virtual void setEnabled(bool enabled);
  void setStyle(RGBDisplayStyle style);

 signals:
  void valueChanged(Maths::Color4b value);

 protected slots:
  virtual void colorPickerClicked();
  void styleClicked();
  void spinSlideValueChanged();
  void styleSelected(QAction* action);

 protected:
  // Switches the rows to the style, keeping the colour; global tells which of the menu's actions is checked.
  void _setStyle(RGBDisplayStyle style, bool global);
  // The colour of the three rows in the current style.
  QColor qcVal() const;
  void setQCVal(const QColor& colour);
  // Shows the colour's red, green and blue without a signal.
  void setVal(Maths::Color4b value);
  void setButtonColor(const QColor& colour);
  void setReady(bool ready) { ready_ = ready; }

  std::unique_ptr<Ui::RGBAPicker> form_;
  QMenu* menuStyle_;

 private:
  void removeAlphaRow();
  void connectRow(class QSlider* slider, class QSpinBox* spin);

  RGBDisplayStyle style_ = StyleRGB;
  bool ready_ = false;
  bool applyingStyle_ = false;
};
