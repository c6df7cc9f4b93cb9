// The clip text viewer: a modal dialog that shows a clip's bytes as text (UTF-8, up to the first zero byte)
// in a read-only fixed-width field, with the clip's MIME type. A clip that cannot be read whole, or one larger
// than the run time takes from a stream, is told in a message box and shows nothing. It writes nothing.
#pragma once

#include "clip/clip_text_dlg.h"
#include "jserver/clip.h"

namespace JEditor {

class ClipTextDlgImpl : public ClipTextDlg {
  Q_OBJECT

 public:
  ClipTextDlgImpl(const J::Clip& clip, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~ClipTextDlgImpl() override;

 private:
  void loadContents();

  J::Clip clip_;
};

// What both clip viewers share: the help binding, the caption "Clip <name>", Close accepting and the clip
// row's icon.
void setUpClipViewer(QDialog& viewer, QPushButton& help, QPushButton& close, const J::Clip& clip,
                     const char* helpFile);

}  // namespace JEditor
