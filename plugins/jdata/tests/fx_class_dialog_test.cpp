// The particle-class dialog over the sample database: its four tabs without an "Object" tab; opening and
// re-reading writing nothing whatever the class holds (counts past the spin boxes, frames past the grid,
// colours between bytes, blending on), read-only or not; the frame grid's ranges and the frames clamped when
// the rows go down; the texture view's grid and outlines, their colours on the screen, and the view closed and
// reopened with the texture and taken off the screen when the dialog closes; frames picked with the pointer,
// never past the grid, and not at all in a read-only dialog; equal colours and re-read blending writing
// nothing; the physics sliders' refusals; the particle page's degrees, its tolerance in radians and its whole
// records; and emptied fields refused naming the item.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>

#include "environment_dialog_support.h"
#include "fx_class_dialog_support.h"
#include "fx_particle/fxcp_builder.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "jewidgets/rgba_picker.h"

namespace JDataTest {
namespace {

using Vec2 = Maths::Vec2<float>;
using Dimension = J::FxClass::Dimension<float>;

// The screen's virtual extent, which the texture layer covers.
constexpr float kWide = 1280.0f;
// At the 320 by 256 pixels that showScreen() sets, one pixel covers 4 by 4 of these units.
constexpr float kHigh = 1024.0f;

// The bottom left corner of a layer placed in a rectangle.
Vec2 cornerOf(const JEditor::JeLayer& layer) {
  // The screen's origin seen from a layer that is merely shifted is the layer's corner negated: a
  // corner at (320, 128) gives (-320, -128), and the signs are turned back below.
  const Vec2 origin = layer.screenToLayer(Vec2(0.0f, 0.0f));
  return Vec2(-origin.x, -origin.y);
}

// The fixture adds grid setup, the opened texture view and short access to the edit fields and
// sliders. Its helpers use ASSERT, which leaves only the helper, so a caller that must stop as
// well wraps the call in ASSERT_NO_FATAL_FAILURE.
class FxClassDialog : public FxClassDialogTest {
 protected:
  // The values go straight to the class, past the dialog, so an open dialog has to be told to
  // re-read afterwards. The run time does not hold the frames to the grid: the tests store frame
  // 600 in a grid of 300 cells.
  void setGrid(unsigned int rows, unsigned int columns, unsigned int start, unsigned int end) {
    ASSERT_EQ(spark_.setRows(rows), 0u);
    ASSERT_EQ(spark_.setColumns(columns), 0u);
    ASSERT_EQ(spark_.setStartFrame(start), 0u);
    ASSERT_EQ(spark_.setEndFrame(end), 0u);
  }
  // The dialog open on the image page with the texture view on.
  void openView() {
    ASSERT_TRUE(showScreen());
    ASSERT_NE(open("FXCImagePPImpl"), nullptr);
    // The dialog is activated before the view is switched on, and it stays active for the test
    // that follows.
    activate(*dialog_);
    switchView(true);
    ASSERT_TRUE(textureButton().isChecked()) << textureButton().isEnabled() << textureButton().isVisible();
    ASSERT_NE(view(), nullptr);
  }
  // The corners of the outline rectangles, one per played frame, in the order they were made.
  std::vector<Vec2> outlinedCells() const {
    std::vector<Vec2> cells;
    const std::vector<JEditor::HJeImageLayer>& layers = view()->frameLayers();
    // Each played frame has four layers in a row, and the first of them starts at the cell's
    // corner. Frames 10 to 20 therefore make 44 layers and 11 corners.
    for (size_t i = 0; i < layers.size(); i += 4) cells.push_back(cornerOf(*layers[i]));
    return cells;
  }
  static FocusLineEdit& edit(QWidget& page, const char* name) { return *widget<FocusLineEdit>(page, name); }
  static FloatScaledSlider& slider(QWidget& page, const char* name) {
    return *widget<FloatScaledSlider>(page, name);
  }
};

TEST_F(FxClassDialog, IsTheImageColorPhysicsAndParticleTabsWithoutAnObjectTab) {
  ASSERT_NE(open("FXCImagePPImpl"), nullptr);
  EXPECT_EQ(dialog_->objectName(), "FXCPPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "FxClassParticle spark - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Image", "Color", "Physics", "Particle"}));
  for (const char* name : {"FXCColorPPImpl", "FXCPhysicsPPImpl", "FXCParticlePPImpl"}) {
    EXPECT_NE(page<QWidget>(*dialog_, name), nullptr) << name;
  }
  QWidget* physics = page<QWidget>(*dialog_, "FXCPhysicsPPImpl");
  // isVisibleTo() tells whether the box would show if its page did, so the answer does not depend
  // on which tab is in front.
  EXPECT_FALSE(widget<QCheckBox>(*physics, "chkCollide_")->isVisibleTo(physics)) << "the collide row stays hidden";
  EXPECT_FALSE(slider(*physics, "fssRestitution_").isEnabled());
  QWidget* particle = page<QWidget>(*dialog_, "FXCParticlePPImpl");
  EXPECT_FALSE(widget<QWidget>(*particle, "grpAspectRatio_")->isVisibleTo(particle));
}

TEST_F(FxClassDialog, OpeningAndReReadingWriteNothingWhateverTheClassHolds) {
  // The settings are functions so that each is applied just before its dialog opens. They add up:
  // the second runs on a class that still holds the first one's grid.
  const std::function<void()> settings[] = {
      [this] { setGrid(100, 3, 500, 600); },
      [this] {
        // At 255 steps to the unit, 0.1234 falls between bytes 31 and 32, so a picker writing back
        // its byte colour would alter the class and fail the snapshot.
        ASSERT_EQ(spark_.setStartColor(Maths::Vec4<float>(0.1234f, 0.5f, 0.9876f, 0.3f)), 0u);
        ASSERT_EQ(spark_.setBlend(true), 0u);
        ASSERT_EQ(spark_.setFrameLoop(0.0f), 0u);
      },
      [this] {
        ASSERT_EQ(spark_.setOrigin(Vec2(150.0f, -250.0f)), 0u);
        ASSERT_EQ(spark_.setTexture(J::Texture::create("__internal", 1, database_)), 0u);
      }};
  for (bool readOnly : {false, true}) {
    for (const auto& set : settings) {
      SCOPED_TRACE(readOnly);
      set();
      // Snapshot and step count are taken once the setting is in place, so that only what the
      // dialog does can make a difference.
      const Utils::Ref<JEditor::JObjectData> before = snapshotOf(spark_);
      const int steps = history().undoCount();
      std::unique_ptr<JEditor::JPropsDlg> made;
      if (readOnly) {
        // The read-only dialog comes from the builder, whose last argument asks for it, and not
        // from the tool. The unique_ptr deletes it if an assertion leaves the test early.
        made.reset(JEditor::FXCPBuilder::instance().createPropertiesDialog(spark_, nullptr, false, true));
        dialog_ = made.get();
      } else {
        ASSERT_NE(open("FXCImagePPImpl"), nullptr);
      }
      QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
      activate(*dialog_);
      // The re-read is asked for twice, through the tool and at the dialog itself, because the
      // read-only dialog was not opened by the tool.
      tool()->onObjectChanged(spark_);
      dialog_->onObjectChanged(spark_);
      deactivate();
      EXPECT_TRUE(sameSnapshot(*before, spark_));
      EXPECT_EQ(history().undoCount(), steps);
      EXPECT_EQ(announced.count(), 0);
      dialog_->close();
      // release() gives the pointer up without deleting, since the dialog has been closed just
      // above; after an open through the tool it holds null and this does nothing.
      made.release();
      settle();
    }
  }
}

TEST_F(FxClassDialog, LoweringTheRowsClampsTheFramesInTheSpinBoxesAndTheClass) {
  setGrid(8, 8, 30, 40);
  ASSERT_NE(open("FXCImagePPImpl"), nullptr);
  // 8 by 8 makes 64 cells counted from 0, so the last frame is 63.
  EXPECT_EQ(spin("spinStart_").maximum(), 63);
  EXPECT_EQ(spin("spinRows_").minimum(), 1);
  EXPECT_EQ(spin("spinRows_").maximum(), 64);
  // The signal is named as a string because image_ is a plain QWidget pointer, whose type does not
  // declare objectChanged; Qt looks it up at run time.
  QSignalSpy announced(image_, SIGNAL(objectChanged(J::Object)));
  // Two rows of 8 leave 16 cells, so both 30 and 40 come down to 15, in the spin boxes and in the
  // class.
  spin("spinRows_").setValue(2);
  EXPECT_EQ(spark_.rows(), 2u);
  for (const char* name : {"spinStart_", "spinEnd_"}) {
    EXPECT_EQ(spin(name).maximum(), 15) << name;
    EXPECT_EQ(spin(name).value(), 15) << name;
  }
  EXPECT_EQ(spark_.startFrame(), 15u);
  EXPECT_EQ(spark_.endFrame(), 15u);
  // The rows and the two clamped frames count as one change, so listeners hear of it once.
  EXPECT_EQ(announced.count(), 1);

  // With one column the 2 rows leave 2 cells, so the end frame falls from 15 to 1.
  spin("spinColumns_").setValue(1);
  EXPECT_EQ(spark_.columns(), 1u);
  EXPECT_EQ(spin("spinEnd_").value(), 1);
  EXPECT_EQ(spark_.endFrame(), 1u);
}

TEST_F(FxClassDialog, TheViewOutlinesThePlayedFramesOverTheGridOneCellOrSixtyFour) {
  // Lines are counted between cells: 8 by 8 has 7 each way, 14 in all, and a single cell has none.
  // The third case starts past its end, and its cells run downwards from 20 to 10.
  const struct {
    unsigned int rows, columns, start, end;
    size_t gridLines;
    std::vector<unsigned int> cells;
  } cases[] = {
      {1, 1, 0, 0, 0, {0}},
      {8, 8, 10, 20, 14, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {8, 8, 20, 10, 14, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
  };
  ASSERT_NO_FATAL_FAILURE(openView());
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.rows << "x" << test.columns << " " << test.start << "-" << test.end);
    setGrid(test.rows, test.columns, test.start, test.end);
    // A change elsewhere re-reads the page but leaves the view; the screen's resize rebuilds it.
    tool()->onObjectChanged(spark_);
    emit screen_->screenResized(320, 256);
    EXPECT_EQ(view()->gridLayers().size(), test.gridLines);
    const float w = kWide / float(test.columns);
    const float h = kHigh / float(test.rows);
    std::vector<Vec2> expected;
    // The division is between whole numbers: frame 10 of 8 columns is column 2, row 1, so its
    // corner lies at (320, 128) for cells of 160 by 128.
    for (unsigned int frame : test.cells) expected.push_back(Vec2((frame % test.columns) * w, (frame / test.columns) * h));
    const std::vector<Vec2> cells = outlinedCells();
    // The sizes are asserted before the loop, which indexes both lists by the same counter.
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_FLOAT_EQ(cells[i].x, expected[i].x) << i;
      EXPECT_FLOAT_EQ(cells[i].y, expected[i].y) << i;
    }
    // The highest frame is one below the cell count: 63 for 8 by 8, and 0 for the single cell.
    EXPECT_EQ(spin("spinStart_").maximum(), int(test.rows * test.columns) - 1);
    EXPECT_EQ(view()->imageLayer()->extent().x, kWide);
  }
  EXPECT_EQ(view()->name(), "FxClass 'spark' texture 'PLANKS'");
  EXPECT_EQ(screen_->activeLayerSet(), view());
}

TEST_F(FxClassDialog, TheScreenShowsTheRedGridAndOutlinesFromYellowToGreen) {
  setGrid(8, 8, 10, 20);
  ASSERT_NO_FATAL_FAILURE(openView());
  const QImage shown = picture();
  ASSERT_FALSE(shown.isNull());
  const int width = shown.width();
  const int height = shown.height();
  // The pixel of the screen right of and above a point of the virtual extent, whose y runs upwards.
  auto at = [&](float x, float y) {
    // The column is held to the last one, as a point on the right edge would otherwise fall one
    // pixel outside the image.
    const int column = std::min(width - 1, int(x / kWide * float(width)));
    // Image rows count downwards, hence the flip. In a picture 256 high, y = 128 gives 0.875 * 256
    // - 0.5 = 223.5, which is row 223, the one just above that height.
    const int row = std::min(height - 1, int((1.0f - y / kHigh) * float(height) - 0.5f));
    return shown.pixel(column, row);
  };
  const float w = kWide / 8.0f;
  const float h = kHigh / 8.0f;
  // The point is level with the middle of cell row 6, while frames 10 to 20 lie in rows 1 and 2,
  // so no outline covers the line here. The mask drops the alpha byte.
  EXPECT_EQ(at(w * 7.0f, h * 6.5f) & 0xffffffu, 0xff0000u) << "a grid line between columns 6 and 7";
  EXPECT_EQ(at(w * 2.5f, h) & 0xffffffu, 0xffff00u) << "the bottom edge of frame 10";
  EXPECT_EQ(at(w * 4.5f, h * 2.0f) & 0xffffffu, 0x00ff00u) << "the bottom edge of frame 20";
  // Frame 15 is column 7 of row 1 and five of the ten steps from 10 to 20, so its red should be
  // near the middle; the wide bounds leave room for how the blend is rounded.
  const QRgb halfway = at(w * 7.5f, h);
  EXPECT_GT(qRed(halfway), 64) << "frame 15 between yellow and green";
  EXPECT_GT(qGreen(halfway), 200);
  EXPECT_LT(qRed(halfway), 200);
  shown.save(path("view.png"));
}

TEST_F(FxClassDialog, AViewBehindAnotherRebuildsHiddenAndComesToTheFrontWhenTheDialogIsLeft) {
  ASSERT_TRUE(showScreen());
  JEditor::LayerSet* camera = screen_->activeLayerSet();
  ASSERT_NE(camera, nullptr);
  ASSERT_NO_FATAL_FAILURE(openView());
  ASSERT_EQ(screen_->activeLayerSet(), view());
  // activateLayerSet() answers with 0 or more for a set the screen lists and with -1 for one it
  // does not.
  ASSERT_GE(screen_->activateLayerSet(camera), 0);
  EXPECT_FALSE(view()->imageLayer()->visible());
  // The new row count rebuilds the outlines and grid while the camera's set is in front, so the
  // new layers have to start hidden.
  spin("spinRows_").setValue(4);
  // Without this check the loop below would pass over an empty list and prove nothing.
  ASSERT_FALSE(view()->frameLayers().empty());
  for (const JEditor::HJeImageLayer& layer : view()->frameLayers()) EXPECT_FALSE(layer->visible());
  for (const JEditor::HJeImageLayer& layer : view()->gridLayers()) EXPECT_FALSE(layer->visible());

  // Leaving the dialog is what brings the view forward again; the test does not activate its layer
  // set itself.
  deactivate();
  EXPECT_EQ(screen_->activeLayerSet(), view()) << "back in front when the user leaves the dialog";
  EXPECT_TRUE(view()->imageLayer()->visible());
  for (const JEditor::HJeImageLayer& layer : view()->frameLayers()) EXPECT_TRUE(layer->visible());
}

TEST_F(FxClassDialog, ATextureChangeReopensTheViewAndTheNullEntryLeavesItClosed) {
  ASSERT_NO_FATAL_FAILURE(openView());
  Announcements heard(*image_);
  auto& chooser = *widget<ClassCombo>(*image_, "texture_");
  pick(chooser, "GRID");
  EXPECT_EQ(spark_.texture(), grid_);
  EXPECT_EQ(heard.heard, (QStringList{"object", "children"}));
  // The view is fetched anew after each texture change, because the dialog closes the old one and
  // opens another.
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->name(), "FxClass 'spark' texture 'GRID'");
  EXPECT_TRUE(textureButton().isChecked());
  EXPECT_EQ(screen_->activeLayerSet(), view());

