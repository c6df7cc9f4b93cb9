// The clip image viewer: a modal dialog that decodes a clip as a picture (through the image library, by the
// clip's content type) and shows it in a square preview that follows the dialog's size, with the picture's
// size, pixel format and MIME type. `loaded` says whether the picture could be shown; a viewer that did not
// load tells why in a message box and is not to be shown. It writes nothing.
#pragma once

#include "clip/clip_image_dlg.h"
#include "jserver/clip.h"

namespace JEditor {

class ClipImageDlgImpl : public ClipImageDlg {
  Q_OBJECT

 public:
  ClipImageDlgImpl(const J::Clip& clip, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~ClipImageDlgImpl() override;

  // The name of a pixel format type in "Image Format:".
  static QString formatName(unsigned int type);

  bool loaded = false;

 protected:
  // The contents keep a 10-pixel margin; the preview is the largest square that fits below the fields.
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool loadPicture();

  J::Clip clip_;
};

}  // namespace JEditor
