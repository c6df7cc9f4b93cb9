// The properties dialog of a frame texture: the "Object" tab and "Frame Texture", the texture it shows the
// frames of and the rows and columns of their grid.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/texture.h"

namespace JEditor {

class FrameTexturePPImpl;

class FrameTexturePropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  FrameTexturePropDlg(const J::FrameTexture& frames, bool readOnly, const QString& caption, const QPixmap* icon,
                      QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~FrameTexturePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::FrameTexture frames_;
  FrameTexturePPImpl* page_;
};

}  // namespace JEditor
