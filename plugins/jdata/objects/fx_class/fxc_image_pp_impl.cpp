/*
 * Edits an fx class's texture, used region, frame grid and frame loop through widgets, and can
 * show the texture over the 3-D screen. A widget's signal reaches its slot, which compares the
 * value with the stored one and writes it if it differs; apart from the texture, such edits end in
 * changed(), which announces them and rebuilds the open view. onObjectChanged() goes the other
 * way, from object to widgets. openView() and closeView() make and remove the layer set and its
 * shader, and a set layerSet_ marks the view as open. Mouse picks set the frame spin boxes, so
 * they are written like typed frames.
 */
#include "fx_class/fxc_image_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

#include "common/tolerance.h"
#include "fx_class/fx_layer_set.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jemanager/je_event.h"
#include "jeplugcore/screen.h"
#include "jserver/database.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// Texture coordinates of the used region: from -100 to 100, on a scale of 10^-4 to 10^3 that starts at tens.
constexpr float kMostCoordinate = 100.0f;
constexpr int kMinCoordinateExponent = -4;
constexpr int kMaxCoordinateExponent = 3;
constexpr int kFirstCoordinateExponent = 1;
// With 64 rows and 64 columns the grid has 4096 cells, so the highest frame the spin boxes can
// offer is 4095.
constexpr int kMostCells = 64;
constexpr float kLeastLoops = 0.001f;

constexpr const char* kFrameLoopName = "Frame loop";

void setUpCoordinates(Vec2fPicker& picker) {
  for (int component = 0; component < 2; ++component) {
    picker.setMax(component, kMostCoordinate);
    picker.setMin(component, -kMostCoordinate);
    picker.setExponent(component, kFirstCoordinateExponent);
    picker.setMaxExponent(component, kMaxCoordinateExponent);
    picker.setMinExponent(component, kMinCoordinateExponent);
  }
}

}  // namespace

// Ranges are set before the signals are connected: setRange() can move a spin box's value, and a
// connected slot would write that to the object. Filling the widgets comes last, when the ranges
// are in place.
FXCImagePPImpl::FXCImagePPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : FXCImagePP(parent, name, flags), fxClass_(fxClass), readOnly_(readOnly) {
  texture_->setClassType(J::Texture::classType());
  texture_->setPropsButtonEnabled(false);
  texture_->setNewButtonEnabled(false);
  texture_->setContext(fxClass_);
  setUpCoordinates(*origin_);
  setUpCoordinates(*extent_);
  spinRows_->setRange(1, kMostCells);
  spinColumns_->setRange(1, kMostCells);
  numberValidator(*edtFLoop_, kLeastLoops);

  connect(texture_, &ClassCombo::selectionChanged, this, &FXCImagePPImpl::onTextureChanged);
  connect(origin_, &Vec2fPicker::valueChanged, this, &FXCImagePPImpl::onOriginChanged);
  connect(extent_, &Vec2fPicker::valueChanged, this, &FXCImagePPImpl::onExtentChanged);
  connect(spinRows_, qOverload<int>(&QSpinBox::valueChanged), this, &FXCImagePPImpl::onRowsChanged);
  connect(spinColumns_, qOverload<int>(&QSpinBox::valueChanged), this, &FXCImagePPImpl::onColumnsChanged);
  connect(spinStart_, qOverload<int>(&QSpinBox::valueChanged), this, &FXCImagePPImpl::onStartChanged);
  connect(spinEnd_, qOverload<int>(&QSpinBox::valueChanged), this, &FXCImagePPImpl::onEndChanged);
  connect(edtFLoop_, &FocusLineEdit::lostFocus, this, &FXCImagePPImpl::onFLoopLostFocus);
  // activated comes from the user's choice and not from code, so onObjectChanged() can set both
  // combo boxes without blocking them.
  connect(comboFLT_, qOverload<int>(&QComboBox::activated), this, &FXCImagePPImpl::onFLTChanged);
  connect(comboFCT_, qOverload<int>(&QComboBox::activated), this, &FXCImagePPImpl::onFCTChanged);
  // toggled also fires when code calls setChecked(); onTextureChanged() relies on this to close
  // the view and open it again.
  connect(btnTexture_, &QPushButton::toggled, this, &FXCImagePPImpl::onTextureButtonToggled);

  for (QWidget* editor : {static_cast<QWidget*>(texture_), static_cast<QWidget*>(origin_),
                          static_cast<QWidget*>(extent_), static_cast<QWidget*>(spinRows_),
                          static_cast<QWidget*>(spinColumns_), static_cast<QWidget*>(comboFLT_),
                          static_cast<QWidget*>(comboFCT_), static_cast<QWidget*>(spinStart_),
                          static_cast<QWidget*>(spinEnd_), static_cast<QWidget*>(edtFLoop_)}) {
    editor->setEnabled(!readOnly_);
  }
  // The button is not among the editors above because it depends on there being a texture, not on
  // readOnly_, so a read-only page can open the view too.
  btnTexture_->setEnabled(false);
  onObjectChanged();
}

