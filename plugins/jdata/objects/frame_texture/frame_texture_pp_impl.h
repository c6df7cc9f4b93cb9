// The "Frame Texture" page: the texture whose grid a frame texture shows and the grid's rows and columns. A
// read never writes, also for counts the spin boxes cannot show (above 256, which the run time allows): only
// the user's change of a widget is written, and a change the run time refuses shows its values again.
#pragma once

#include "frame_texture/frame_texture_pp.h"
#include "jserver/texture.h"

namespace JEditor {

class FrameTexturePPImpl : public FrameTexturePP {
  Q_OBJECT

 public:
  FrameTexturePPImpl(const J::FrameTexture& frames, bool readOnly, QWidget* parent, const char* name,
                     Qt::WindowFlags flags);
  ~FrameTexturePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Shows the texture, rows and columns of the frame texture again.
  virtual void onObjectChanged();

 protected slots:
  void onTextureChanged(const J::Object& chosen);
  void onRowsChanged(int rows);
  void onColsChanged(int columns);

 private:
  // After a write: announces it, or shows the engine's values again when the engine refused it.
  void written(unsigned int result);

  J::FrameTexture frames_;
};

}  // namespace JEditor