  // A texture changed elsewhere reopens the view too.
  ASSERT_EQ(spark_.setTexture(planks_), 0u);
  // The setter above tells nobody, so the dialog learns of the new texture only through this call.
  tool()->onObjectChanged(spark_);
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->name(), "FxClass 'spark' texture 'PLANKS'");

  // Unlike the frame texture, a particle class may go without a texture. The view then closes, and
  // its button is both released and disabled.
  pick(chooser, "<null>");
  EXPECT_FALSE(spark_.texture().valid());
  EXPECT_EQ(view(), nullptr);
  EXPECT_FALSE(textureButton().isChecked());
  EXPECT_FALSE(textureButton().isEnabled());
  EXPECT_NE(screen_->activeLayerSet(), nullptr) << "the camera's set is in front again";
}

TEST_F(FxClassDialog, ClosingTheDialogOrDestroyingTheClassTakesTheViewOffTheScreen) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    ASSERT_NO_FATAL_FAILURE(openView());
    // The pointer is kept because view() goes through the image page and cannot name this layer
    // set once the dialog is gone.
    JEditor::LayerSet* shown = view();
    ASSERT_EQ(screen_->activeLayerSet(), shown);
    if (destroy) {
      // The signal alone stands for the destruction; the test does not call destroy(), so spark_
      // stays usable.
      emit tool()->objectLifetime(spark_, false);
    } else {
      dialog_->close();
    }
    EXPECT_NE(screen_->activeLayerSet(), shown);
    EXPECT_EQ(screen_->activateLayerSet(shown), -1) << "no longer listed";
    settle();
    // The page belonged to the dialog just closed. With image_ null, view() answers null until the
    // next open().
    image_ = nullptr;
  }
}

