// A page holding one of each widget, rendered offscreen and written as a PNG beside the test's build output,
// with the pickers' swatches in their colours.
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QPushButton>

#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/fx_count_combo.h"
#include "jewidgets/fx_dist_combo.h"
#include "jewidgets/fx_interp_combo.h"
#include "jewidgets/list_selector.h"
#include "jewidgets/quat4f_picker.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vec2f_picker.h"
#include "jewidgets/vec3f_picker.h"
#include "jkit_testing/program_location.h"
#include "widget_test_support.h"

namespace {

TEST(WidgetsPage, RendersEveryWidgetOffscreen) {
  // The page is on the stack and the layouts hand it the widgets as children, so it deletes
  // everything allocated below when the test ends.
  QWidget page;
  auto* columns = new QHBoxLayout(&page);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  auto* slider = new FloatScaledSlider;
  slider->setup(0.0f, 10.0f, -2, 2, 0);
  slider->setValue(2.5f);
  left->addWidget(slider);
  auto* rgb = new RGBPicker;
  rgb->setTitle("Colour");
  rgb->setValue(Maths::Color4b(220, 40, 30));
  left->addWidget(rgb);
  auto* rgba = new RGBAPicker;
  rgba->setTitle("Colour and alpha");
  // Half transparent, yet the swatch is expected to show the plain 30, 90, 220: the alpha must not
  // be blended into it.
  rgba->setValue(Maths::Color4b(30, 90, 220, 128));
  left->addWidget(rgba);
  auto* interp = new FXInterpCombo;
  interp->setSelection(J::FxClass::kTriangle);
  left->addWidget(interp);
  left->addWidget(new FXCountCombo);
  left->addWidget(new FXDistCombo);
  left->addStretch();

  auto* vec2 = new Vec2fPicker;
  vec2->setTitle("Offset");
  vec2->setValue(Maths::Vec2f(0.25f, -0.125f));
  right->addWidget(vec2);
  auto* vec3 = new Vec3fPicker;
  vec3->setTitle("Position");
  vec3->setValue(Maths::Vec3f(1.0f, 2.0f, 3.0f));
  right->addWidget(vec3);
  auto* quat = new Quat4fPicker;
  quat->setTitle("Orientation");
  right->addWidget(quat);
  auto* list = new ListSelector;
  list->setAvailableItems({"Zone", "Group", "Camera", "Light"});
  right->addWidget(list);

  page.show();
  // Grabbing renders the page with its children into a pixmap, so the test needs no screen
  // capture. The same image is saved and then sampled.
  const QImage image = page.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString path = QString(JEWIDGETS_TEST_OUTPUT) + "/widgets_page.png";
  ASSERT_TRUE(image.save(path, "PNG"));
  EXPECT_TRUE(QDir().exists(path));

  for (const auto& [picker, colour] : {std::pair<QWidget*, QColor>{rgb, QColor(220, 40, 30)},
                                       std::pair<QWidget*, QColor>{rgba, QColor(30, 90, 220)}}) {
    // Found by object name, so renaming the button in the picker breaks this lookup, and the next
    // line uses the result directly.
    QPushButton* swatch = picker->findChild<QPushButton*>("btnSwatch_");
    const QPoint centre = swatch->mapTo(&page, swatch->rect().center());
    // Widget positions are in logical units and the image in device pixels. At a ratio of 2, the
    // point (50, 30) is pixel (100, 60). Comparing rgb() values avoids differences in how the two
    // colours are stored.
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()).rgb(), colour.rgb());
  }
}

}  // namespace
