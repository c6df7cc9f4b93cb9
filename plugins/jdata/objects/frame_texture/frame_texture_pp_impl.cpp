#include "frame_texture/frame_texture_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"

namespace JEditor {

namespace {

constexpr unsigned int kFailed = 0x80000000u;

// A count as a spin box takes it; the box itself clamps it to what it can show.
int spinValue(unsigned int count) { return int(std::min(count, 65535u)); }

}  // namespace

FrameTexturePPImpl::FrameTexturePPImpl(const J::FrameTexture& frames, bool readOnly, QWidget* parent,
                                       const char* name, Qt::WindowFlags flags)
    : FrameTexturePP(parent, name, flags), frames_(frames) {
  comboTexture_->setClassType(J::Texture::classType());
  comboTexture_->setContext(frames_);
  connect(comboTexture_, &ClassCombo::selectionChanged, this, &FrameTexturePPImpl::onTextureChanged);
  connect(spinRows_, &QSpinBox::valueChanged, this, &FrameTexturePPImpl::onRowsChanged);
  connect(spinCols_, &QSpinBox::valueChanged, this, &FrameTexturePPImpl::onColsChanged);
  comboTexture_->setEnabled(!readOnly);
  spinRows_->setEnabled(!readOnly);
  spinCols_->setEnabled(!readOnly);
  onObjectChanged();
}

FrameTexturePPImpl::~FrameTexturePPImpl() = default;

void FrameTexturePPImpl::onObjectChanged() {
  BusyMark busy;
  // What a widget cannot show (a count above 256, a texture the chooser does not list) stays on the frame
  // texture: the widgets' echoes of a read are no edits.
  const QSignalBlocker quietTexture(comboTexture_);
  const QSignalBlocker quietRows(spinRows_);
  const QSignalBlocker quietColumns(spinCols_);
  comboTexture_->setSelection(frames_.texture());
  spinRows_->setValue(spinValue(frames_.rows()));
  spinCols_->setValue(spinValue(frames_.columns()));
}

void FrameTexturePPImpl::written(unsigned int result) {
  if (result & kFailed) {
    onObjectChanged();
    return;
  }
  emit objectChanged(frames_);
}

void FrameTexturePPImpl::onTextureChanged(const J::Object& chosen) {
  BusyMark busy;
  if (!(chosen != frames_.texture())) return;
  const unsigned int result = frames_.setTexture(J::Texture::cast(chosen));
  written(result);
  if (!(result & kFailed)) emit childrenChanged(frames_);
}

void FrameTexturePPImpl::onRowsChanged(int rows) {
  BusyMark busy;
  if (unsigned(rows) == frames_.rows()) return;
  written(frames_.setRows(unsigned(rows)));
}

void FrameTexturePPImpl::onColsChanged(int columns) {
  BusyMark busy;
  if (unsigned(columns) == frames_.columns()) return;
  written(frames_.setColumns(unsigned(columns)));
}

}  // namespace JEditor