TEST_F(FxClassDialog, PressDragAndReleasePickTheStartAndTheEndFrame) {
  setGrid(8, 8, 0, 0);
  ASSERT_NO_FATAL_FAILURE(openView());
  JEditor::JeLayer& layer = *view()->layer();
  const float w = kWide / 8.0f;
  const float h = kHigh / 8.0f;
  // The point is in column 3 of row 2, so the frame is 2 * 8 + 3 = 19. A press sets both ends, and
  // the drag that follows moves only the end.
  point(layer, Pointer::kPress, 3.5f * w, 2.5f * h);
  EXPECT_EQ(spark_.startFrame(), 19u);
  EXPECT_EQ(spark_.endFrame(), 19u);
  point(layer, Pointer::kDrag, 5.5f * w, 2.5f * h);
  EXPECT_EQ(spark_.endFrame(), 21u);
  // The release falls elsewhere in the same cell, column 5 of row 2, so the end stays at 21.
  point(layer, Pointer::kRelease, 5.2f * w, 2.2f * h);
  EXPECT_EQ(spark_.endFrame(), 21u);
  EXPECT_EQ(spin("spinEnd_").value(), 21);
  // The point lies in frame 0, so a drag that was still running would show as a changed end frame.
  point(layer, Pointer::kDrag, 0.5f * w, 0.5f * h);
  EXPECT_EQ(spark_.endFrame(), 21u) << "the released button ended the drag";

  // Column and row are held to the grid separately. (1281, -10) becomes column 7, row 0, which is
  // frame 7; (-1, 1013.76) becomes column 0, row 7, which is frame 56. A press exactly on the far
  // corner would be column 8, row 8 and is held to 63.
  const struct {
    Vec2 pressed;
    unsigned int frame;
  } edges[] = {{Vec2(kWide * 2.0f, kHigh * 3.0f), 63},
               {Vec2(kWide, kHigh), 63},
               {Vec2(-50.0f, -1.0f), 0},
               {Vec2(kWide + 1.0f, -10.0f), 7},
               {Vec2(-1.0f, kHigh * 0.99f), 56}};
  for (const auto& edge : edges) {
    SCOPED_TRACE(testing::Message() << edge.pressed.x << ", " << edge.pressed.y);
    point(layer, Pointer::kPress, edge.pressed.x, edge.pressed.y);
    EXPECT_EQ(spark_.startFrame(), edge.frame);
    // The release ends the drag, so that the next press starts a fresh pick.
    point(layer, Pointer::kRelease, edge.pressed.x, edge.pressed.y);
  }
  // Dragging backwards runs the outlines downwards.
  point(layer, Pointer::kPress, 4.5f * w, 4.5f * h);
  // The release point counts as well, without a drag between: column 1 of row 3 is frame 25, below
  // the start at 4 * 8 + 4 = 36.
  point(layer, Pointer::kRelease, 1.5f * w, 3.5f * h);
  EXPECT_EQ(spark_.startFrame(), 36u);
  EXPECT_EQ(spark_.endFrame(), 25u);
  // The outlines begin with the start frame even when it is the higher one; frame 36 stands in
  // column 4.
  EXPECT_EQ(outlinedCells().front().x, 4.0f * w);
}