// The screen and the image layer were handed the layer set and this page, so both must be taken
// back before the members go.
FXCImagePPImpl::~FXCImagePPImpl() { closeTextureView(); }

void FXCImagePPImpl::closeTextureView() {
  {
    // The toggle is silenced and closeView() called directly, because onTextureButtonToggled()
    // returns early without a screen and the view has to be released in that case too.
    const QSignalBlocker quiet(btnTexture_);
    btnTexture_->setChecked(false);
  }
  closeView();
}

void FXCImagePPImpl::onObjectChanged() {
  J::Texture texture;
  {
    BusyMark busy;
    texture = fxClass_.texture();
    // What the widgets cannot show (a texture the chooser does not list, more than 64 cells a side, a frame
    // past the grid) stays stored: their echoes would write what they show.
    const QSignalBlocker quietTexture(texture_);
    texture_->setSelection(texture);
    const QSignalBlocker quietOrigin(origin_);
    const QSignalBlocker quietExtent(extent_);
    origin_->setValue(fxClass_.origin());
    extent_->setValue(fxClass_.extent());
    const QSignalBlocker quietRows(spinRows_);
    const QSignalBlocker quietColumns(spinColumns_);
    const QSignalBlocker quietStart(spinStart_);
    const QSignalBlocker quietEnd(spinEnd_);
    // The limit is applied to the unsigned count before the cast, so a very large count cannot
    // become negative: 100 stored rows show as 64.
    spinRows_->setValue(static_cast<int>(std::min(fxClass_.rows(), unsigned(kMostCells))));
    spinColumns_->setValue(static_cast<int>(std::min(fxClass_.columns(), unsigned(kMostCells))));
    // The ranges come from the two grid boxes just filled, and the frames below are limited by
    // them, so this order matters. Nothing is clamped in the object, because this is a read.
    setFrameRanges(false);
    spinStart_->setValue(static_cast<int>(std::min(fxClass_.startFrame(), unsigned(spinStart_->maximum()))));
    spinEnd_->setValue(static_cast<int>(std::min(fxClass_.endFrame(), unsigned(spinEnd_->maximum()))));
    comboFLT_->setSelection(fxClass_.frameInterpType());
    comboFCT_->setSelection(fxClass_.frameCountType());
    showFrameLoop();
    btnTexture_->setEnabled(texture.valid());
  }
  // The view's shader was made for viewTexture_, so another texture means closing the view and
  // opening a new one.
  if (!layerSet_ || viewTexture_ == texture) return;
  closeView();
  if (texture.valid()) {
    openView();
  } else {
    // This toggle may run closeView() again, which then finds no layer set or shader left to
    // remove.
    btnTexture_->setChecked(false);
  }
}

void FXCImagePPImpl::showFrameLoop() { edtFLoop_->setText(numberText(fxClass_.frameLoop())); }

// Works from the grid shown in the spin boxes, not the stored one. The frame boxes are silenced
// because a narrower range can move their values, and the echo would write a frame even when
// `clamp` is false.
void FXCImagePPImpl::setFrameRanges(bool clamp) {
  // Frames count from 0: 4 rows of 8 columns give a last frame of 31. Both grid boxes start at 1,
  // so this is at least 0.
  const int last = spinRows_->value() * spinColumns_->value() - 1;
  for (QSpinBox* frame : {spinStart_, spinEnd_}) {
    const QSignalBlocker quiet(frame);
    frame->setRange(0, last);
  }
  if (!clamp) return;
  // The boxes were cut to the range without a signal, so the stored frames have to be cut here.
  if (fxClass_.startFrame() > unsigned(last)) fxClass_.setStartFrame(unsigned(last));
  if (fxClass_.endFrame() > unsigned(last)) fxClass_.setEndFrame(unsigned(last));
}

