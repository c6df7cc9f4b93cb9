// The "Image" page of an fx class: its texture, the used region of it, the grid of frame cells with the first
// and last frame played, and the frame loop. Its texture view shows the used region over the 3-D screen with
// the grid and the played frames, picked there with the mouse: a press sets both frames to the cell under the
// pointer and a drag moves the last frame. A read-only dialog's view only shows. Reads write nothing.
#pragma once

#include <memory>

#include "fx_class/fxc_image_pp.h"
#include "fx_class/number_field.h"
#include "jemanager/event_listener.h"
#include "jserver/fx_class.h"
#include "jserver/shader.h"
#include "jserver/texture.h"

namespace JEditor {

class FXLayerSet;

class FXCImagePPImpl : public FXCImagePP, public SplitPointerListener {
  Q_OBJECT

 public:
  FXCImagePPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                 Qt::WindowFlags flags);
  ~FXCImagePPImpl() override;

  // The dialog's activation changed; `wasActive` is the state before. Leaving the dialog brings the open view
  // back to the front of the screen.
  void windowActivationChange(bool wasActive);
  // Switches the view off and takes it out of the screen.
  void closeTextureView();
  // The open texture view; null while it is off.
  FXLayerSet* layerSet() const { return layerSet_.get(); }

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads every field again; an open view is reopened only when the texture changed.
  virtual void onObjectChanged();

 protected slots:
  virtual void onTextureChanged(const J::Object& picked);
  virtual void onOriginChanged(const Maths::Vec2f& origin);
  virtual void onExtentChanged(const Maths::Vec2f& extent);
  virtual void onRowsChanged(int rows);
  virtual void onColumnsChanged(int columns);
  virtual void onStartChanged(int frame);
  virtual void onEndChanged(int frame);
  virtual void onFLoopLostFocus();
  virtual void onFLTChanged();
  virtual void onFCTChanged();
  virtual void onTextureButtonToggled(bool on);
  virtual void onScreenResized();

 protected:
  void onPosition(const PointerEvent& event) override;
  void onMove(const PointerEvent&) override {}
  void onButtonPress(const PointerEvent& event) override;
  void onButtonRelease(const PointerEvent& event) override;
  void onWheel(const PointerEvent&) override {}
  void onLeave(const PointerEvent&) override {}
  void onFocusChange(const PointerEvent&) override {}

 private:
  void openView();
  void closeView();
  // Emits the change and rebuilds those parts of an open view.
  void changed(unsigned int parts);
  // The start and end frames' ranges after the grid's size; with `clamp`, a stored frame past the last cell
  // becomes the last cell.
  void setFrameRanges(bool clamp);
  void showFrameLoop();
  using Count = unsigned int (J::FxClass::*)() const;
  using SetCount = unsigned int (J::FxClass::*)(unsigned int);
  // Writes a count that differs from the stored one: a size of the grid (which may clamp the frames) rebuilds
  // the whole view, a frame only the outlines.
  void editCount(int value, Count get, SetCount set, bool gridSize);

  J::FxClass fxClass_;
  bool readOnly_;
  std::unique_ptr<FXLayerSet> layerSet_;
  // The texture the open view shows and its shader, made in the transient database while the view is open.
  J::Texture viewTexture_;
  J::Shader viewShader_;
  bool dragging_ = false;
  unsigned int anchorFrame_ = 0;
  FieldRefusal refusal_;
};

}  // namespace JEditor