TEST_F(FxClassDialog, AReadOnlyDialogsViewShowsButRefusesPicks) {
  setGrid(8, 8, 3, 4);
  ASSERT_TRUE(showScreen());
  std::unique_ptr<JEditor::JPropsDlg> dialog(
      JEditor::FXCPBuilder::instance().createPropertiesDialog(spark_, nullptr, false, true));
  image_ = page<QWidget>(*dialog, "FXCImagePPImpl");
  EXPECT_FALSE(spin("spinStart_").isEnabled());
  // Looking at the texture changes nothing in the class, so this button stays usable while the
  // spin box above is disabled.
  ASSERT_TRUE(textureButton().isEnabled());
  // setChecked() emits toggled but not clicked, so the view has to follow the button's state and
  // not the click.
  textureButton().setChecked(true);
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(outlinedCells().size(), 2u);
  // The point lies in frame 0, which is neither of the stored frames 3 and 4, so a pick that got
  // through would show.
  point(*view()->layer(), Pointer::kPress, 10.0f, 10.0f);
  point(*view()->layer(), Pointer::kRelease, 10.0f, 10.0f);
  EXPECT_EQ(spark_.startFrame(), 3u);
  EXPECT_EQ(spark_.endFrame(), 4u);
  // The dialog goes before the screen is checked, and image_ is cleared because its page went with
  // it.
  dialog.reset();
  image_ = nullptr;
  EXPECT_NE(screen_->activeLayerSet(), nullptr);
}