// Slots call this after their own busy mark has ended. A `parts` of 0, as the loop settings pass,
// sends the signal and leaves an open view alone.
void FXCImagePPImpl::changed(unsigned int parts) {
  emit objectChanged(fxClass_);
  if (!layerSet_ || parts == 0) return;
  BusyMark busy;
  layerSet_->rebuild(parts);
}

// The view is switched off before the write and its former state kept in wasOn. childrenChanged
// follows objectChanged because the texture is the class's child row in the tree.
void FXCImagePPImpl::onTextureChanged(const J::Object& picked) {
  const bool wasOn = btnTexture_->isChecked();
  btnTexture_->setChecked(false);
  btnTexture_->setEnabled(picked.valid());
  bool written = false;
  {
    BusyMark busy;
    if (picked != fxClass_.texture()) {
      fxClass_.setTexture(J::Texture::cast(picked));
      written = true;
    }
  }
  if (written) {
    emit objectChanged(fxClass_);
    emit childrenChanged(fxClass_);
  }
  // Checking the button runs openView(), which takes the texture from the object, so this has to
  // wait until the new one is written.
  if (wasOn && picked.valid()) btnTexture_->setChecked(true);
}

void FXCImagePPImpl::onOriginChanged(const Maths::Vec2f& origin) {
  {
    BusyMark busy;
    // A value that matches the stored one ends here, with no write, signal or rebuild.
    if (sameVector(origin, fxClass_.origin())) return;
    fxClass_.setOrigin(origin);
  }
  changed(FXLayerSet::kAll);
}

void FXCImagePPImpl::onExtentChanged(const Maths::Vec2f& extent) {
  {
    BusyMark busy;
    if (sameVector(extent, fxClass_.extent())) return;
    fxClass_.setExtent(extent);
  }
  changed(FXLayerSet::kAll);
}

// The getter and setter come in as member pointers, so the four spin box slots share one path. The
// boxes' minimums are 0 or 1, so the cast to unsigned keeps the value. Going from 8 to 4 columns
// with 4 rows writes 4, sets the frame ranges to 0 to 15, turns a stored end frame of 31 into 15,
// then announces the edit once and rebuilds the whole view.
void FXCImagePPImpl::editCount(int value, Count get, SetCount set, bool gridSize) {
  {
    BusyMark busy;
    if (unsigned(value) == (fxClass_.*get)()) return;
    (fxClass_.*set)(unsigned(value));
    // Done before changed(), so that listeners and the rebuilt view find the frames already cut to
    // the new grid.
    if (gridSize) setFrameRanges(true);
  }
  changed(gridSize ? FXLayerSet::kAll : FXLayerSet::kFrames);
}

void FXCImagePPImpl::onRowsChanged(int rows) { editCount(rows, &J::FxClass::rows, &J::FxClass::setRows, true); }

void FXCImagePPImpl::onColumnsChanged(int columns) {
  editCount(columns, &J::FxClass::columns, &J::FxClass::setColumns, true);
}

void FXCImagePPImpl::onStartChanged(int frame) {
  editCount(frame, &J::FxClass::startFrame, &J::FxClass::setStartFrame, false);
}

void FXCImagePPImpl::onEndChanged(int frame) {
  editCount(frame, &J::FxClass::endFrame, &J::FxClass::setEndFrame, false);
}

void FXCImagePPImpl::onFLTChanged() {
  const J::FxClass::loopInterpType type = comboFLT_->selection();
  {
    BusyMark busy;
    // activated also comes when the current entry is picked again; that is not announced as an
    // edit.
    if (type == fxClass_.frameInterpType()) return;
    fxClass_.setFrameInterpType(type);
  }
  changed(0);
}

void FXCImagePPImpl::onFCTChanged() {
  const J::FxClass::loopCountType type = comboFCT_->selection();
  {
    BusyMark busy;
    if (type == fxClass_.frameCountType()) return;
    fxClass_.setFrameCountType(type);
  }
  changed(0);
}

void FXCImagePPImpl::onFLoopLostFocus() {
  if (refusal_.active()) return;
  const TypedEdit edit = commitTyped(
      *edtFLoop_, [this] { return fxClass_.frameLoop(); }, [this](float loops) { return fxClass_.setFrameLoop(loops); });
  // After a refusal the field returns to the stored loop. An outcome that is neither refused nor
  // written sends no signal.
  if (edit == TypedEdit::kRefused) {
    refusal_.refuse(this, QString::fromLatin1(kFrameLoopName));
    BusyMark busy;
    showFrameLoop();
  } else if (edit == TypedEdit::kWritten) {
    changed(0);
  }
}