TEST_F(FxClassDialog, EqualColoursAndABlendReReadWriteNothing) {
  ASSERT_EQ(spark_.setStartColor(Maths::Vec4<float>(0.2f, 0.4f, 0.6f, 0.8f)), 0u);
  QWidget* color = open("FXCColorPPImpl");
  ASSERT_NE(color, nullptr);
  QSignalSpy announced(color, SIGNAL(objectChanged(J::Object)));
  auto& start = *widget<RGBAPicker>(*color, "startColor_");
  const Maths::Vec4<float> stored = spark_.startColor();
  // The signal is emitted by hand in place of a pick. The page has to compare in bytes, since the
  // stored floats and a colour that has been through bytes need not be equal.
  emit start.valueChanged(Maths::Color4b(stored));
  EXPECT_EQ(announced.count(), 0) << "the colour the class holds";
  EXPECT_EQ(spark_.startColor().x, stored.x) << "not rounded to bytes";

  emit start.valueChanged(Maths::Color4b(10, 20, 30, 40));
  EXPECT_EQ(Maths::Color4b(spark_.startColor()).value(), Maths::Color4b(10, 20, 30, 40).value());
  EXPECT_EQ(announced.count(), 1);

  announced.clear();
  // The blend is flipped behind the dialog's back, so the re-read has to change the check box.
  // That change must not be taken for the user's and written again.
  ASSERT_EQ(spark_.setBlend(!spark_.blend()), 0u);
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(spark_);
  tool()->onObjectChanged(spark_);
  EXPECT_EQ(widget<QCheckBox>(*color, "chkBlend_")->isChecked(), spark_.blend());
  EXPECT_EQ(announced.count(), 0);
  EXPECT_TRUE(sameSnapshot(*before, spark_));
}

TEST_F(FxClassDialog, TheMassSliderAndTheRunTimeRefuseWhatTheyCannotTake) {
  ASSERT_EQ(spark_.setMass(2.0f), 0u);
  std::unique_ptr<JEditor::JPropsDlg> dialog(
      JEditor::FXCPBuilder::instance().createPropertiesDialog(spark_, nullptr, false, false));
  QWidget* physics = page<QWidget>(*dialog, "FXCPhysicsPPImpl");
  ASSERT_NE(physics, nullptr);
  QSignalSpy announced(physics, SIGNAL(objectChanged(J::Object)));
  activate(*dialog);
  // 0.0005 is below the slider's own minimum, so the message names the limits and the class keeps
  // its mass of 2.
  typeValue(slider(*physics, "fssMass_"), "0.0005");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 0.0005 is smaller than min value 0.001");
  EXPECT_EQ(spark_.mass(), 2.0f);
  typeValue(slider(*physics, "fssMass_"), "3.5");
  EXPECT_EQ(spark_.mass(), 3.5f);
  EXPECT_EQ(announced.count(), 1);

  // The class goes while the dialog stays open: the run time refuses every write.
  ASSERT_EQ(spark_.destroy(), 0u);
  announced.clear();
  typeValue(slider(*physics, "fssSpring_"), "5");
  EXPECT_EQ(lastMessage(), "Bad value for J item / You have entered an invalid value for Spring please reenter");
  EXPECT_EQ(shownValue(slider(*physics, "fssSpring_")), "0") << "the run time's value";
  EXPECT_EQ(announced.count(), 0);
}