void FXCImagePPImpl::onTextureButtonToggled(bool on) {
  if (!getScreen()) return;
  if (on) {
    openView();
  } else {
    closeView();
  }
}

void FXCImagePPImpl::openView() {
  Screen* screen = getScreen();
  const J::Screen engineScreen = screen ? screen->screen() : J::Screen();
  // This also covers a missing screen, for which engineScreen is default-made, and an open view is
  // not built a second time.
  if (!engineScreen.valid() || layerSet_) return;
  {
    BusyMark busy;
    viewTexture_ = fxClass_.texture();
    viewShader_ = J::Shader::create(nullptr, viewTexture_, J::Database::transient());
    HJeImageLayer texture;
    JeImageLayer::create(texture, engineScreen, viewShader_, Maths::Vec2<float>(0.0f, 0.0f),
                         engineScreen.virtualExtent(), Maths::Vec2<float>(0.0f, 0.0f), Maths::Color4b(255, 255, 255),
                         false);
    texture->addPointerListener(*this);
    layerSet_ = std::make_unique<FXLayerSet>(texture, fxClass_);
    // The screen gets a plain pointer while layerSet_ stays the owner, so closeView() must remove
    // it from the screen before the reset.
    screen->addLayerSet(layerSet_.get());
    layerSet_->rebuild(FXLayerSet::kAll);
  }
  // The unique connection keeps the slot from being connected twice to the same screen.
  connect(screen, &Screen::screenResized, this, &FXCImagePPImpl::onScreenResized, Qt::UniqueConnection);
}

// May be called with nothing open. The set leaves the screen first, then its image layer drops
// this page as listener, and only then is the set destroyed.
void FXCImagePPImpl::closeView() {
  Screen* screen = getScreen();
  {
    BusyMark busy;
    if (layerSet_) {
      if (screen) screen->removeLayerSet(layerSet_.get());
      if (const HJeImageLayer& texture = layerSet_->imageLayer()) texture->removePointerListener(*this);
      layerSet_.reset();
    }
    // openView() created the shader in the database, so it is destroyed there and not just let go,
    // after the layer set that used it.
    if (viewShader_.valid()) viewShader_.destroy();
    viewShader_ = J::Shader();
    viewTexture_ = J::Texture();
  }
  dragging_ = false;
  if (screen) disconnect(screen, &Screen::screenResized, this, &FXCImagePPImpl::onScreenResized);
}

void FXCImagePPImpl::onScreenResized() {
  Screen* screen = getScreen();
  if (!layerSet_ || !screen || screen->activeLayerSet() != layerSet_.get()) return;
  BusyMark busy;
  layerSet_->rebuild(FXLayerSet::kAll);
}

void FXCImagePPImpl::windowActivationChange(bool wasActive) {
  if (!wasActive || !layerSet_) return;
  if (Screen* screen = getScreen()) screen->activateLayerSet(layerSet_.get());
}

// Setting the boxes runs onStartChanged() and onEndChanged(), which write the frames. A press on
// cell 5 makes both 5; dragging to cell 9 gives 5 to 9, and dragging back to cell 3 leaves the
// start at 5 and the end at 3.
void FXCImagePPImpl::onButtonPress(const PointerEvent& event) {
  // A read-only dialog's view only shows.
  if (readOnly_ || !layerSet_ || !event.wentOn(kLeftButton)) return;
  const unsigned int frame = layerSet_->frameAt(event.layerPos());
  anchorFrame_ = frame;
  spinStart_->setValue(static_cast<int>(frame));
  spinEnd_->setValue(static_cast<int>(anchorFrame_));
  dragging_ = true;
}

void FXCImagePPImpl::onPosition(const PointerEvent& event) {
  if (!dragging_ || !layerSet_) return;
  if (event.positioned()) {
    const unsigned int frame = layerSet_->frameAt(event.layerPos());
    // Moves within one cell set nothing. The start is compared as well, so one that changed during
    // the drag goes back to the anchor.
    if (int(frame) != spinEnd_->value() || int(anchorFrame_) != spinStart_->value()) {
      spinStart_->setValue(static_cast<int>(anchorFrame_));
      spinEnd_->setValue(static_cast<int>(frame));
    }
  }
  // Tested after the position is used, so the event that ends the drag can still move the last
  // frame; onButtonRelease() depends on this.
  if (!event.allOn(kFocus | kLeftButton)) dragging_ = false;
}

void FXCImagePPImpl::onButtonRelease(const PointerEvent& event) { onPosition(event); }

}  // namespace JEditor