TEST_F(FxClassDialog, OrientationsAreTypedInDegreesAndKeptInRadians) {
  QWidget* particle = open("FXCParticlePPImpl");
  ASSERT_NE(particle, nullptr);
  QSignalSpy announced(particle, SIGNAL(objectChanged(J::Object)));
  FocusLineEdit& start = edit(*particle, "edtOIC_");
  typeAndLeave(start, "90");
  // The comparison is exact, so the page has to convert by the same float factor and in the same
  // way.
  EXPECT_EQ(spark_.orientation().initial, 90.0f * 0.01745329f);
  EXPECT_EQ(announced.count(), 1);
  tool()->onObjectChanged(spark_);
  EXPECT_EQ(start.text(), "90");

  // Within 0.001 radians: about 0.057 degrees.
  typeAndLeave(start, "90.05");
  EXPECT_EQ(spark_.orientation().initial, 90.0f * 0.01745329f);
  typeAndLeave(start, "90.1");
  EXPECT_EQ(spark_.orientation().initial, 90.1f * 0.01745329f);
  EXPECT_EQ(announced.count(), 2);

  // The radius is written as a whole record, so one typed field has to travel with the stored
  // values of the others.
  typeAndLeave(edit(*particle, "edtRDR_"), "0.25");
  EXPECT_EQ(spark_.radius().deltaRange, 0.25f);
  EXPECT_EQ(spark_.radius().initial, 1.0f) << "the rest of the record as stored";
}

TEST_F(FxClassDialog, ARefusedFieldKeepsTheOthersOfTheRecord) {
  // These fractions have exact binary forms, so the shown texts and the equality checks below need
  // no tolerance.
  Dimension radius;
  radius.initial = 2.0f;
  radius.initialRange = 0.5f;
  radius.initialDistribution = J::FxClass::kGaussian;
  radius.delta = -0.25f;
  radius.deltaRange = 0.125f;
  ASSERT_EQ(spark_.setRadius(radius), 0u);
  QWidget* particle = open("FXCParticlePPImpl");
  ASSERT_NE(particle, nullptr);
  const int steps = history().undoCount();
  const struct {
    const char* field;
    const char* item;
    const char* shown;
  } cases[] = {{"edtRIC_", "Initial Radius", "2"}, {"edtRDR_", "Delta Radius Range", "0.125"},
               {"edtOIR_", "Initial Orientation Range", "0"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.field);
    // An empty text holds no number. It must be refused, not read as 0, and the field then shows
    // the stored value again.
    typeAndLeave(edit(*particle, test.field), "");
    EXPECT_EQ(lastMessage(), QStringLiteral("Bad value for J item / You have entered an invalid value for ") +
                                 test.item + " please reenter");
    EXPECT_EQ(edit(*particle, test.field).text(), test.shown);
  }
  const Dimension kept = spark_.radius();
  EXPECT_EQ(kept.initial, 2.0f);
  EXPECT_EQ(kept.initialRange, 0.5f);
  EXPECT_EQ(kept.initialDistribution, J::FxClass::kGaussian);
  EXPECT_EQ(kept.delta, -0.25f);
  EXPECT_EQ(kept.deltaRange, 0.125f);
  deactivate();
  // Refused entries leave the record as it was, so ending the activation records no step.
  EXPECT_EQ(history().undoCount(), steps);

  // The current distribution again writes nothing; another writes the record with the fields as stored.
  QSignalSpy announced(particle, SIGNAL(objectChanged(J::Object)));
  // The initial distribution is already gaussian from the setup, while the delta one picked next
  // is not, so one of the two picks writes.
  pick(*widget<QComboBox>(*particle, "comboRID_"), "gaussian");
  EXPECT_EQ(announced.count(), 0);
  pick(*widget<QComboBox>(*particle, "comboRDD_"), "gaussian");
  EXPECT_EQ(spark_.radius().deltaDistribution, J::FxClass::kGaussian);
  EXPECT_EQ(spark_.radius().delta, -0.25f);
  EXPECT_EQ(announced.count(), 1);
}

TEST_F(FxClassDialog, EmptiedLoopsAreRefusedNamingTheItemAndMakeNoStep) {
  ASSERT_EQ(spark_.setFrameLoop(2.0f), 0u);
  ASSERT_EQ(spark_.setColorLoop(3.0f), 0u);
  ASSERT_NE(open("FXCImagePPImpl"), nullptr);
  QWidget* color = page<QWidget>(*dialog_, "FXCColorPPImpl");
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  const int steps = history().undoCount();
  // Besides the empty text, the cases try a zero, a lone minus sign and a number too small to be
  // taken.
  const struct {
    QWidget* page;
    const char* field;
    const char* typed;
    const char* item;
    const char* shown;
  } cases[] = {{image_, "edtFLoop_", "", "Frame loop", "2"},     {image_, "edtFLoop_", "0", "Frame loop", "2"},
               {color, "edtCLoop_", "", "Color loop", "3"},      {color, "edtCLoop_", "-", "Color loop", "3"},
               {color, "edtCLoop_", "0.0001", "Color loop", "3"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.field << " '" << test.typed << "'");
    // The returned page is not used: the call is made to bring the field's page to the front
    // before typing.
    page<QWidget>(*dialog_, test.page->objectName().toUtf8().constData());
    typeAndLeave(edit(*test.page, test.field), test.typed);
    EXPECT_EQ(lastMessage(), QStringLiteral("Bad value for J item / You have entered an invalid value for ") +
                                 test.item + " please reenter");
    EXPECT_EQ(edit(*test.page, test.field).text(), test.shown);
  }
  EXPECT_EQ(spark_.frameLoop(), 2.0f);
  EXPECT_EQ(spark_.colorLoop(), 3.0f);
  deactivate();
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(history().undoCount(), steps);

  // A new activation begins here. The earlier one held only refusals and left the count at steps,
  // so the accepted 4.5 accounts for the single step.
  activate(*dialog_);
  typeAndLeave(edit(*color, "edtCLoop_"), "4.5");
  EXPECT_EQ(spark_.colorLoop(), 4.5f);
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 1) << "one step for the activation";
}

}  // namespace
}  // namespace JDataTest
